/*
 * Plays the server's side of an upload on a ConnectionLoop, whose thread calls Handle for one
 * connection after another. Handle stores what it received under mMutex, since Uploads copies the
 * list from the test's thread.
 */
#include "tests/servers/UploadServer.h"

#include "tests/servers/Loopback.h"

namespace test {
namespace {

constexpr int kReadMs = 5000;
constexpr size_t kBodyEndLength = 4;

void SendLine(int fd, const std::string& line) { SendAll(fd, line + "\r\n\r\n"); }

}  // namespace

UploadServer::UploadServer(uint16_t port, std::string finalLine)
    : mFinalLine(std::move(finalLine)), mLoop(port, [this](int connection) { Handle(connection); }) {}

std::vector<UploadServer::Upload> UploadServer::Uploads() {
  std::lock_guard lock(mMutex);
  return mUploads;
}

void UploadServer::Handle(int connection) {
  std::string data;
  size_t headEnd = std::string::npos;
  // The head may come in pieces, and the last piece may already hold the start of the body, which
  // stays in `data`.
  while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
    if (!ReadSome(connection, data, kReadMs)) return;
  }
  Upload upload;
  upload.head = data.substr(0, headEnd + 4);
  data.erase(0, headEnd + 4);
  SendLine(connection, mHeadAnswer);
  // A refused upload is kept with its head and an empty body.
  if (mHeadAnswer != "HTTP/1.1 100 Continue") {
    std::lock_guard lock(mMutex);
    mUploads.push_back(upload);
    return;
  }
  const size_t wanted = ContentLength(upload.head) + kBodyEndLength;
  while (data.size() < wanted) {
    // A body that stops short is still answered and kept, with the bytes that came.
    if (!ReadSome(connection, data, kReadMs)) break;
  }
  upload.body = data.substr(0, ContentLength(upload.head));
  SendLine(connection, mFinalLine);
  std::lock_guard lock(mMutex);
  mUploads.push_back(upload);
}

}  // namespace test
