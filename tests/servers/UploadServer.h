#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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
  ~UploadServer();

  bool Ready() const { return mListener >= 0; }
  uint16_t Port() const { return mPort; }
  /// Answers the head with this line in place of the interim answer.
  void RefuseHead(std::string line) { mHeadAnswer = std::move(line); }
  std::vector<Upload> Uploads();

 private:
  void Serve();
  void Handle(int connection);

  int mListener = -1;
  uint16_t mPort = 0;
  std::string mFinalLine;
  std::string mHeadAnswer = "HTTP/1.1 100 Continue";
  std::atomic<bool> mStop{false};
  std::mutex mMutex;
  std::vector<Upload> mUploads;
  std::thread mThread;
};

}  // namespace test
