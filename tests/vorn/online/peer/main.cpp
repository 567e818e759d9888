// online_peer ADDRESS DATA HOST SECONDS: a console that joins the peer session hosted at HOST and prints what
// happens to it: "joined N" with its index, "failed R" with the reason of a refusal, "host N" when the host changes.
// It leaves the session after SECONDS.

#include <cstdio>
#include <string>

#include "host/kernel/Device.h"
#include "host/kernel/Settings.h"
#include "host/kernel/System.h"
#include "host/modules/Loader.h"
#include "host/net/Network.h"
#include "tests/support/TestConsole.h"
#include "vorn/online/jex/Jex.h"

namespace {

using namespace std::chrono_literals;

bool gFailed = false;

void Connected(int32_t, int32_t state, int32_t reason, int32_t) {
  if (state == static_cast<int32_t>(JexState::Connected)) {
    uint32_t own = 0;
    JexGetOwnClientIndex(&own, kJexPeerConnection);
    std::printf("joined %u\n", own);
  } else {
    std::printf("failed %d\n", reason);
    gFailed = true;
  }
  std::fflush(stdout);
}

void HostChanged(int32_t, int32_t host) {
  std::printf("host %d\n", host);
  std::fflush(stdout);
}

int Run(const std::string& address, const std::string& data, const std::string& host, int seconds) {
  host::ResetConsole();
  host::GetSettings() = {.dataDirectory = data, .address = address};
  if (host::LoadModule("cdrom0:\\VORN\\IOP\\LIBNETB.IRX;1") <= 0) return 2;
  host::net::Configure({});
  if (!test::RunUntil([] {
        const auto status = host::net::Interface(1);
        return status && status->state == host::net::InterfaceState::Started;
      })) {
    return 3;
  }
  JexStartupParams params;
  JexInitialize(&params);
  JexResult result;
  if (JexStartMessageClient(&params, &result) != 0) return 4;
  JexSetHostChangedCallback(HostChanged);
  JexConnectParams join;
  JexInitConnectParams(&join);
  join.info.Kind = static_cast<int32_t>(JexConnectKind::Join);
  join.info.Address0.AddressType = static_cast<int32_t>(JexAddressKind::Public);
  std::snprintf(join.info.Address0.Address, sizeof join.info.Address0.Address, "%s", host.c_str());
  join.onConnect = Connected;
  if (JexConnect(&join, &result) != 0) return 5;
  const bool refused = test::RunUntil(
      [] {
        JexUpdate();
        return gFailed;
      },
      std::chrono::seconds(seconds));
  JexDisconnect(kJexPeerConnection);
  JexClose();
  return refused ? 7 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return 1;
  try {
    const int status = Run(argv[1], argv[2], argv[3], std::stoi(argv[4]));
    host::ShutDownConsole();
    return status;
  } catch (const host::Stop& stop) {
    std::fprintf(stderr, "peer stopped: %s\n", stop.text.c_str());
    return 6;
  }
}
