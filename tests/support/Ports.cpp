#include "tests/support/Ports.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace test {
namespace {

/// A socket bound to the loopback address at `port`, 0 for any; -1 when the port is taken.
int Bound(int type, uint16_t port) {
  const int socket = ::socket(AF_INET, type, 0);
  if (socket < 0) throw std::runtime_error("cannot make a socket to find a free port");
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = htons(port);
  where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(socket, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) {
    close(socket);
    return -1;
  }
  return socket;
}

uint16_t PortOf(int socket) {
  sockaddr_in where{};
  socklen_t size = sizeof where;
  if (getsockname(socket, reinterpret_cast<sockaddr*>(&where), &size) != 0) {
    throw std::runtime_error("cannot tell the port of a socket");
  }
  return ntohs(where.sin_port);
}

}  // namespace

// Every port found is held until all are, so that none is found twice.
std::vector<uint16_t> FreePorts(int count) {
  constexpr int kTries = 100;
  struct Held {
    std::vector<int> sockets;
    ~Held() {
      for (const int socket : sockets) close(socket);
    }
  } held;
  std::vector<uint16_t> ports;
  for (int tried = 0; std::ssize(ports) < count && tried < kTries; ++tried) {
    const int stream = Bound(SOCK_STREAM, 0);
    if (stream < 0) continue;
    held.sockets.push_back(stream);
    const int datagram = Bound(SOCK_DGRAM, PortOf(stream));
    if (datagram < 0) continue;
    held.sockets.push_back(datagram);
    ports.push_back(PortOf(stream));
  }
  if (std::ssize(ports) < count) throw std::runtime_error("cannot find free ports on the loopback address");
  return ports;
}

}  // namespace test
