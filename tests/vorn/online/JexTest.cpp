#include <gmock/gmock.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "tests/servers/LobbyStandIn.h"
#include "tests/vorn/online/OnlineFixture.h"
#include "vorn/online/jex/Jex.h"
#include "vorn/online/jex/JexInternal.h"
#include "vorn/online/jex/JexObjects.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

constexpr int kRecord = 976;
constexpr uint8_t kFragmentType = 2;

std::vector<Bytes> gDelivered;
std::vector<int32_t> gSenders;
int gConnected = -2;

int32_t OnRecord(int32_t, int32_t, int32_t sender, const uint8_t* record) {
  gDelivered.emplace_back(record, record + kRecord);
  gSenders.push_back(sender);
  return kRecord;
}

void OnConnect(int32_t connection, int32_t state, int32_t, int32_t) {
  gConnected = state == static_cast<int32_t>(JexState::Connected) ? connection : -1;
}

class JexMessages : public test::OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    gDelivered.clear();
    gSenders.clear();
    gConnected = -2;
    JexStartupParams params;
    ASSERT_EQ(JexInitialize(&params), kJexOk);
    params.clientLimit = 32;
    JexResult result;
    ASSERT_EQ(JexStartMessageClient(&params, &result), kJexOk);
    EXPECT_STREQ(result.text, "1.21.0014");
    static uint8_t shape[kRecord];
    ASSERT_EQ(JexMsgDescBegin(), kJexOk);
    ASSERT_EQ(JexMsgDescField(shape, shape, 1, kRecord), kJexOk);
    ASSERT_EQ(JexMsgDescRegisterApp(&mType, OnRecord), kJexOk);
  }
  void TearDown() override { JexClose(); }

  void Connect(uint32_t world = 1) {
    ASSERT_TRUE(mServer.Ready());
    JexConnectParams params;
    ASSERT_EQ(JexInitConnectParams(&params), kJexOk);
    params.world = world;
    params.serverAddress = mServer.Address().c_str();
    params.serverPort = mServer.Port();
    params.onConnect = OnConnect;
    JexResult result;
    ASSERT_EQ(JexConnect(&params, &result), kJexOk);
    ASSERT_TRUE(Pump([] { return gConnected != -2; }));
    ASSERT_EQ(gConnected, result.connection);
  }

  bool Pump(const std::function<bool()>& done, host::Time limit = 10s) {
    return PumpUntil([] { JexUpdate(); }, done, limit);
  }

  /// One fragment of a record of class 2 as it travels: system class, fragment type, then its header and data.
  Bytes Fragment(const Bytes& record, uint16_t index, uint16_t count, uint8_t sequence) const {
    const uint32_t offset = index * 488u;
    const size_t left = offset < record.size() ? record.size() - offset : 0;
    const auto length = static_cast<uint16_t>(std::min<size_t>(488, left));
    Bytes fragment = {0, kFragmentType, 2, static_cast<uint8_t>(mType)};
    const auto put = [&](uint32_t value, int bytes) {
      for (int i = 0; i < bytes; ++i) fragment.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    put(length, 2);
    put(count, 2);
    put(index, 2);
    fragment.push_back(sequence);
    put(0, 3);
    put(static_cast<uint32_t>(record.size()), 4);
    put(offset, 4);
    if (length) fragment.insert(fragment.end(), record.begin() + offset, record.begin() + offset + length);
    return fragment;
  }

  test::LobbyStandIn mServer;
  uint32_t mType = 0;
};

TEST_F(JexMessages, RefusesBadSendsAndRecords) {
  const uint8_t byte = 1;
  const struct {
    int32_t connection, messageClass, type, length;
    const void* data;
    int32_t error;
  } cases[] = {
      {4, 2, 0, 1, &byte, kJexBadConnection}, {1, 6, 0, 1, &byte, kJexBadArgument},
      {1, 2, 256, 1, &byte, kJexBadArgument}, {1, 2, 0, 0, &byte, kJexBadArgument},
      {1, 2, 0, 1, nullptr, kJexBadArgument},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JexSend(0, c.connection, kJexServer, c.messageClass, c.type, c.length, c.data), c.error)
        << c.connection << " " << c.messageClass << " " << c.type << " " << c.length;
  }
  JexErrorInfo info;
  info.size = 20;
  EXPECT_EQ(JexGetErrorInfo(&info), kJexRecordSize);
  uint32_t type = 0;
  EXPECT_EQ(JexMsgDescRegister(&type, 6, OnRecord), kJexBadArgument);
  EXPECT_EQ(JexMsgDescField(&type, &type, 0, 1), kJexBadArgument);
  JexResult again;
  JexStartupParams params;
  JexInitialize(&params);
  EXPECT_EQ(JexStartMessageClient(&params, &again), kJexOk);
  EXPECT_EQ(again.error, 0);
  // The version is checked before the client limit.
  params.version = 2;
  params.clientLimit = 300;
  EXPECT_EQ(JexStartMessageClient(&params, &again), kJexBadArgument);
  EXPECT_EQ(again.error, kJexVersion);

  // Before the peer port is open, a send to a peer session without members reaches nobody and fails nothing; one
  // to its server is tried and fails.
  const Bytes four(4, 5);
  for (const int32_t destination : {-1, 5}) {
    EXPECT_EQ(JexSendApp(0, kJexPeerConnection, destination, static_cast<int32_t>(mType), 4, four.data()), kJexOk)
        << destination;
  }
  EXPECT_EQ(JexSendApp(0, kJexPeerConnection, kJexServer, static_cast<int32_t>(mType), 4, four.data()), kJexSendFailed);

  // A datagram payload of 511 bytes is too long for the peer session.
  ASSERT_EQ(JexOpenPeerPort(8192, 8192), kJexOk);
  const Bytes long511(511, 5);
  EXPECT_EQ(JexSendApp(0, kJexPeerConnection, 1, static_cast<int32_t>(mType), 511, long511.data()), kJexSendFailed);
  uint8_t bytes[4];
  EXPECT_EQ(JexParseAddress(bytes, "10.1.2"), kJexMissing);
  EXPECT_EQ(JexParseAddress(bytes, "10.1.2.300"), kJexOk);
  EXPECT_EQ(bytes[3], 44);  // decimal conversion without a range check
  JexClose();
  EXPECT_EQ(JexUpdate(), kJexNotStarted);
}

TEST_F(JexMessages, ASendThatTheTransportRefusesIsReportedOnTheConsole) {
  // Connection 1 has never connected: the transport refuses the packet, and the refusal is printed.
  const Bytes record(4, 1);
  TakeText();
  EXPECT_EQ(JexSendApp(0, 1, kJexServer, static_cast<int32_t>(mType), 4, record.data()), kJexSendFailed);
  EXPECT_THAT(TakeText(), testing::HasSubstr("SendPacket error sending message, msg error code = "));
  // A long one stops at its first fragment, with one line.
  const Bytes longRecord(600, 1);
  EXPECT_EQ(JexSendApp(0, 1, kJexServer, static_cast<int32_t>(mType), 600, longRecord.data()), kJexSendFailed);
  const std::string text = TakeText();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  EXPECT_THAT(text, testing::HasSubstr("SendPacket error sending message"));
}

TEST_F(JexMessages, LeavingAPeerSessionStillBeingJoinedGivesTheTransportItsHalfSecond) {
  // A join of a host that never answers: the console has no index in the session yet, so no leave notice goes out,
  // but the transport is still run for half a second before the session is dropped.
  JexConnectParams params;
  ASSERT_EQ(JexInitConnectParams(&params), kJexOk);
  params.info.Kind = 2;
  params.info.Address0.AddressType = 1;
  std::strncpy(params.info.Address0.Address, TestAddress(9).c_str(), sizeof params.info.Address0.Address - 1);
  params.onConnect = OnConnect;
  JexResult result;
  ASSERT_EQ(JexConnect(&params, &result), kJexOk);
  uint32_t state = 0, before = 0, after = 0;
  ASSERT_EQ(JexGetConnectionState(&state, kJexPeerConnection), kJexOk);
  ASSERT_EQ(state, static_cast<uint32_t>(JexState::Connecting));
  JexGetTime(&before);
  EXPECT_EQ(JexDisconnect(kJexPeerConnection), kJexOk);
  JexGetTime(&after);
  EXPECT_GE(after - before, 500u);
  ASSERT_EQ(JexGetConnectionState(&state, kJexPeerConnection), kJexOk);
  EXPECT_EQ(state, static_cast<uint32_t>(JexState::Idle));
}

TEST_F(JexMessages, CutsLongMessagesIntoFragmentsAndReassemblesThemInAnyOrder) {
  Connect();
  Bytes record(kRecord);
  std::iota(record.begin(), record.end(), 0);
  ASSERT_EQ(JexSendApp(0, 1, kJexServer, static_cast<int32_t>(mType), kRecord, record.data()), kJexOk);
  std::vector<Bytes> sent;
  ASSERT_TRUE(Pump([&] {
    for (Bytes& message : mServer.TakeOtherMessages()) sent.push_back(std::move(message));
    return sent.size() >= 3;
  }));
  ASSERT_EQ(sent.size(), 3u);
  const uint16_t lengths[] = {488, 488, 0};
  for (uint16_t i = 0; i < 3; ++i) {
    EXPECT_EQ(sent[i], Fragment(record, i, 3, sent[0][10])) << i;
    EXPECT_EQ(sent[i][4] | sent[i][5] << 8, lengths[i]);
  }

  // From a client of the connection, in the order 2, 0, 1; the record arrives once, when it is whole.
  const uint8_t sequence = 5;
  for (const uint16_t index : {2, 0}) {
    mServer.PushToAll(Fragment(record, index, 3, sequence), 7);
    Pump([] { return false; }, 50ms);
    EXPECT_TRUE(gDelivered.empty());
  }
  mServer.PushToAll(Fragment(record, 1, 3, sequence), 7);
  ASSERT_TRUE(Pump([] { return !gDelivered.empty(); }));
  Pump([] { return false; }, 50ms);
  ASSERT_EQ(gDelivered.size(), 1u);
  EXPECT_EQ(gDelivered[0], record);
  EXPECT_EQ(gSenders[0], 7);
}

std::vector<int32_t> gWorlds;

TEST_F(JexMessages, HandlersGetTheWorldOfTheObjectSpacesConnection) {
  gWorlds.clear();
  static uint8_t word[4];
  uint32_t type = 0;
  ASSERT_EQ(JexMsgDescBegin(), kJexOk);
  ASSERT_EQ(JexMsgDescField(word, word, 4, 1), kJexOk);
  ASSERT_EQ(JexMsgDescRegisterApp(&type,
                                  [](int32_t, int32_t world, int32_t, const uint8_t*) {
                                    gWorlds.push_back(world);
                                    return 4;
                                  }),
            kJexOk);
  Connect(4);
  const Bytes message = {2, static_cast<uint8_t>(type), 1, 2, 3, 4};
  mServer.PushToAll(message, 7);
  ASSERT_TRUE(Pump([] { return gWorlds.size() == 1; }));
  EXPECT_EQ(gWorlds[0], -1);  // no object space yet

  ASSERT_EQ(JexJoinObjectSpace(gConnected, "stage", 8, 0, JexSpaceMode::Master, nullptr, nullptr, nullptr), kJexOk);
  mServer.PushToAll(message, 7);
  ASSERT_TRUE(Pump([] { return gWorlds.size() == 2; }));
  EXPECT_EQ(gWorlds[1], 4);
  JexLeaveObjectSpace(gConnected);
}

TEST_F(JexMessages, DamagedFramesFromTheServerEndNothing) {
  Connect();
  Bytes record(kRecord, 3);
  const std::vector<Bytes> damaged = {
      {9, 0, 1, 2},                               // class 9
      {2, 200},                                   // a type never registered
      {2, static_cast<uint8_t>(mType), 1, 2, 3},  // shorter than the record
      Fragment(record, 5, 3, 1),                  // an index beyond the count
      [&] {                                       // a total beyond what the count can carry
        Bytes f = Fragment(record, 0, 1, 2);
        f[14] = 0xFF;
        f[15] = 0xFF;
        return f;
      }(),
  };
  // The first three are reported, each by the update that reads it; one at a time, so that no two share an update.
  for (size_t i = 0; i < damaged.size(); ++i) {
    mServer.PushToAll(damaged[i], 3);
    const bool reported = PumpUntil([] {}, [] { return JexUpdate() == kJexMalformed; }, i < 3 ? 10s : 30ms);
    if (i < 3) {
      EXPECT_TRUE(reported) << i;
    }
  }
  EXPECT_TRUE(gDelivered.empty());
  uint32_t state = 0;
  JexGetConnectionState(&state, 1);
  EXPECT_EQ(state, static_cast<uint32_t>(JexState::Connected));
  // A whole fragmented message shorter than its type's record is dropped; the connection still carries messages.
  mServer.PushToAll(Fragment(Bytes(488, 1), 0, 1, 4), 4);
  Bytes whole = {2, static_cast<uint8_t>(mType)};
  whole.insert(whole.end(), record.begin(), record.end());
  mServer.PushToAll(whole, 4);
  ASSERT_TRUE(Pump([] { return !gDelivered.empty(); }));
  ASSERT_EQ(gDelivered.size(), 1u);
  EXPECT_EQ(gDelivered[0], record);
}

TEST_F(JexMessages, AFragmentWithoutASlotIsOnlyItsHeaderAndAPieceBeyondTheFrameIsMalformed) {
  Connect();
  Bytes record(kRecord);
  std::iota(record.begin(), record.end(), 0);
  // Sequence 8 names no slot: the header is read past and the message that follows it is delivered.
  Bytes inner = {2, static_cast<uint8_t>(mType)};
  inner.insert(inner.end(), record.begin(), record.end());
  Bytes unslotted = {0, kFragmentType, 2, static_cast<uint8_t>(mType)};
  const auto put = [&](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) unslotted.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  put(static_cast<uint32_t>(inner.size()), 2);
  put(1, 2);
  put(0, 2);
  unslotted.push_back(8);
  put(0, 3);
  put(static_cast<uint32_t>(inner.size()), 4);
  put(0, 4);
  unslotted.insert(unslotted.end(), inner.begin(), inner.end());
  mServer.PushToAll(unslotted, 7);
  ASSERT_TRUE(Pump([] { return !gDelivered.empty(); }));
  EXPECT_EQ(gDelivered[0], record);
  EXPECT_EQ(gSenders[0], 7);

  // A piece that claims one byte more than the frame holds.
  Bytes cut = Fragment(record, 0, 2, 3);
  cut.pop_back();
  mServer.PushToAll(cut, 7);
  EXPECT_TRUE(PumpUntil([] {}, [] { return JexUpdate() == kJexMalformed; }, 10s));
}

TEST_F(JexMessages, BufferSizesSetBeforeStartUpServeTheLaterConnections) {
  JexClose();
  ASSERT_EQ(JexSetBufferSizes(2000, 2000), kJexOk);
  JexStartupParams params;
  JexInitialize(&params);
  JexResult started;
  const bool restarted = JexStartMessageClient(&params, &started) == kJexOk;
  static uint8_t shape[kRecord];
  JexMsgDescBegin();
  JexMsgDescField(shape, shape, 1, kRecord);
  JexMsgDescRegisterApp(&mType, OnRecord);
  if (restarted) Connect();
  // What waits in the send ring of the connection is measured against the size set before start-up.
  const Bytes record(400, 7);
  uint32_t queued = 0, percent = 0;
  const bool sent =
      restarted && JexSendApp(0, gConnected, kJexServer, static_cast<int32_t>(mType), 400, record.data()) == kJexOk;
  const bool measured = sent && JexGetQueueUsage(gConnected, &queued, nullptr, &percent, nullptr) == kJexOk;
  JexSetBufferSizes(8192, 8192);
  ASSERT_TRUE(measured);
  ASSERT_GT(queued, 400u);
  EXPECT_EQ(percent, queued * 100 / 2000);
}

TEST_F(JexMessages, APingRequestIsAnsweredInItsSlotWhoeverSendsIt) {
  Connect();
  // A ping request {network time, slot 3, asking}: from the server, and from a client that never became active.
  const Bytes ping = {0, 1, 0, 0, 0, 0, 3, 1, 0, 0};
  mServer.PushToAll(ping);
  mServer.PushToAll(ping, 9);
  Pump([] { return false; }, 200ms);
  // Whatever the console sends the server comes out in order, so this message ends what went before it.
  const uint8_t word[4] = {1, 2, 3, 4};
  ASSERT_EQ(JexSendApp(0, 1, kJexServer, static_cast<int32_t>(mType), 4, word), kJexOk);
  std::vector<Bytes> sent;
  ASSERT_TRUE(Pump([&] {
    for (Bytes& message : mServer.TakeOtherMessages()) sent.push_back(std::move(message));
    return !sent.empty() && sent.back() == Bytes{2, static_cast<uint8_t>(mType), 1, 2, 3, 4};
  }));
  // The server's own ping is answered to it; the client's answer goes to the client.
  ASSERT_EQ(sent.size(), 2u);
  ASSERT_EQ(sent[0].size(), 10u);
  EXPECT_EQ(sent[0][6], 3) << "the asker's slot";
  EXPECT_EQ(sent[0][7], 0) << "an answer";
}

TEST_F(JexMessages, TheLowLatencyIsTheSortedSampleAtOneTwentiethOfTheCountButNeverTheFirst) {
  std::vector<uint32_t> forty(40);
  std::iota(forty.rbegin(), forty.rend(), 1u);
  const struct {
    const char* what;
    std::vector<uint32_t> samples;
    uint32_t low;
  } cases[] = {{"one sample: the second slot, not yet filled", {40}, 0},
               {"two samples: the larger", {40, 10}, 40},
               {"three samples: the middle one", {30, 10, 20}, 20},
               {"forty samples: the third smallest", forty, 3}};
  for (const auto& c : cases) {
    jex::Latency& latency = jex::Lib().clientTables->latency[1];
    latency = {};
    std::copy(c.samples.begin(), c.samples.end(), latency.samples);
    latency.count = static_cast<uint32_t>(c.samples.size());
    latency.next = latency.count;
    uint32_t low = 99;
    ASSERT_EQ(JexGetClientLatencyLow(&low, 1), kJexOk) << c.what;
    EXPECT_EQ(low, c.low) << c.what;
  }
}

}  // namespace
