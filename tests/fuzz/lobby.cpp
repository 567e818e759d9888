// The lobby server's frames: opened with each of the three ciphers (RSA with the console's own key pair, the server's
// stream key and the session key), and read by the message client from its socket, through the connection's whole
// course from the key exchange on.

#include <chrono>
#include <cstring>

#include "host/kernel/Settings.h"
#include "host/kernel/Thread.h"
#include "tests/fuzz/support/Answerer.h"
#include "tests/fuzz/support/Frames.h"
#include "tests/fuzz/support/Fuzz.h"
#include "vorn/online/LargeInt.h"
#include "vorn/online/RtKeyStore.h"
#include "vorn/online/transport/RtMsg.h"

namespace {

constexpr int32_t kSlot = 1;
constexpr uint32_t kOwnIndex = 4;
constexpr const char* kConsole = "127.0.0.8";
/// Milliseconds of console time that the client has to read one answer.
constexpr int kReadTime = 300;

enum Choice : uint8_t {
  kServerKey = 1,   ///< the console holds the server's public key, so that frames are sealed
  kStreamKey = 2,   ///< frames only: the server's stream key
  kSessionKey = 4,  ///< frames only: the session key
  kClient = 8,      ///< the message client reads the input from its socket
};

uint8_t gBlock[2 * kRtKeySize];
RtKey gStream, gSession;
fuzz::Answerer* gServer = nullptr;

void OnData(uint16_t, uint16_t, const uint8_t*, uint32_t) {}
void OnPeer(uint16_t, uint16_t, const char*, int32_t) {}
void OnConnect(uint16_t, int32_t, uint16_t, uint16_t, int32_t) {}
void OnDisconnect(uint16_t, int32_t, const uint8_t*, uint32_t) {}

void OpenFrames(uint8_t keys, host::ByteView bytes) {
  RtKeyBlockSet(0, gBlock);
  RtKeyContextCreate(kSlot, kOwnIndex, keys & kServerKey ? gBlock : nullptr);
  if (keys & kStreamKey) RtKeySetPeerStream(kSlot, kRtServerIndex, gStream.data());
  if (keys & kSessionKey) RtKeySetSession(kSlot, gSession.data());
  fuzz::ReadFrames(bytes, kSlot);
  RtKeyContextDestroyAll(0);
}

void Connect(uint8_t keys, host::ByteView answer) {
  if (RtMsgStartup(gBlock) != kRtMsgOk) std::abort();
  gServer->Answer(answer);
  RtMsgConnectParams params;
  RtMsgConnectDefaults(&params);
  std::strcpy(params.address, "127.0.0.1");
  params.port = gServer->Port();
  params.serverPublicKey = keys & kServerKey ? gBlock : nullptr;
  params.onConnect = OnConnect;
  params.onPeer = OnPeer;
  params.onData = OnData;
  params.onDisconnect = OnDisconnect;
  uint16_t slot = 0;
  if (RtMsgConnect(&slot, &params) == kRtMsgOk) {
    for (int elapsed = 0; elapsed < kReadTime && RtMsgSlotState(slot) != RtMsgState::Failed; ++elapsed) {
      RtMsgUpdate(true);
      host::Delay(std::chrono::milliseconds(1));
    }
  }
  RtMsgShutdown();
}

void Prepare() {
  host::GetSettings().address = kConsole;
  fuzz::StartNetwork("cdrom0:\\VORN\\IOP\\LIBNETB.IRX;1");
  static fuzz::Answerer server;
  gServer = &server;
  RtRsaGenerateKeyFast(gBlock, gBlock + kRtKeySize);
  RtKeyRandom(gStream.data());
  RtKeyRandom(gSession.data());
}

/// The first byte is a set of choices; the rest is the server's bytes.
void Read(const fuzz::Choice& choice) {
  const auto keys = static_cast<uint8_t>(choice.which);
  if (keys & kClient) {
    Connect(keys, choice.input);
  } else {
    OpenFrames(keys, choice.input);
  }
}

const fuzz::Define kTarget({.choices = 16, .prepare = Prepare, .read = Read, .finish = [] { gServer->Finish(); }});

}  // namespace
