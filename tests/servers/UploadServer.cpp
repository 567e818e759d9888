#include "tests/servers/UploadServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace test {
namespace {

constexpr int kPollMs = 50;
constexpr int kReadMs = 5000;
constexpr size_t kBodyEndLength = 4;

/// Reads what arrives within the time-out into `data`; false when the peer is gone or nothing came.
bool ReadSome(int fd, std::string& data) {
  pollfd ready{fd, POLLIN, 0};
  if (poll(&ready, 1, kReadMs) <= 0) return false;
  char buffer[4096];
  const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
  if (got <= 0) return false;
  data.append(buffer, static_cast<size_t>(got));
  return true;
}

void SendLine(int fd, const std::string& line) {
  const std::string text = line + "\r\n\r\n";
  send(fd, text.data(), text.size(), MSG_NOSIGNAL);
}

size_t ContentLength(const std::string& head) {
  const std::string key = "Content-Length: ";
  const size_t at = head.find(key);
  return at == std::string::npos ? 0 : std::strtoul(head.c_str() + at + key.size(), nullptr, 10);
}

}  // namespace

UploadServer::UploadServer(uint16_t port, std::string finalLine) : mFinalLine(std::move(finalLine)) {
  mListener = socket(AF_INET, SOCK_STREAM, 0);
  const int one = 1;
  setsockopt(mListener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(mListener, 4) != 0 ||
      getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(mListener);
    mListener = -1;
    return;
  }
  mPort = ntohs(address.sin_port);
  mThread = std::thread([this] { Serve(); });
}

UploadServer::~UploadServer() {
  mStop = true;
  if (mThread.joinable()) mThread.join();
  if (mListener >= 0) close(mListener);
}

std::vector<UploadServer::Upload> UploadServer::Uploads() {
  std::lock_guard lock(mMutex);
  return mUploads;
}

void UploadServer::Serve() {
  while (!mStop) {
    pollfd ready{mListener, POLLIN, 0};
    if (poll(&ready, 1, kPollMs) <= 0) continue;
    const int connection = accept(mListener, nullptr, nullptr);
    if (connection < 0) continue;
    Handle(connection);
    close(connection);
  }
}

void UploadServer::Handle(int connection) {
  std::string data;
  size_t headEnd = std::string::npos;
  while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
    if (!ReadSome(connection, data)) return;
  }
  Upload upload;
  upload.head = data.substr(0, headEnd + 4);
  data.erase(0, headEnd + 4);
  SendLine(connection, mHeadAnswer);
  if (mHeadAnswer != "HTTP/1.1 100 Continue") {
    std::lock_guard lock(mMutex);
    mUploads.push_back(upload);
    return;
  }
  const size_t wanted = ContentLength(upload.head) + kBodyEndLength;
  while (data.size() < wanted) {
    if (!ReadSome(connection, data)) break;
  }
  upload.body = data.substr(0, ContentLength(upload.head));
  SendLine(connection, mFinalLine);
  std::lock_guard lock(mMutex);
  mUploads.push_back(upload);
}

}  // namespace test
