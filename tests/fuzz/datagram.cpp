// Datagrams from another console, as the online library's datagram layer takes them from its socket.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "host/kernel/Settings.h"
#include "host/kernel/Thread.h"
#include "host/modules/Loader.h"
#include "host/net/Network.h"
#include "tests/fuzz/support/Fuzz.h"
#include "vorn/online/transport/RtMsg.h"

namespace {

constexpr uint16_t kPort = 10077;
constexpr const char* kConsole = "127.0.0.7";
int gSocket = -1;
sockaddr_in gConsole{};

void Received(const char*, uint16_t, const uint8_t*, uint32_t) {}

void Pump(int milliseconds) {
  for (int i = 0; i < milliseconds; ++i) {
    RtMsgDgramUpdate(true);
    host::Delay(std::chrono::milliseconds(1));
  }
  // The console's acknowledgements and polls go nowhere.
  uint8_t answer[2048];
  while (recv(gSocket, answer, sizeof answer, MSG_DONTWAIT) > 0) {
  }
}

/// The input is a run of datagrams, each behind a byte that gives its length.
void Send(host::ByteView input) {
  // A fresh layer each time, so that an input finds no peers from the last.
  if (RtMsgStartup(nullptr) != kRtMsgOk) std::abort();
  RtMsgDgramParams params;
  RtMsgDgramDefaults(&params);
  params.port = kPort;
  params.onReceive = Received;
  if (RtMsgDgramStart(&params) != kRtMsgOk) std::abort();
  for (size_t at = 0; at < input.size();) {
    const size_t length = std::min<size_t>(input[at] * 4u + 1, input.size() - at - 1);
    sendto(gSocket, input.data() + at + 1, length, 0, reinterpret_cast<const sockaddr*>(&gConsole), sizeof gConsole);
    at += 1 + length;
    Pump(2);
  }
  Pump(3);
  RtMsgShutdown();
}

void Prepare() {
  host::GetSettings().address = kConsole;
  fuzz::StartNetwork("cdrom0:\\VORN\\IOP\\LIBNETB.IRX;1");
  gSocket = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in own{};
  own.sin_family = AF_INET;
  inet_pton(AF_INET, "127.0.0.1", &own.sin_addr);
  if (bind(gSocket, reinterpret_cast<sockaddr*>(&own), sizeof own) != 0) std::abort();
  gConsole.sin_family = AF_INET;
  gConsole.sin_port = htons(kPort);
  inet_pton(AF_INET, kConsole, &gConsole.sin_addr);
}

const fuzz::Define kTarget({.prepare = Prepare, .read = [](const fuzz::Choice& choice) { Send(choice.input); }});

}  // namespace
