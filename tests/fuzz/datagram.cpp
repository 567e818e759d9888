// Datagrams from another console, as the online library's datagram layer takes them from its socket.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/kernel/Settings.h"
#include "host/kernel/Thread.h"
#include "host/modules/Loader.h"
#include "host/net/Network.h"
#include "tests/fuzz/support/Fuzz.h"
#include "tests/support/Ports.h"
#include "vorn/online/transport/RtMsg.h"
#include "vorn/online/transport/RtNetInternal.h"

namespace {

constexpr const char* kConsole = "127.0.0.7";
constexpr const char* kFuzzer = "127.0.0.1";
int gSocket = -1;
uint16_t gFuzzerPort = 0;
sockaddr_in gConsole{};
uint16_t gConsolePort = 0;
bool gStarted = false;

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

/// The layer stays up from one input to the next: with a socket open the console runs at real time, and a shutdown
/// waits out half a second.
void Start() {
  if (gStarted) return;
  if (RtMsgStartup(nullptr) != kRtMsgOk) std::abort();
  RtMsgDgramParams params;
  RtMsgDgramDefaults(&params);
  params.port = gConsolePort;
  params.onReceive = Received;
  if (RtMsgDgramStart(&params) != kRtMsgOk) std::abort();
  gStarted = true;
}

/// The input is a run of datagrams, each behind two bytes that give its length, low byte first. Loopback delivers a
/// datagram at once, so one round of the layer takes it in.
void Send(host::ByteView input) {
  constexpr size_t kLengthBytes = 2;
  Start();
  for (size_t at = 0; at + kLengthBytes <= input.size();) {
    const size_t length = std::min<size_t>(input[at] | input[at + 1] << 8, input.size() - at - kLengthBytes);
    sendto(gSocket, input.data() + at + kLengthBytes, length, 0, reinterpret_cast<const sockaddr*>(&gConsole),
           sizeof gConsole);
    at += kLengthBytes + length;
    Pump(1);
  }
  Pump(3);
}

/// So that an input finds nothing of the last: the fuzzer's socket is the one peer that an input makes, and a layer
/// that holds any other, or a halt in the middle, gets a fresh start.
void Forget() {
  if (!gStarted) return;
  RtMsgDgramDropPeer(kFuzzer, gFuzzerPort);
  if (rtnet::SendSide().count == 0 && rtnet::ReceiveSide().count == 0) return;
  RtMsgShutdown();
  gStarted = false;
}

void Prepare() {
  host::GetSettings().address = kConsole;
  fuzz::StartNetwork("cdrom0:\\VORN\\IOP\\LIBNETB.IRX;1");
  const std::vector<uint16_t> ports = test::FreePorts(1);
  gConsolePort = ports[0];
  gSocket = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in own{};
  own.sin_family = AF_INET;
  inet_pton(AF_INET, kFuzzer, &own.sin_addr);
  socklen_t size = sizeof own;
  if (bind(gSocket, reinterpret_cast<sockaddr*>(&own), sizeof own) != 0 ||
      getsockname(gSocket, reinterpret_cast<sockaddr*>(&own), &size) != 0) {
    std::abort();
  }
  gFuzzerPort = ntohs(own.sin_port);
  gConsole.sin_family = AF_INET;
  gConsole.sin_port = htons(gConsolePort);
  inet_pton(AF_INET, kConsole, &gConsole.sin_addr);
}

const fuzz::Define kTarget({.prepare = Prepare,
                            .read = [](const fuzz::Choice& choice) { Send(choice.input); },
                            .finish = Forget});

}  // namespace
