/*
 * Opens, reads and writes TCP sockets on the loopback interface for the test servers.
 * ConnectionLoop gets its listener from ListenOnLoopback, then runs a thread that takes a
 * connection with AcceptWithin, passes its descriptor to the handler and closes it when the
 * handler returns, so a handler must not close it itself. The helpers report failure by their
 * result and do not throw.
 */
#include "tests/servers/Loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

namespace test {

int ListenOnLoopback(uint16_t port, uint16_t& bound) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  if (listener < 0) return -1;
  const int one = 1;
  // Lets a fixed port be bound again while connections of an earlier run still linger in
  // TIME_WAIT.
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // For port 0 the system picks the port at bind, so getsockname has to follow it; `bound` stays
  // untouched on failure.
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 4) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(listener);
    return -1;
  }
  bound = ntohs(address.sin_port);
  return listener;
}

int AcceptWithin(int listener, int waitMs) {
  pollfd ready{listener, POLLIN, 0};
  if (poll(&ready, 1, waitMs) <= 0) return -1;
  return accept(listener, nullptr, nullptr);
}

bool ReadSome(int fd, std::string& data, int waitMs) {
  pollfd ready{fd, POLLIN, 0};
  if (poll(&ready, 1, waitMs) <= 0) return false;
  char buffer[4096];
  const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
  if (got <= 0) return false;
  data.append(buffer, static_cast<size_t>(got));
  return true;
}

bool SendAll(int fd, const std::string& text) {
  size_t sent = 0;
  while (sent < text.size()) {
    // send may take part of the text, hence the loop. MSG_NOSIGNAL turns a closed peer into an
    // error result, where SIGPIPE would end the test program.
    const ssize_t done = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (done <= 0) return false;
    sent += static_cast<size_t>(done);
  }
  return true;
}

size_t ContentLength(const std::string& head) {
  const std::string key = "Content-Length: ";
  const size_t at = head.find(key);
  return at == std::string::npos ? 0 : std::strtoul(head.c_str() + at + key.size(), nullptr, 10);
}

// mPort is declared before mListener, so its initial 0 is set before ListenOnLoopback writes the
// real port; the other order would wipe it.
ConnectionLoop::ConnectionLoop(uint16_t port, std::function<void(int)> handle)
    : mHandle(std::move(handle)), mListener(ListenOnLoopback(port, mPort)) {
  if (mListener >= 0) mThread = std::thread([this] { Serve(); });
}

ConnectionLoop::~ConnectionLoop() {
  // The thread sees the flag after at most one poll, or once a running handler returns. The
  // listener is closed after the join because Serve still polls it until then.
  mStop = true;
  if (mThread.joinable()) mThread.join();
  if (mListener >= 0) close(mListener);
}

void ConnectionLoop::Serve() {
  constexpr int kPollMs = 50;
  while (!mStop) {
    const int connection = AcceptWithin(mListener, kPollMs);
    if (connection < 0) continue;
    mHandle(connection);
    close(connection);
  }
}

}  // namespace test
