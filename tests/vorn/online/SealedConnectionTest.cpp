/*
 * Tests the client's message connection against a small server on a real loopback socket, with
 * both ends driven from one thread. A typical test connects a slot, pumps the client until the
 * server has taken the Connect frame, answers it, and pumps again until a callback has recorded
 * the outcome in the globals. The server can answer only after it has taken a frame, because
 * taking is what accepts the stream. The last test adds the key exchange, with the server's keys
 * held in a separate key context in the same process.
 */
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "tests/vorn/online/OnlineFixture.h"
#include "vorn/online/LargeInt.h"
#include "vorn/online/RtFrame.h"
#include "vorn/online/RtKeyStore.h"
#include "vorn/online/transport/RtMsg.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

/// The server's keys live in a context of their own; its own index says that it is a server.
constexpr int32_t kServerContext = 50;
// The index under which the server's context keeps the client's keys. Setting the stream key,
// sealing and opening must all use the same one.
constexpr uint16_t kClientIndex = 0;

// -1 until the client reports an outcome, then 0 or 1. Pumps wait for a value of at least 0, so it
// must be set back to -1 before a second outcome is awaited.
int gAccepted = -1;
std::vector<Bytes> gData;

int32_t gReason = -1;
void OnConnect(uint16_t, int32_t accepted, uint16_t, uint16_t, int32_t reason) {
  gAccepted = accepted;
  gReason = reason;
}
// The bytes are copied, so tests can compare them after the callback has returned.
void OnData(uint16_t, uint16_t, const uint8_t* data, uint32_t length) { gData.emplace_back(data, data + length); }

// One frame taken off the wire: a byte with the kind in its low 7 bits and the sealed flag on top,
// a 16-bit length with the low byte first, a 4-byte seal word if the frame is sealed and not
// empty, then the payload. Without a seal word, word stays 0.
struct Frame {
  uint8_t kind = 0;
  bool sealed = false;
  uint32_t word = 0;
  Bytes payload;
};

/// A server at the other end of one stream, driven from the test's thread.
class SealingServer {
 public:
  // Binds to port 0 so that the system picks a free one, then reads the choice back with
  // getsockname. Listening starts here, so a client can connect before the server has accepted
  // anything.
  SealingServer() {
    mListener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(mListener, reinterpret_cast<sockaddr*>(&where), sizeof where);
    listen(mListener, 1);
    socklen_t length = sizeof where;
    getsockname(mListener, reinterpret_cast<sockaddr*>(&where), &length);
    mPort = ntohs(where.sin_port);
  }
  ~SealingServer() {
    // A server that never took a frame has no stream to close, as with the fixture's own server in
    // tests that use others.
    if (mStream >= 0) close(mStream);
    close(mListener);
  }
  uint16_t Port() const { return mPort; }

  /// The next whole frame, if one has arrived.
  std::optional<Frame> Take() {
    // The first call accepts the stream and later calls keep it, so a server talks to one client.
    // SOCK_NONBLOCK applies to the accepted stream, not to the listener.
    if (mStream < 0) mStream = accept4(mListener, nullptr, nullptr, SOCK_NONBLOCK);
    if (mStream < 0) return std::nullopt;
    uint8_t buffer[4096];
    // Reads until nothing is waiting or the client has closed. TCP keeps no frame boundaries, so a
    // read may bring part of a frame or several at once; mInput collects them across calls.
    for (ssize_t n; (n = recv(mStream, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) {
      mInput.insert(mInput.end(), buffer, buffer + n);
    }
    if (mInput.size() < 3) return std::nullopt;
    Frame frame;
    frame.kind = mInput[0] & 0x7F;
    frame.sealed = mInput[0] & 0x80;
    const uint16_t length = static_cast<uint16_t>(mInput[1] | mInput[2] << 8);
    // The length counts the payload alone. A sealed frame with 64 bytes takes 7 + 64 = 71 bytes on
    // the wire, and an empty one takes 3 even when its sealed bit is set.
    const size_t header = frame.sealed && length ? 7 : 3;
    // An incomplete frame stays in mInput untouched, and a later call parses it again from its
    // first byte.
    if (mInput.size() < header + length) return std::nullopt;
    if (header == 7) std::memcpy(&frame.word, mInput.data() + 3, 4);
    frame.payload.assign(mInput.begin() + static_cast<long>(header),
                         mInput.begin() + static_cast<long>(header + length));
    // Removes just this frame; bytes of the next one stay for the following call.
    mInput.erase(mInput.begin(), mInput.begin() + static_cast<long>(header + length));
    return frame;
  }

  // Sends one frame on the stream that Take accepted, so Take must have run first. Sealing changes
  // a copy of the payload in place and needs the client's stream key in the server's context. The
  // length has 16 bits: 40000 is 0x9C40 and goes out as 0x40, 0x9C.
  void Send(uint8_t kind, const Bytes& payload, bool seal = false, bool damage = false) {
    Bytes body = payload;
    uint32_t word = 0;
    if (seal) word = RtSealMessage(kServerContext, kClientIndex, body.data(), static_cast<uint32_t>(body.size()));
    // Done after sealing, so the seal word still belongs to the intact bytes and the client can
    // notice the difference. One bit of the middle byte changes; the payload must not be empty.
    if (damage) body[body.size() / 2] ^= 0x10;
    Bytes frame = {static_cast<uint8_t>(kind | (seal ? 0x80 : 0)), static_cast<uint8_t>(body.size()),
                   static_cast<uint8_t>(body.size() >> 8)};
    if (seal) frame.insert(frame.end(), reinterpret_cast<uint8_t*>(&word), reinterpret_cast<uint8_t*>(&word) + 4);
    frame.insert(frame.end(), body.begin(), body.end());
    ::send(mStream, frame.data(), frame.size(), MSG_NOSIGNAL);
  }

 private:
  int mListener = -1;
  int mStream = -1;
  uint16_t mPort = 0;
  Bytes mInput;
};

class SealedConnection : public test::OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    gAccepted = -1;
    gReason = -1;
    gData.clear();
    // One generated pair serves both ends: the first half of mKeys is the public part, which the
    // client sends as its own and also uses as the server's key. The record number 77 comes back
    // in the connect request.
    RtRsaGenerateKeyFast(mKeys, mKeys + kRtKeySize);
    RtKeyStoredRecordSet(mKeys, mKeys + kRtKeySize, 77);
    ASSERT_EQ(RtMsgStartup(mKeys), kRtMsgOk);
    RtKeyContextCreate(kServerContext, kRtServerIndex, nullptr);
  }
  void TearDown() override {
    RtMsgShutdown();
    RtKeyContextDestroy(kServerContext);
    RtKeyStoredRecordSet(nullptr, nullptr, 0);
    // The own key block outlives the client; later tests start without one.
    RtKeyBlockSet(0, nullptr);
  }

  /// Pumps the connection until the server has a frame.
  Frame Next() {
    std::optional<Frame> frame;
    // EXPECT is used because a function that returns a value cannot hold a fatal assertion. On a
    // timeout the caller gets an empty frame of kind 0, and its own checks fail too.
    EXPECT_TRUE(
        PumpUntil([&] { RtMsgUpdateConnection(mSlot, true); }, [&] { return (frame = mServer.Take()).has_value(); }));
    return frame.value_or(Frame{});
  }

  /// The server accepts the connection as client 1 of 6; true once the client has heard it.
  bool Accept() {
    // The text of the reply starts at byte 7 and has 16 bytes, which gives the length of 23.
    Bytes accept(23, 0);
    accept[0] = 1;
    accept[1] = 6;
    mServer.Send(static_cast<uint8_t>(RtFrameKind::Accepted), accept);
    // True means that some outcome was reported, not that it was an acceptance; gAccepted tells
    // which.
    return PumpUntil([&] { RtMsgUpdateConnection(mSlot, true); }, [] { return gAccepted >= 0; });
  }

  /// Parameters of a connection to `server`, in the clear unless a server key is added.
  static RtMsgConnectParams Plain(const SealingServer& server) {
    // The defaults go in first, since they would overwrite the fields set below.
    RtMsgConnectParams params;
    RtMsgConnectDefaults(&params);
    std::strcpy(params.address, "127.0.0.1");
    params.port = server.Port();
    params.onConnect = OnConnect;
    params.onData = OnData;
    return params;
  }

  uint8_t mKeys[2 * kRtKeySize] = {};
  SealingServer mServer;
  uint16_t mSlot = 0;
};

TEST_F(SealedConnection, AReplyThatCannotBeReadEndsTheConnectAsMalformed) {
  Bytes refusal(22, 0);
  refusal[0] = 1;
  refusal[1] = 6;
  refusal[3] = 9;  // no such refusal code
  // Two ways to be unreadable: an acceptance cut off after 5 of its 23 bytes, and a refusal of
  // full length whose code is unknown.
  const struct {
    RtFrameKind kind;
    Bytes reply;
  } cases[] = {{RtFrameKind::Accepted, {1, 6, 0, 4, 0}}, {RtFrameKind::Refused, refusal}};
  for (const auto& c : cases) {
    // A server keeps its first stream for good, so each case gets a new one.
    SealingServer server;
    gAccepted = gReason = -1;
    const RtMsgConnectParams params = Plain(server);
    uint16_t slot = 0;
    ASSERT_EQ(RtMsgConnect(&slot, &params), kRtMsgOk);
    std::optional<Frame> request;
    ASSERT_TRUE(
        PumpUntil([&] { RtMsgUpdateConnection(slot, true); }, [&] { return (request = server.Take()).has_value(); }));
    EXPECT_EQ(request->kind, static_cast<uint8_t>(RtFrameKind::Connect));
    server.Send(static_cast<uint8_t>(c.kind), c.reply);
    ASSERT_TRUE(PumpUntil([&] { RtMsgUpdateConnection(slot, true); }, [] { return gAccepted >= 0; }));
    // The callback is made for a malformed reply as well, with 0 for not accepted and 3 as the
    // reason.
    EXPECT_EQ(gAccepted, 0);
    EXPECT_EQ(gReason, 3);
    EXPECT_EQ(RtMsgSlotState(slot), RtMsgState::Failed);
    RtMsgClose(slot);
  }
}

TEST_F(SealedConnection, AReplyTooShortToReadEndsAConnectedSlotAsMalformed) {
  const RtMsgConnectParams params = Plain(mServer);
  ASSERT_EQ(RtMsgConnect(&mSlot, &params), kRtMsgOk);
  EXPECT_EQ(Next().kind, static_cast<uint8_t>(RtFrameKind::Connect));
  ASSERT_TRUE(Accept());
  ASSERT_EQ(gAccepted, 1);
  ASSERT_EQ(RtMsgSlotState(mSlot), RtMsgState::Accepted);
  // The acceptance has already set these. Without the reset the pump below would stop at once on
  // the old value.
  gAccepted = gReason = -1;
  mServer.Send(static_cast<uint8_t>(RtFrameKind::Accepted), {1, 6, 0, 4, 0});
  ASSERT_TRUE(PumpUntil([&] { RtMsgUpdateConnection(mSlot, true); }, [] { return gAccepted >= 0; }));
  EXPECT_EQ(gAccepted, 0);
  EXPECT_EQ(gReason, 3);
  EXPECT_EQ(RtMsgSlotState(mSlot), RtMsgState::Failed);
}

TEST_F(SealedConnection, KeepsTheWholeSixteenBytesOfTheAcceptsText) {
  const RtMsgConnectParams params = Plain(mServer);
  ASSERT_EQ(RtMsgConnect(&mSlot, &params), kRtMsgOk);
  EXPECT_EQ(Next().kind, static_cast<uint8_t>(RtFrameKind::Connect));
  Bytes accept(23, 0);
  accept[0] = 1;
  accept[1] = 6;
  const std::string text = "ABCDEFGHIJKLMNOP";
  // 7 + 16 = 23, so the text runs to the last byte of the reply and leaves no room for a
  // terminator. That is why it is compared with an explicit length of 16 below.
  std::copy(text.begin(), text.end(), accept.begin() + 7);
  mServer.Send(static_cast<uint8_t>(RtFrameKind::Accepted), accept);
  ASSERT_TRUE(PumpUntil([&] { RtMsgUpdateConnection(mSlot, true); }, [] { return gAccepted >= 0; }));
  char seen[16] = {};
  ASSERT_EQ(RtMsgReplyText(mSlot, seen), kRtMsgOk);
  EXPECT_EQ(std::string(seen, 16), text);
}

TEST_F(SealedConnection, AFrameLongerThanTheRingIsWaitedForUntilTheServerIsSilent) {
  const RtMsgConnectParams params = Plain(mServer);
  // Guards the premise: if the default ring grew to 40000 bytes or more, the frame could fit and
  // the test would show nothing.
  ASSERT_GT(40000u, params.receiveSize);
  ASSERT_EQ(RtMsgConnect(&mSlot, &params), kRtMsgOk);
  EXPECT_EQ(Next().kind, static_cast<uint8_t>(RtFrameKind::Connect));
  ASSERT_TRUE(Accept());
  mServer.Send(static_cast<uint8_t>(RtFrameKind::FromServer), Bytes(40000, 7));
  int32_t result = 0;
  // The pump stops at the first result other than 0. Its limit is raised to 40 s because the
  // client has to wait out the server's silence first.
  ASSERT_TRUE(PumpUntil([&] { result = RtMsgUpdateConnection(mSlot, true); }, [&] { return result != 0; }, 40s));
  EXPECT_EQ(result, kRtMsgSilent);
  // No part of the unfinished frame was handed over.
  EXPECT_TRUE(gData.empty());
}

TEST_F(SealedConnection, FramesAcrossTheRingsEndArriveWholeAfterALargerConnectionOpens) {
  RtMsgConnectParams params = Plain(mServer);
  params.receiveSize = 1024;
  ASSERT_EQ(RtMsgConnect(&mSlot, &params), kRtMsgOk);
  EXPECT_EQ(Next().kind, static_cast<uint8_t>(RtFrameKind::Connect));
  ASSERT_TRUE(Accept());
  // Larger rings make the client's shared scratch buffer grow; the small ring still tidies through it.
  RtMsgConnectParams large = params;
  large.sendSize = large.receiveSize = 65536;
  uint16_t other = 0;
  ASSERT_EQ(RtMsgConnect(&other, &large), kRtMsgOk);
  // A frame takes 303 bytes with its header. Three fill 909 of the ring's 1024, so the fourth does
  // not fit in the 115 left before the end. The fill value differs per frame, which also shows a
  // wrong order.
  for (uint8_t i = 0; i < 10; ++i) mServer.Send(static_cast<uint8_t>(RtFrameKind::FromServer), Bytes(300, i));
  ASSERT_TRUE(PumpUntil([&] { RtMsgUpdateConnection(mSlot, true); }, [] { return gData.size() >= 10; }));
  for (uint8_t i = 0; i < 10; ++i) EXPECT_EQ(gData[i], Bytes(300, i)) << int{i};
  RtMsgClose(other);
}

TEST_F(SealedConnection, SendsDataOnlyOnAnAcceptedSlotAndSaysWhyNot) {
  RtMsgConnectParams params = Plain(mServer);
  ASSERT_EQ(RtMsgConnect(&mSlot, &params), kRtMsgOk);
  const uint8_t byte = 1;
  EXPECT_EQ(RtMsgSend(mSlot, kRtMsgServer, 0, &byte, 1), kRtMsgState) << "still connecting";
  EXPECT_EQ(Next().kind, static_cast<uint8_t>(RtFrameKind::Connect));
  ASSERT_TRUE(Accept());
  // Opened while mSlot is in use, so it is a different slot; closing it gives a number inside the
  // table that is no longer connected.
  uint16_t closed = 0;
  ASSERT_EQ(RtMsgConnect(&closed, &params), kRtMsgOk);
  ASSERT_EQ(RtMsgClose(closed), kRtMsgOk);
  // The two sides of the limit for one message: 512 bytes pass and 513 are refused.
  const Bytes largest(512, 7), tooLong(513, 7);
  const struct {
    uint16_t slot;
    const uint8_t* data;
    uint32_t length;
    int32_t result;
  } cases[] = {{mSlot, &byte, 0, kRtMsgOk},
               {mSlot, largest.data(), 512, kRtMsgOk},
               {mSlot, tooLong.data(), 513, kRtMsgBadArgument},
               {mSlot, nullptr, 1, kRtMsgBadArgument},
               {closed, &byte, 1, kRtMsgState},
               {60000, &byte, 1, kRtMsgBadArgument}};
  for (const auto& c : cases) {
    EXPECT_EQ(RtMsgSend(c.slot, kRtMsgServer, 0, c.data, c.length), c.result) << c.slot << " " << c.length;
  }
}

TEST_F(SealedConnection, TellsASlotBeyondTheTableFromOneNotInUse) {
  RtMsgConnectParams params = Plain(mServer);
  uint16_t closed = 0;
  ASSERT_EQ(RtMsgConnect(&closed, &params), kRtMsgOk);
  ASSERT_EQ(RtMsgClose(closed), kRtMsgOk);
  // The usage figures are not looked at, so all four outputs can share one variable.
  uint32_t bytes = 0;
  const std::function<int32_t(uint16_t)> calls[] = {
      [](uint16_t slot) { return RtMsgUpdateConnection(slot, true); },
      [](uint16_t slot) { return RtMsgSendSwitch(slot, true); },
      [](uint16_t slot) { return RtMsgSendSetting(slot, 3); },
      [](uint16_t slot) { return RtMsgSetBatchDelay(slot, 10); },
      [&](uint16_t slot) { return RtMsgConnectionUsage(slot, &bytes, &bytes, &bytes, &bytes); },
  };
  for (size_t i = 0; i < std::size(calls); ++i) {
    // A slot number beyond the table is a bad argument, while a closed slot within it is not in
    // use. RtMsgSend differs: the test above expects kRtMsgState from it for a closed slot.
    EXPECT_EQ(calls[i](60000), kRtMsgBadArgument) << i;
    EXPECT_EQ(calls[i](closed), kRtMsgNotInUse) << i;
  }
}

TEST_F(SealedConnection, ExchangesKeysUnderRsaThenSealsWithTheStreamKeyAndDropsDamage) {
  RtMsgConnectParams params = Plain(mServer);
  params.serverPublicKey = mKeys;
  ASSERT_EQ(RtMsgConnect(&mSlot, &params), kRtMsgOk);
  // Giving a server key makes the connection start with the key exchange; the other tests leave it
  // out and see Connect as the first frame.
  EXPECT_EQ(RtMsgSlotState(mSlot), RtMsgState::KeyExchange);

  // The key exchange request: the console's modulus, sealed with the server's public key.
  Frame request = Next();
  EXPECT_EQ(request.kind, static_cast<uint8_t>(RtFrameKind::KeyRequest));
  ASSERT_TRUE(request.sealed);
  // The selector bits of the seal word name the kind of key used, here RSA and later the stream
  // key.
  EXPECT_EQ(request.word & kRtSealSelector, kRtSealRsa);
  ASSERT_EQ(request.payload.size(), 64u);
  // Opening works in place, so the payload can be compared with the modulus only afterwards.
  ASSERT_EQ(RtOpenMessage(kServerContext, kClientIndex, request.word, request.payload.data(), 64), 0);
  EXPECT_EQ(std::memcmp(request.payload.data(), mKeys, 64), 0);

  // The answer gives the stream key; the connect request follows under it.
  Bytes stream(kRtKeySize);
  RtKeyRandom(stream.data());
  // The server needs the key in its own context before it can open the Connect frame that follows,
  // or seal data later.
  ASSERT_EQ(RtKeySetPeerStream(kServerContext, kClientIndex, stream.data()), 0);
  mServer.Send(static_cast<uint8_t>(RtFrameKind::KeyAnswer), stream);
  Frame connect = Next();
  EXPECT_EQ(connect.kind, static_cast<uint8_t>(RtFrameKind::Connect));
  ASSERT_TRUE(connect.sealed);
  EXPECT_EQ(connect.word & kRtSealSelector, kRtSealStream);
  ASSERT_EQ(RtOpenMessage(kServerContext, kClientIndex, connect.word, connect.payload.data(),
                          static_cast<uint32_t>(connect.payload.size())),
            0);
  EXPECT_EQ(Bytes(connect.payload.begin(), connect.payload.begin() + 3), (Bytes{1, 6, 55}));
  uint32_t record = 0;
  // Copied out because offset 5 is not aligned for a 32-bit read. The key proof follows directly
  // at 5 + 4 = 9.
  std::memcpy(&record, connect.payload.data() + 5, 4);
  EXPECT_EQ(record, 77u);
  EXPECT_EQ(RtKeyProofCheck(kServerContext, kClientIndex, mKeys, connect.payload.data() + 9), 0);

  ASSERT_TRUE(Accept());
  EXPECT_EQ(gAccepted, 1);

  const Bytes hello = {'h', 'e', 'l', 'l', 'o'};
  constexpr uint8_t kUrgent = 128;
  ASSERT_EQ(RtMsgSend(mSlot, kRtMsgServer, kUrgent, hello.data(), 5), kRtMsgOk);
  Frame data = Next();
  EXPECT_EQ(data.kind, static_cast<uint8_t>(RtFrameKind::ToServer));
  EXPECT_EQ(data.word & kRtSealSelector, kRtSealStream);
  // Sealing does not lengthen the payload: the 5 bytes sent come back as 5 bytes.
  ASSERT_EQ(RtOpenMessage(kServerContext, kClientIndex, data.word, data.payload.data(), 5), 0);
  EXPECT_EQ(data.payload, hello);

  // A sealed frame with one flipped bit is dropped; the next one arrives.
  mServer.Send(static_cast<uint8_t>(RtFrameKind::FromServer), {'b', 'a', 'd', '!'}, true, true);
  mServer.Send(static_cast<uint8_t>(RtFrameKind::FromServer), {'g', 'o', 'o', 'd'}, true);
  ASSERT_TRUE(PumpUntil([&] { RtMsgUpdateConnection(mSlot, true); }, [] { return !gData.empty(); }));
  // Gives a wrongly delivered extra frame time to arrive before the count is checked.
  test::RunFor(20ms);
  RtMsgUpdateConnection(mSlot, true);
  ASSERT_EQ(gData.size(), 1u);
  EXPECT_EQ(gData[0], (Bytes{'g', 'o', 'o', 'd'}));
  // A damaged frame costs only itself; the connection stays accepted.
  EXPECT_EQ(RtMsgSlotState(mSlot), RtMsgState::Accepted);
}

}  // namespace
