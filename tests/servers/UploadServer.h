#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "tests/servers/Loopback.h"

namespace test {

/// A registration upload server on 127.0.0.1: it answers a request head with "HTTP/1.1 100 Continue", reads the
/// body that the head's Content-Length announces and the four bytes after it, and answers with `finalLine`. It keeps
/// what it received. It serves one connection at a time, in a thread of its own, until it is destroyed.
class UploadServer {
 public:
  struct Upload {
    std::string head;
    std::string body;  ///< without the four bytes that follow it
  };

  /// Port 0 takes a free one.
  explicit UploadServer(uint16_t port = 0, std::string finalLine = "HTTP/1.1 200 OK");
  UploadServer(const UploadServer&) = delete;
  UploadServer& operator=(const UploadServer&) = delete;

  bool Ready() const { return mLoop.Ready(); }
  uint16_t Port() const { return mLoop.Port(); }
  /// Answers the head with this line in place of the interim answer.
  void RefuseHead(std::string line) { mHeadAnswer = std::move(line); }
  std::vector<Upload> Uploads();

 private:
  void Handle(int connection);

  std::string mFinalLine;
  std::string mHeadAnswer = "HTTP/1.1 100 Continue";
  std::mutex mMutex;
  std::vector<Upload> mUploads;
  ConnectionLoop mLoop;
};

}  // namespace test
