// The loopback lobby, by hand: lobby_standin [--port N] [--udp-port N] [--address A]

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/servers/LobbyStandIn.h"

namespace {

// Of a type that a signal handler may write while main reads it.
volatile std::sig_atomic_t gStop = 0;

void Stop(int) { gStop = 1; }

constexpr const char* kUsage = "usage: lobby_standin [--port N] [--udp-port N] [--address A]\n";

}  // namespace

int main(int argc, char** argv) {
  // Fixed ports, so that consoles can be pointed at them by hand; an explicit 0 takes a free port,
  // which the line printed below tells.
  uint16_t port = 2000, udpPort = 2001;
  std::string address = "127.0.0.1";
  // Options come in pairs of name and value, so a name at the very end has no value and ends the
  // program with status 2.
  for (int i = 1; i < argc; i += 2) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf("%s", kUsage);
      return 0;
    }
    if (i + 1 == argc) {
      std::fprintf(stderr, "%s", kUsage);
      return 2;
    }
    if (std::strcmp(argv[i], "--port") == 0) {
      port = static_cast<uint16_t>(std::atoi(argv[i + 1]));
    } else if (std::strcmp(argv[i], "--udp-port") == 0) {
      udpPort = static_cast<uint16_t>(std::atoi(argv[i + 1]));
    } else if (std::strcmp(argv[i], "--address") == 0) {
      address = argv[i + 1];
    } else {
      std::fprintf(stderr, "%s", kUsage);
      return 2;
    }
  }
  test::LobbyStandIn lobby(port, udpPort, address);
  if (!lobby.Ready()) {
    std::fprintf(stderr, "lobby_standin: cannot listen on %s:%u and %u\n", address.c_str(), port, udpPort);
    return 1;
  }
  std::printf("lobby on %s, stream port %u, probe port %u\n", lobby.Address().c_str(), lobby.Port(), lobby.UdpPort());
  // Output to a pipe or file is buffered in full, and main now waits: without the flush a parent
  // process would not see the ports.
  std::fflush(stdout);
  // The signals' default action would end the process at once; with the handler, main returns and
  // the lobby's destructor runs.
  std::signal(SIGINT, Stop);
  std::signal(SIGTERM, Stop);
  while (!gStop) pause();
  return 0;
}
