#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>

namespace test {

/// Python's own HTTP server, serving a folder on 127.0.0.1 for at most two minutes. It is another party on the
/// network, which we did not write.
class PythonHttpServer {
 public:
  explicit PythonHttpServer(const std::filesystem::path& folder);
  PythonHttpServer(const PythonHttpServer&) = delete;
  PythonHttpServer& operator=(const PythonHttpServer&) = delete;
  ~PythonHttpServer();

  /// Whether it took connections within a few seconds.
  bool Ready() const { return mReady; }
  uint16_t Port() const { return mPort; }

 private:
  pid_t mProcess = -1;
  uint16_t mPort = 0;
  bool mReady = false;
};

}  // namespace test
