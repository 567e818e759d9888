#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace test {

/// A listening TCP socket on 127.0.0.1 (port 0 takes a free one): its descriptor, or -1, with the port it took.
int ListenOnLoopback(uint16_t port, uint16_t& bound);
/// Waits at most `waitMs` for a connection on the listener: its descriptor, or -1.
int AcceptWithin(int listener, int waitMs);
/// Reads what arrives within `waitMs` and appends it to `data`; false when the peer is gone or nothing came.
bool ReadSome(int fd, std::string& data, int waitMs);
/// Sends all of `text`; false when the peer is gone.
bool SendAll(int fd, const std::string& text);
/// The value of the head's "Content-Length: " line, or 0.
size_t ContentLength(const std::string& head);

/// A TCP server on 127.0.0.1 that hands one connection at a time to `handle`, in a thread of its own, and closes it
/// afterwards, until it is destroyed. A server keeps it as its last member, so that the thread has ended before the
/// state that `handle` uses goes.
class ConnectionLoop {
 public:
  /// Port 0 takes a free one.
  ConnectionLoop(uint16_t port, std::function<void(int connection)> handle);
  ConnectionLoop(const ConnectionLoop&) = delete;
  ConnectionLoop& operator=(const ConnectionLoop&) = delete;
  ~ConnectionLoop();

  bool Ready() const { return mListener >= 0; }
  uint16_t Port() const { return mPort; }

 private:
  void Serve();

  std::function<void(int)> mHandle;
  uint16_t mPort = 0;
  int mListener = -1;
  std::atomic<bool> mStop{false};
  std::thread mThread;
};

}  // namespace test
