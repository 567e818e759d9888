// online_peer ADDRESS DATA HOST SECONDS [objects|search]: a console that joins the peer session hosted at HOST and
// prints what happens to it: "joined N" with its index, "failed R" with the reason of a refusal, "host N" when the
// host changes. With "objects" it then joins the session's object space as a member and prints "created H NAME VALUE"
// and "changed H FIELD VALUE" for the objects of the test's one type, and "stream S TEXT" and "closed S" for the data
// of streams. It leaves the session after SECONDS. With "search" it joins nothing: it searches its network for hosts
// every second for SECONDS and prints "found ADDRESS PORT" for each answer.

#include <cstdio>
#include <string>

#include "host/kernel/Device.h"
#include "host/kernel/Settings.h"
#include "host/kernel/System.h"
#include "host/modules/Loader.h"
#include "host/net/Network.h"
#include "tests/support/TestConsole.h"
#include "tests/vorn/online/OnlineFixture.h"
#include "tests/vorn/online/peer/SharedThing.h"
#include "vorn/online/jex/Jex.h"
#include "vorn/online/jex/JexObjects.h"

namespace {

using namespace std::chrono_literals;

bool gFailed = false;
bool gJoined = false;

void Created(int32_t, int32_t handle) {
  const uint32_t h = static_cast<uint32_t>(handle);
  std::printf("created %u %s %.2f\n", h, JexObjectName(h), test::ThingValue(h));
  std::fflush(stdout);
}

void StreamData(int32_t, int32_t stream, const uint8_t* data, uint32_t length) {
  std::printf("stream %d %.*s\n", stream, static_cast<int>(length), reinterpret_cast<const char*>(data));
  std::fflush(stdout);
}

void StreamClosed(int32_t, int32_t stream) {
  std::printf("closed %d\n", stream);
  std::fflush(stdout);
}

void Changed(int32_t, int32_t handle, int32_t what) {
  std::printf("changed %d %d %.2f\n", handle, what, test::ThingValue(static_cast<uint32_t>(handle)));
  std::fflush(stdout);
}

void Connected(int32_t, int32_t state, int32_t reason, int32_t) {
  if (state == static_cast<int32_t>(JexState::Connected)) {
    uint32_t own = 0;
    JexGetOwnClientIndex(&own, kJexPeerConnection);
    std::printf("joined %u\n", own);
    gJoined = true;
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

int Search(int seconds) {
  if (JexOpenPeerPort(8192, 8192) != 0) return 11;
  const host::Time end = host::Now() + std::chrono::seconds(seconds);
  while (host::Now() < end) {
    JexSearchHosts([](const char* address, uint32_t port) {
      std::printf("found %s %u\n", address, port);
      std::fflush(stdout);
    });
    (void)test::RunUntil(
        [] {
          JexUpdate();
          return false;
        },
        1s);
  }
  JexClose();
  return 0;
}

int Run(const std::string& address, const std::string& data, const std::string& host, int seconds,
        const std::string& mode) {
  const bool objects = mode == "objects";
  host::ResetConsole();
  host::GetSettings() = {.dataDirectory = data, .address = address};
  if (!test::StartNetworkInterface()) return 2;
  JexStartupParams params;
  JexInitialize(&params);
  JexResult result;
  if (JexStartMessageClient(&params, &result) != 0) return 4;
  if (mode == "search") return Search(seconds);
  JexSetHostChangedCallback(HostChanged);
  JexConnectParams join;
  JexInitConnectParams(&join);
  join.info.Kind = static_cast<int32_t>(JexConnectKind::Join);
  join.info.Address0.AddressType = static_cast<int32_t>(JexAddressKind::Public);
  std::snprintf(join.info.Address0.Address, sizeof join.info.Address0.Address, "%s", host.c_str());
  join.onConnect = Connected;
  if (JexConnect(&join, &result) != 0) return 5;
  if (objects) {
    if (!test::RunUntil(
            [] {
              JexUpdate();
              return gJoined || gFailed;
            },
            20s) ||
        gFailed) {
      return 8;
    }
    const uint32_t type = test::RegisterThing();
    JexSetObjectTypeCallbacks(type, Created, Changed, nullptr);
    uint32_t streamType = 0;
    JexRegisterStreamType(&streamType, StreamData, StreamClosed, false);
    static bool ready = false;
    if (JexJoinObjectSpace(
            kJexPeerConnection, "peer", 16, 0, JexSpaceMode::Member, [](int32_t) { ready = true; }, nullptr, nullptr) !=
        0) {
      return 9;
    }
    // Once a member, it asks the host for an object of its own naming.
    if (!test::RunUntil(
            [] {
              JexUpdate();
              return ready;
            },
            20s)) {
      return 10;
    }
    const test::Thing wanted{3.0f, 9};
    uint32_t handle = 0;
    JexRequestRemoteObject(&handle, 0, type, JexLifetime::WithOwner, 0, 0, "gamma", &wanted);
  }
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
  if (argc != 5 && argc != 6) return 1;
  try {
    const int status = Run(argv[1], argv[2], argv[3], std::stoi(argv[4]), argc == 6 ? argv[5] : "");
    host::ShutDownConsole();
    return status;
  } catch (const host::Stop& stop) {
    std::fprintf(stderr, "peer stopped: %s\n", stop.text.c_str());
    return 6;
  }
}
