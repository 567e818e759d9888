#include <arpa/inet.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/kernel/Settings.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"
#include "tests/vorn/online/OnlineFixture.h"
#include "tests/vorn/online/peer/SharedThing.h"
#include "vorn/online/jex/Jex.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

/// Another console in a process of its own, which joins the session at `host`.
class Peer : public test::ChildProcess {
 public:
  Peer(const std::filesystem::path& data, const std::string& address, const std::string& host, int seconds,
       const std::string& mode = "")
      : ChildProcess(Words(data, address, host, seconds, mode), data / "peer.log") {}

 private:
  static std::vector<std::string> Words(const std::filesystem::path& data, const std::string& address,
                                        const std::string& host, int seconds, const std::string& mode) {
    std::vector<std::string> words = {test::ProgramPath("online_peer").string(), address, data.string(), host,
                                      std::to_string(seconds)};
    if (!mode.empty()) words.push_back(mode);
    return words;
  }
};

std::vector<int32_t> gJoined;
int gHosted = -2;

void Hosted(int32_t, int32_t state, int32_t, int32_t) { gHosted = state; }
void Joined(int32_t, int32_t client, const NetworkAddress*) { gJoined.push_back(client); }

class PeerSession : public test::OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    gJoined.clear();
    gHosted = -2;
    JexStartupParams params;
    JexInitialize(&params);
    JexResult result;
    ASSERT_EQ(JexStartMessageClient(&params, &result), kJexOk);
  }
  void TearDown() override { JexClose(); }

  bool Pump(const std::function<bool()>& done, host::Time limit) {
    return PumpUntil([] { JexUpdate(); }, done, limit);
  }
  /// Where console `n` of the test takes datagrams.
  static sockaddr_in PortOf(int n) {
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(kJexDefaultPort);
    inet_pton(AF_INET, TestAddress(n).c_str(), &where.sin_addr);
    return where;
  }
  /// Hosts a session with the default parameters, changed by `adjust`, noting who joins, and waits until it runs.
  void Host(const std::function<void(JexHostParams&)>& adjust = {}) {
    JexHostParams params;
    ASSERT_EQ(JexInitHostParams(&params), kJexOk);
    params.onConnect = Hosted;
    params.onClientJoined = Joined;
    if (adjust) adjust(params);
    JexResult result;
    ASSERT_EQ(JexHostSession(&params, &result), kJexOk);
    ASSERT_TRUE(Pump([] { return gHosted != -2; }, 5s));
  }
  /// Sends a run of messages from a bare socket to this console, in a plain packet of the datagram layer.
  static void SendRun(int fd, const std::vector<uint8_t>& run) {
    const sockaddr_in host = PortOf(2);
    std::vector<uint8_t> packet(8, 0);
    const auto length = static_cast<uint32_t>(run.size());
    std::memcpy(packet.data() + 4, &length, 4);
    packet.insert(packet.end(), run.begin(), run.end());
    sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<const sockaddr*>(&host), sizeof host);
  }
  /// A bare socket on console 3's address and port that asked the session hosted here to join, and was given
  /// client index 1.
  int BareClient(int console = 3) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    const sockaddr_in at = PortOf(console);
    EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at), 0);
    std::vector<uint8_t> join = {0, 8};
    const auto* address = reinterpret_cast<const uint8_t*>(&at.sin_addr);
    join.insert(join.end(), address, address + 4);
    for (int i = 0; i < 64; ++i) join.push_back(static_cast<uint8_t>(i + 5));
    const size_t before = gJoined.size();
    SendRun(fd, join);
    EXPECT_TRUE(Pump([before] { return gJoined.size() > before; }, 5s));
    return fd;
  }
  /// The payload of the last system message of `type` that reaches a bare socket within `span`; empty for none.
  /// A datagram holds packets one after the other: plain and reliable ones are an 8-byte header and a run of
  /// messages, of which the first counts; polls and acknowledgements are 4 bytes and 2 a number; resend requests 4.
  std::vector<uint8_t> Received(int fd, uint8_t type, host::Time span) {
    std::vector<uint8_t> payload;
    Pump(
        [&] {
          std::vector<uint8_t> datagram(2048);
          const ssize_t n = recv(fd, datagram.data(), datagram.size(), MSG_DONTWAIT);
          for (size_t at = 0; n > 0 && at + 4 <= static_cast<size_t>(n);) {
            const uint8_t kind = datagram[at];
            if (kind == 2 || kind == 3) {
              at += 4 + 2 * (datagram[at + 2] | datagram[at + 3] << 8);
              continue;
            }
            if (kind >= 4) {
              at += 4;
              continue;
            }
            uint32_t length = 0;
            if (at + 8 <= static_cast<size_t>(n)) std::memcpy(&length, datagram.data() + at + 4, 4);
            if (at + 8 > static_cast<size_t>(n) || length > static_cast<size_t>(n) - at - 8) break;
            if (length >= 2 && datagram[at + 8] == 0 && datagram[at + 9] == type) {
              payload.assign(datagram.begin() + static_cast<ptrdiff_t>(at + 10),
                             datagram.begin() + static_cast<ptrdiff_t>(at + 8 + length));
            }
            at += 8 + length;
          }
          return false;
        },
        span);
    return payload;
  }
  /// Console `n` of the test, joining this one.
  std::unique_ptr<Peer> Join(const char* name, int n, const std::string& mode = "") {
    // It outlives the slowest test; the test ends it.
    return std::make_unique<Peer>(Directory() / name, TestAddress(n), TestAddress(2), 600, mode);
  }
};

TEST_F(PeerSession, ConsolesJoinInTurnUpToTheLimitAndTheNextHostTakesOver) {
  ASSERT_NO_FATAL_FAILURE(Host([](JexHostParams& params) { params.playerLimit = 3; }));
  EXPECT_EQ(gHosted, static_cast<int32_t>(JexState::Connected));
  uint32_t own = 256, host = 256;
  JexGetOwnClientIndex(&own, kJexPeerConnection);
  EXPECT_EQ(own, 0u);

  const auto first = Join("first", 3);
  ASSERT_TRUE(Pump([&] { return first->Says("joined 1"); }, 20s)) << first->Log();
  const auto second = Join("second", 4);
  ASSERT_TRUE(Pump([&] { return second->Says("joined 2"); }, 20s)) << second->Log();
  ASSERT_TRUE(Pump([] { return gJoined.size() >= 2; }, 5s));
  EXPECT_THAT(gJoined, testing::ElementsAre(1, 2));
  uint32_t count = 0;
  JexCountClients(&count, kJexPeerConnection);
  EXPECT_EQ(count, 3u);

  // Only the clients that the predicate names get a message; with nobody named nothing goes, and the empty set is
  // refused as a bad argument.
  const uint8_t byte = 1;
  EXPECT_EQ(JexSendToMatching(0, kJexPeerConnection, 2, 0, 1, &byte, [](int32_t, int32_t) { return 0; }),
            kJexBadArgument);
  EXPECT_EQ(JexSendToMatching(0, kJexPeerConnection, 2, 0, 1, &byte, nullptr), kJexBadArgument);

  const auto third = Join("third", 5);
  ASSERT_TRUE(Pump([&] { return third->Says("failed 4"); }, 20s)) << third->Log();

  // The socket traffic of the last second shows in the figures.
  Pump([] { return false; }, 1100ms);
  JexTrafficStats traffic;
  ASSERT_EQ(JexGetTrafficStats(&traffic), kJexOk);
  EXPECT_GT(traffic.sendsHighest, 0);
  EXPECT_GT(traffic.bytesReceivedHighest, traffic.receivesHighest);

  ASSERT_EQ(JexGetSessionHost(kJexPeerConnection, &host), kJexOk);
  EXPECT_EQ(host, 0u);
  ASSERT_EQ(JexDisconnect(kJexPeerConnection), kJexOk);
  EXPECT_TRUE(Pump([&] { return first->Says("host 1") && second->Says("host 1"); }, 10s))
      << first->Log() << second->Log();
}

struct PingAnswer {
  int32_t error;
  std::string address;
  uint32_t roundTrip;
  int32_t client;
};
std::vector<PingAnswer> gPings;
std::vector<int32_t> gLeft;

TEST_F(PeerSession, PingsReachMembersAndASilentNeighbourIsRemovedAfterThirtySeconds) {
  gPings.clear();
  gLeft.clear();
  ASSERT_NO_FATAL_FAILURE(Host([](JexHostParams& params) {
    params.onClientLeft = [](int32_t, int32_t client, int32_t) { gLeft.push_back(client); };
  }));
  auto member = Join("member", 3);
  ASSERT_TRUE(Pump([&] { return member->Says("joined 1"); }, 20s)) << member->Log();
  ASSERT_TRUE(Pump([] { return !gJoined.empty(); }, 5s));

  const JexPingCallback answered = [](int32_t error, const char* address, uint32_t roundTrip, uint32_t, int32_t,
                                      int32_t client) {
    gPings.push_back({error, address, roundTrip, client});
  };
  EXPECT_EQ(JexPing(kJexPeerConnection, -1, answered), kJexOutOfRange);
  EXPECT_EQ(JexPing(kJexPeerConnection, 1, nullptr), kJexBadArgument);
  ASSERT_EQ(JexPing(kJexPeerConnection, 1, answered), kJexOk);
  ASSERT_TRUE(Pump([] { return !gPings.empty(); }, 5s));
  EXPECT_EQ(gPings[0].error, kJexOk);
  EXPECT_EQ(gPings[0].address, TestAddress(3));
  EXPECT_LT(gPings[0].roundTrip, 5000u);

  // The member vanishes without a word: a ping to it expires, and the host gives it up.
  member.reset();
  gPings.clear();
  const host::Time gone = host::Now();
  ASSERT_EQ(JexPing(kJexPeerConnection, 1, answered), kJexOk);
  ASSERT_TRUE(Pump([] { return !gPings.empty() && !gLeft.empty(); }, 40s));
  EXPECT_GE(host::Now() - gone, 30s);
  EXPECT_EQ(gPings[0].error, kJexTimedOut);
  EXPECT_EQ(gPings[0].roundTrip, 0u);
  EXPECT_THAT(gLeft, testing::ElementsAre(1));
  uint32_t count = 0;
  JexCountClients(&count, kJexPeerConnection);
  EXPECT_EQ(count, 1u);
}

std::vector<std::pair<int32_t, int32_t>> gCreated;

TEST_F(PeerSession, ALateMemberReceivesEveryObjectAndOnlyChangesAboveTheThreshold) {
  ASSERT_NO_FATAL_FAILURE(Host());
  const uint32_t type = test::RegisterThing();
  gCreated.clear();
  ASSERT_EQ(JexSetObjectTypeCallbacks(
                type, [](int32_t owner, int32_t handle) { gCreated.emplace_back(owner, handle); }, nullptr, nullptr),
            kJexOk);
  ASSERT_EQ(JexJoinObjectSpace(kJexPeerConnection, "host", 16, 4, JexSpaceMode::Master, nullptr, nullptr, nullptr),
            kJexOk);
  uint32_t alpha = 0, beta = 0;
  const test::Thing one{1.0f, 7}, two{2.0f, 8};
  ASSERT_EQ(JexCreateObject(&alpha, kJexCreateUnheld, JexLifetime::WithOwner, 0, 0, 0, 0, &one, "alpha", type), kJexOk);
  ASSERT_EQ(JexCreateObject(&beta, kJexCreateUnheld, JexLifetime::WithOwner, 0, 0, 0, 0, &two, "beta", type), kJexOk);
  Pump([] { return false; }, 200ms);

  const auto late = Join("late", 3, "objects");
  ASSERT_TRUE(Pump([&] { return late->Says("created 0 alpha 1.00") && late->Says("created 1 beta 2.00"); }, 20s))
      << late->Log();
  // The member's request made an object in the host's range, which it then got a copy of.
  ASSERT_TRUE(Pump([&] { return late->Says("created 2 gamma 3.00"); }, 5s)) << late->Log();
  EXPECT_EQ(JexFindObject("gamma", kJexPeerConnection, 0), 2);
  // Only the object made at the member's request is news to this console.
  EXPECT_THAT(gCreated, testing::ElementsAre(std::pair(0, 2)));
  auto* value = reinterpret_cast<float*>(JexObjectData(alpha));
  *value = 1.25f;
  Pump([] { return false; }, 1s);
  // Full copies may come again while the member enters; a field update of this change must not.
  EXPECT_THAT(late->Log(), testing::Not(testing::HasSubstr("changed 0 0 ")));
  *value = 1.75f;
  EXPECT_TRUE(Pump([&] { return late->Says("changed 0 0 1.75"); }, 5s)) << late->Log();

  // A stream to everyone carries its bytes at its rate, and then its closing notice.
  uint32_t streamType = 0, stream = 0;
  ASSERT_EQ(JexRegisterStreamType(&streamType, nullptr, nullptr, false), kJexOk);
  ASSERT_EQ(JexOpenStream(&stream, 256, 90000, streamType, false, -1, true, 64), kJexOk);
  const std::string text = "bytes of a stream";
  ASSERT_EQ(JexWriteStream(stream, text.data(), static_cast<uint32_t>(text.size())), kJexOk);
  ASSERT_EQ(JexCloseStream(stream), kJexOk);
  EXPECT_EQ(JexWriteStream(stream, text.data(), 1), kJexNoStream);
  EXPECT_TRUE(Pump([&] { return late->Says("closed " + std::to_string(stream)); }, 5s)) << late->Log();
  EXPECT_TRUE(late->Says("stream " + std::to_string(stream) + " " + text)) << late->Log();
}

TEST_F(PeerSession, ObjectsNeedAFreeHandleOfTheOwnRange) {
  ASSERT_NO_FATAL_FAILURE(Host());
  const uint32_t type = test::RegisterThing();
  uint32_t handle = 0;
  const test::Thing thing;
  EXPECT_EQ(JexCreateObject(&handle, kJexCreateUnheld, JexLifetime::WithOwner, 0, 0, 0, 0, &thing, "early", type),
            kJexBadConnection);
  ASSERT_EQ(JexJoinObjectSpace(kJexPeerConnection, "host", 1, 0, JexSpaceMode::Master, nullptr, nullptr, nullptr),
            kJexOk);
  EXPECT_EQ(JexCreateObject(&handle, kJexCreateUnheld, JexLifetime::WithOwner, 0, 0, 0, 0, &thing, "first", type),
            kJexOk);
  EXPECT_EQ(JexCreateObject(&handle, kJexCreateUnheld, JexLifetime::WithOwner, 0, 0, 0, 0, &thing, "second", type),
            kJexNoHandle);
  EXPECT_EQ(JexFindObject("first", kJexPeerConnection, 0), 0);
  EXPECT_EQ(JexDeleteObject(0), kJexOk);
  EXPECT_EQ(JexFindObject("first", kJexPeerConnection, 0), -1);
  EXPECT_EQ(JexCreateObject(&handle, kJexCreateUnheld, JexLifetime::WithOwner, 0, 0, 0, 0, &thing, "second", type),
            kJexOk);
}

TEST_F(PeerSession, AnAddedPeerIsFirstProbedOnePeriodAfterItWasAdded) {
  ASSERT_NO_FATAL_FAILURE(Host());
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  const sockaddr_in at = PortOf(3);
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at), 0);
  JexPeerParams peer;
  ASSERT_EQ(JexInitPeerParams(&peer), kJexOk);
  for (int which = 0; which < 2; ++which) {
    peer.entries[which].AddressType =
        static_cast<int32_t>(which == 0 ? JexAddressKind::Public : JexAddressKind::Private);
    std::strncpy(peer.entries[which].Address, TestAddress(3).c_str(), 15);
    peer.entries[which].Port = kJexDefaultPort;
  }
  JexResult result;
  ASSERT_EQ(JexAddPeer(&peer, &result), kJexOk);
  EXPECT_TRUE(Received(fd, 23, 250ms).empty());
  // Then it comes, with this console's private and public address and port.
  EXPECT_EQ(Received(fd, 23, 400ms).size(), 12u);
  close(fd);
}

TEST_F(PeerSession, ASearchOfTheNetworkFindsTheHostAtItsPrivateOrAdvertisedAddress) {
  ASSERT_NO_FATAL_FAILURE(Host());
  const auto searcher = Join("searcher", 3, "search");
  const std::string found = "found " + TestAddress(2) + " " + std::to_string(kJexDefaultPort);
  ASSERT_TRUE(Pump([&] { return searcher->Says(found); }, 20s)) << searcher->Log();
  // A host answers with the address it advertises, at its own port still.
  ASSERT_EQ(JexSetAdvertisedAddress("10.20.30.40", 4000), kJexOk);
  EXPECT_TRUE(Pump([&] { return searcher->Says("found 10.20.30.40 " + std::to_string(kJexDefaultPort)); }, 20s))
      << searcher->Log();
  // Only one console of the network answered: the searcher did not find itself.
  EXPECT_THAT(searcher->Log(), testing::Not(testing::HasSubstr(TestAddress(3))));
}

/// Random runs of messages, most of them looking like system messages of the lobby's class or beyond the classes;
/// half go as bare bytes, half inside a plain packet of the datagram layer, so that they reach the message dispatch.
void SendDamaged(int fd, const sockaddr_in& to, std::mt19937& random, const std::function<void()>& pump) {
  for (int i = 0; i < 400; ++i) {
    std::vector<uint8_t> run(2 + random() % 500);
    for (uint8_t& byte : run) byte = static_cast<uint8_t>(random());
    run[0] = static_cast<uint8_t>(random() % 8);
    run[1] = static_cast<uint8_t>(random() % 30);
    std::vector<uint8_t> datagram = run;
    if (i % 2 == 0) {
      datagram.assign(8, 0);
      const auto length = static_cast<uint32_t>(run.size());
      std::memcpy(datagram.data() + 4, &length, 4);
      datagram.insert(datagram.end(), run.begin(), run.end());
    }
    sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    if (i % 20 == 0) pump();
  }
}

TEST_F(PeerSession, DamagedDatagramsFromStrangersAndMembersNeitherBreakNorJoinTheSession) {
  ASSERT_NO_FATAL_FAILURE(Host());
  const sockaddr_in host = PortOf(2);
  std::mt19937 random(9);
  int errors = 0;
  const auto pump = [&](host::Time span) {
    PumpUntil([] {}, [&] { return (errors += JexUpdate() != 0 ? 1 : 0) < 0; }, span);
  };
  const int fd = socket(AF_INET, SOCK_DGRAM, 0);
  SendDamaged(fd, host, random, [&] { pump(5ms); });
  close(fd);
  pump(300ms);
  EXPECT_EQ(errors, 0);
  uint32_t state = 0, count = 0;
  JexGetConnectionState(&state, kJexPeerConnection);
  JexCountClients(&count, kJexPeerConnection);
  EXPECT_EQ(state, static_cast<uint32_t>(JexState::Connected));
  EXPECT_EQ(count, 1u);
  EXPECT_TRUE(gJoined.empty());

  // A member ends without a word, and its address and port send the same damage: what it may say is obeyed, and
  // nothing breaks.
  auto member = Join("member", 3);
  ASSERT_TRUE(Pump([&] { return member->Says("joined 1"); }, 20s)) << member->Log();
  member.reset();
  const int as = socket(AF_INET, SOCK_DGRAM, 0);
  const sockaddr_in from = PortOf(3);
  ASSERT_EQ(bind(as, reinterpret_cast<const sockaddr*>(&from), sizeof from), 0);
  SendDamaged(as, host, random, [&] { pump(5ms); });
  close(as);
  pump(300ms);
  EXPECT_EQ(errors, 0);
  JexGetConnectionState(&state, kJexPeerConnection);
  EXPECT_EQ(state, static_cast<uint32_t>(JexState::Connected));
}

TEST_F(PeerSession, AJoinRequestTakesTheFirstFreeSlotAndIsAnsweredWithTheWholeNotice) {
  ASSERT_NO_FATAL_FAILURE(Host([](JexHostParams& params) { params.playerLimit = 2; }));
  const sockaddr_in host = PortOf(2), given = PortOf(3);
  // The request rides in a plain packet of the datagram layer from a port of its own; the notice goes to the
  // address that the request gives, on the session's port.
  const int asker = socket(AF_INET, SOCK_DGRAM, 0);
  const int joiner = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_EQ(bind(joiner, reinterpret_cast<const sockaddr*>(&given), sizeof given), 0);
  std::vector<uint8_t> request = {0, 0, 0, 0, 70, 0, 0, 0, 0, 8};
  const auto* address = reinterpret_cast<const uint8_t*>(&given.sin_addr);
  request.insert(request.end(), address, address + 4);
  for (int i = 0; i < 64; ++i) request.push_back(static_cast<uint8_t>(i + 5));
  sendto(asker, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&host), sizeof host);
  std::vector<uint8_t> notice;
  ASSERT_TRUE(Pump(
      [&] {
        std::vector<uint8_t> datagram(600);
        const ssize_t n = recv(joiner, datagram.data(), datagram.size(), MSG_DONTWAIT);
        if (n >= 8 + 2 + 72) notice.assign(datagram.begin() + 8, datagram.begin() + 8 + 2 + 72);
        return !notice.empty();
      },
      5s));
  EXPECT_EQ(notice[0], 0);
  EXPECT_EQ(notice[1], 16);
  EXPECT_EQ(notice[3], 1);
  EXPECT_TRUE(std::equal(request.begin() + 10, request.begin() + 14, notice.begin() + 4));
  EXPECT_TRUE(std::equal(request.begin() + 14, request.end(), notice.begin() + 10));
  EXPECT_THAT(gJoined, testing::ElementsAre(1));
  JexPeerDescription description;
  ASSERT_EQ(JexGetPeerDescription(&description, kJexPeerConnection, 1), kJexOk);
  EXPECT_EQ(description.privateAddress, given.sin_addr.s_addr);
  EXPECT_EQ(description.publicAddress, given.sin_addr.s_addr);
  EXPECT_EQ(description.privatePort, kJexDefaultPort);
  EXPECT_EQ(description.publicPort, kJexDefaultPort);

  // The session is full now: the next asker is refused, for that reason, where it would have been answered. The
  // joiner is a client of the host's by now, so the refusal may share a datagram with the polls for the notice.
  sendto(asker, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&host), sizeof host);
  EXPECT_THAT(Received(joiner, 24, 2s), testing::ElementsAre(4, 0, 0, 0));
  EXPECT_THAT(gJoined, testing::ElementsAre(1));
  close(asker);

  // The new client is no member of an object space yet: a set names only members, while a plain send reaches it.
  const auto appArrives = [&] {
    bool seen = false;
    Pump(
        [&] {
          std::vector<uint8_t> datagram(600);
          const ssize_t n = recv(joiner, datagram.data(), datagram.size(), MSG_DONTWAIT);
          seen = seen || (n >= 10 && datagram[0] == 0 && datagram[8] == 2);
          return false;
        },
        300ms);
    return seen;
  };
  JexClientSet set;
  set.bits[0] = 1 << 1;
  set.lowest = set.highest = 1;
  const uint8_t byte = 7;
  EXPECT_EQ(JexSendToSet(0, kJexPeerConnection, 2, 0, 1, &byte, &set), kJexOk);
  EXPECT_FALSE(appArrives());
  EXPECT_EQ(JexSendApp(0, kJexPeerConnection, 1, 0, 1, &byte), kJexOk);
  EXPECT_TRUE(appArrives());
  close(joiner);
}

TEST_F(PeerSession, AClientThatTakesBroadcastsIsToldTheMemberInformation) {
  ASSERT_NO_FATAL_FAILURE(Host());
  ASSERT_EQ(JexJoinObjectSpace(kJexPeerConnection, "host", 4, 2, JexSpaceMode::Master, nullptr, nullptr, nullptr),
            kJexOk);
  const int client = BareClient();
  Received(client, 15, 300ms);

  SendRun(client, {0, 21, 0});
  EXPECT_TRUE(Received(client, 15, 300ms).empty());
  SendRun(client, {0, 21, 1});
  const std::vector<uint8_t> info = Received(client, 15, 1s);
  ASSERT_GE(info.size(), 34u);
  EXPECT_EQ(info[0], 0);                   // the host's own index
  EXPECT_EQ(info[10] | info[11] << 8, 0);  // its handles start at 0
  EXPECT_EQ(info[12] | info[13] << 8, 4);  // four of them
  EXPECT_EQ(info[16] | info[17] << 8, 2);  // and two streams
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(info.data() + 22)), "host");
  close(client);
}

/// The member information of client 1 of a bare socket: no ranges, a name.
/// Client 1's member information; its range of handles is none unless given.
std::vector<uint8_t> BareMemberInfo(uint16_t firstHandle = 0x1000, uint16_t handleCount = 0, uint8_t client = 1) {
  std::vector<uint8_t> info = {0,
                               15,
                               client,
                               0,
                               0,
                               0,
                               0,
                               0,
                               0,
                               0,
                               0x00,
                               0x10,
                               static_cast<uint8_t>(firstHandle),
                               static_cast<uint8_t>(firstHandle >> 8),
                               static_cast<uint8_t>(handleCount),
                               static_cast<uint8_t>(handleCount >> 8),
                               0x00,
                               0x08,
                               0,
                               0,
                               0,
                               0,
                               0,
                               0};
  for (const char c : std::string("bare")) info.push_back(static_cast<uint8_t>(c));
  info.resize(2 + 36, 0);
  return info;
}

/// An object message for `handle` of client 1's, of `type`, carrying `data`, naming `holder` (65535 nobody).
std::vector<uint8_t> ObjectFromOne(uint32_t type, uint16_t handle, const char* name, std::vector<uint8_t> data,
                                   uint16_t holder = 0xFFFF) {
  std::vector<uint8_t> message = {0,
                                  4,
                                  1,
                                  static_cast<uint8_t>(type),
                                  0,
                                  0,
                                  0,
                                  0,
                                  static_cast<uint8_t>(holder),
                                  static_cast<uint8_t>(holder >> 8),
                                  static_cast<uint8_t>(handle),
                                  static_cast<uint8_t>(handle >> 8)};
  message.resize(12 + 16, 0);
  std::memcpy(message.data() + 12, name, std::strlen(name));
  message.insert(message.end(), data.begin(), data.end());
  return message;
}

TEST_F(PeerSession, AHandleInUseIsNeitherTakenByAnotherMemberNorRetyped) {
  ASSERT_NO_FATAL_FAILURE(Host());
  const uint32_t thing = test::RegisterThing();
  static uint8_t wide[64];
  ASSERT_EQ(JexMsgDescBegin(), kJexOk);
  ASSERT_EQ(JexMsgDescField(wide, wide, 1, sizeof wide), kJexOk);
  uint32_t big = 0;
  ASSERT_EQ(JexRegisterObjectType(&big, "wide", sizeof wide), kJexOk);
  ASSERT_EQ(JexJoinObjectSpace(kJexPeerConnection, "host", 4, 0, JexSpaceMode::Master, nullptr, nullptr, nullptr),
            kJexOk);
  uint32_t alpha = 0;
  const test::Thing one{1.0f, 7};
  ASSERT_EQ(JexCreateObject(&alpha, kJexCreateUnheld, JexLifetime::WithOwner, 0, 0, 0, 0, &one, "alpha", thing),
            kJexOk);
  const int member = BareClient();
  SendRun(member, BareMemberInfo());
  Pump([] { return false; }, 100ms);

  // The member's copies of the host's handle, of a larger type and of the same type, are refused; a free handle
  // is taken.
  SendRun(member, ObjectFromOne(big, static_cast<uint16_t>(alpha), "forged", std::vector<uint8_t>(64, 0xEE)));
  SendRun(member, ObjectFromOne(thing, static_cast<uint16_t>(alpha), "forged", std::vector<uint8_t>(8, 0)));
  SendRun(member, ObjectFromOne(thing, 100, "mine", std::vector<uint8_t>(8, 0)));
  Pump([] { return JexObjectData(100) != nullptr; }, 2s);
  close(member);
  EXPECT_EQ(JexFindObject("alpha", kJexPeerConnection, 0), static_cast<int32_t>(alpha));
  EXPECT_EQ(JexFindObject("forged", kJexPeerConnection, 1), -1);
  EXPECT_FLOAT_EQ(test::ThingValue(alpha), 1.0f);
  EXPECT_STREQ(JexObjectName(100), "mine");
}

TEST_F(PeerSession, TheMemberHoldingAnotherMembersObjectSendsItsCopies) {
  ASSERT_NO_FATAL_FAILURE(Host());
  const uint32_t thing = test::RegisterThing();
  ASSERT_EQ(JexJoinObjectSpace(kJexPeerConnection, "host", 4, 0, JexSpaceMode::Master, nullptr, nullptr, nullptr),
            kJexOk);
  const int owner = BareClient(3);
  const int holder = BareClient(4);
  SendRun(owner, BareMemberInfo(100, 4, 1));
  SendRun(holder, BareMemberInfo(0x1000, 0, 2));
  Pump([] { return false; }, 100ms);
  const auto data = [](float value) {
    std::vector<uint8_t> bytes(sizeof(test::Thing), 0);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
  };
  SendRun(owner, ObjectFromOne(thing, 100, "lent", data(1.0f)));
  ASSERT_TRUE(Pump([] { return JexObjectData(100) != nullptr; }, 2s));

  // Before member 2 holds it, its copy changes nothing; once the owner has handed it over, the holder's copy is
  // taken, and so is its copy of an object of the owner's that this console has not seen yet.
  SendRun(holder, ObjectFromOne(thing, 100, "lent", data(2.0f), 2));
  Pump([] { return false; }, 200ms);
  EXPECT_FLOAT_EQ(test::ThingValue(100), 1.0f);
  SendRun(owner, {0, 12, 2, 0, 100, 0});
  Pump([] { return false; }, 100ms);
  SendRun(holder, ObjectFromOne(thing, 100, "lent", data(3.0f), 2));
  SendRun(holder, ObjectFromOne(thing, 101, "late", data(4.0f), 2));
  Pump([] { return test::ThingValue(100) == 3.0f && JexObjectData(101) != nullptr; }, 2s);
  close(owner);
  close(holder);
  EXPECT_FLOAT_EQ(test::ThingValue(100), 3.0f);
  EXPECT_FLOAT_EQ(test::ThingValue(101), 4.0f);
  EXPECT_STREQ(JexObjectName(101), "late");
}

TEST_F(PeerSession, AnObjectIsFoundByNameInItsClientsRangeOfHandles) {
  ASSERT_NO_FATAL_FAILURE(Host());
  const uint32_t thing = test::RegisterThing();
  ASSERT_EQ(JexJoinObjectSpace(kJexPeerConnection, "host", 4, 0, JexSpaceMode::Master, nullptr, nullptr, nullptr),
            kJexOk);
  const int member = BareClient();
  SendRun(member, BareMemberInfo(8, 4));
  Pump([] { return false; }, 100ms);
  SendRun(member, ObjectFromOne(thing, 9, "inside", std::vector<uint8_t>(8, 0)));
  SendRun(member, ObjectFromOne(thing, 100, "outside", std::vector<uint8_t>(8, 0)));
  ASSERT_TRUE(Pump([] { return JexObjectData(9) && JexObjectData(100); }, 2s));
  close(member);
  EXPECT_EQ(JexFindObject("inside", kJexPeerConnection, 1), 9);
  // Kept, since the handle was free, but not in the range where the client's names are looked for.
  EXPECT_EQ(JexFindObject("outside", kJexPeerConnection, 1), -1);
  EXPECT_EQ(JexFindObject("inside", kJexPeerConnection, 0), -1);
}

struct Outer {
  int32_t id = 0;
  test::Thing inner;
};

TEST_F(PeerSession, AFieldHoldingAnObjectStandsForThatObjectsFields) {
  ASSERT_NO_FATAL_FAILURE(Host());
  const uint32_t thing = test::RegisterThing();
  static Outer shape;
  const auto describe = [&](JexElementKind innerKind) {
    JexMsgDescBegin();
    JexMsgDescField(&shape, &shape.id, 4, 1);
    JexMsgDescField(&shape, &shape.inner, sizeof shape.inner, 1);
    JexMsgDescFieldAttributes({.kind = innerKind});
  };
  uint32_t outer = 0;
  describe(JexNestedKind(thing + 1));  // no such type yet
  EXPECT_EQ(JexRegisterObjectType(&outer, "outer", sizeof(Outer)), kJexBadArgument);
  // Thirty-two fields, three times over, are more than a type holds.
  static int32_t many[32];
  JexMsgDescBegin();
  for (int32_t& field : many) JexMsgDescField(many, &field, 4, 1);
  uint32_t wide = 0;
  ASSERT_EQ(JexRegisterObjectType(&wide, "wide", sizeof many), kJexOk);
  static int32_t thrice[96];
  JexMsgDescBegin();
  for (int i = 0; i < 3; ++i) {
    JexMsgDescField(thrice, thrice + 32 * i, 4, 32);
    JexMsgDescFieldAttributes({.kind = JexNestedKind(wide)});
  }
  EXPECT_EQ(JexRegisterObjectType(&outer, "thrice", sizeof thrice), kJexBadArgument);
  describe(JexNestedKind(thing));
  ASSERT_EQ(JexRegisterObjectType(&outer, "outer", sizeof(Outer)), kJexOk);

  ASSERT_EQ(JexJoinObjectSpace(kJexPeerConnection, "host", 4, 0, JexSpaceMode::Master, nullptr, nullptr, nullptr),
            kJexOk);
  const Outer start{5, {1.0f, 7}};
  uint32_t handle = 0;
  ASSERT_EQ(JexCreateObject(&handle, kJexCreateUnheld, JexLifetime::WithOwner, 0, 0, 0, 0, &start, "outer", outer),
            kJexOk);
  const int member = BareClient();
  SendRun(member, BareMemberInfo());
  // The full copy carries the id and then the thing's two fields.
  const std::vector<uint8_t> copy = Received(member, 4, 1s);
  ASSERT_EQ(copy.size(), 26u + 12u);
  EXPECT_EQ(copy[26], 5);
  float value = 0;
  std::memcpy(&value, copy.data() + 30, 4);
  EXPECT_FLOAT_EQ(value, 1.0f);
  EXPECT_EQ(copy[34], 7);

  // The thing's float is field 1 of the outer type, compared with the thing's threshold of 0.5.
  auto* data = reinterpret_cast<Outer*>(JexObjectData(handle));
  data->inner.value = 1.25f;
  EXPECT_TRUE(Received(member, 3, 500ms).empty());
  data->inner.value = 1.75f;
  const std::vector<uint8_t> update = Received(member, 3, 1s);
  close(member);
  ASSERT_EQ(update.size(), 4u + 4u);
  EXPECT_EQ(update[0], outer);
  EXPECT_EQ(update[1], 1);
  std::memcpy(&value, update.data() + 4, 4);
  EXPECT_FLOAT_EQ(value, 1.75f);
}

struct JoinOutcome {
  int32_t state = -2, reason = 0, result = 0;
};
JoinOutcome gJoin;

/// The four address bytes of console `n`, in text order.
std::vector<uint8_t> AddressBytes(const sockaddr_in& where) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&where.sin_addr);
  return {bytes, bytes + 4};
}

TEST_F(PeerSession, AJoinFailsWhenTheHostLeavesBeforeTheJoinerIsAMember) {
  gJoin = {};
  // This test plays the host from a bare socket, speaking plain packets of the datagram layer.
  const sockaddr_in hostAt = PortOf(3), joinerAt = PortOf(2);
  const int host = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_EQ(bind(host, reinterpret_cast<const sockaddr*>(&hostAt), sizeof hostAt), 0);
  const auto send = [&](uint8_t type, std::vector<uint8_t> body) {
    std::vector<uint8_t> datagram(8, 0);
    const auto length = static_cast<uint32_t>(body.size() + 2);
    std::memcpy(datagram.data() + 4, &length, 4);
    datagram.push_back(0);
    datagram.push_back(type);
    datagram.insert(datagram.end(), body.begin(), body.end());
    sendto(host, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&joinerAt), sizeof joinerAt);
    Pump([] { return false; }, 50ms);
  };
  const auto description = [](const sockaddr_in& of, uint8_t client) {
    std::vector<uint8_t> record = AddressBytes(of);
    const std::vector<uint8_t> bytes = AddressBytes(of);
    record.insert(record.end(), bytes.begin(), bytes.end());
    for (int port = 0; port < 2; ++port) {
      record.push_back(kJexDefaultPort & 0xFF);
      record.push_back(kJexDefaultPort >> 8);
    }
    record.insert(record.end(), {0, client, 0, 8});
    return record;
  };
  constexpr uint8_t kClientJoined = 16, kLeave = 17, kPeerDescription = 22;

  int32_t connection = -1;
  ASSERT_EQ(JexOpenPeerSession(
                &connection, false, TestAddress(3).c_str(),
                [](int32_t, int32_t state, int32_t reason, int32_t result) {
                  gJoin = {state, reason, result};
                },
                nullptr, nullptr),
            kJexOk);
  // The joiner learns of a member that never answers and then its own index, so it is not a member yet; then the
  // host says who it is and leaves.
  send(kPeerDescription, description(PortOf(4), 2));
  send(kPeerDescription, description(joinerAt, 1));
  std::vector<uint8_t> hello = {0, 0};
  const std::vector<uint8_t> address = AddressBytes(hostAt);
  hello.insert(hello.end(), address.begin(), address.end());
  hello.resize(72);
  send(kClientJoined, hello);
  uint32_t own = 256;
  JexGetOwnClientIndex(&own, kJexPeerConnection);
  EXPECT_EQ(own, 1u);
  send(kLeave, {0, 0});
  close(host);
  ASSERT_TRUE(Pump([] { return gJoin.state != -2; }, 5s));
  EXPECT_EQ(gJoin.state, static_cast<int32_t>(JexState::Failed));
  EXPECT_EQ(gJoin.reason, 1);
  EXPECT_EQ(gJoin.result, kJexConnectFailed);
  uint32_t state = 1;
  JexGetConnectionState(&state, kJexPeerConnection);
  EXPECT_EQ(state, static_cast<uint32_t>(JexState::Idle));
}

TEST_F(PeerSession, ADescriptionNamingAnotherSessionHostMovesTheHostRecordThere) {
  // This test plays the host from a bare socket, speaking plain packets of the datagram layer.
  const sockaddr_in hostAt = PortOf(3), joinerAt = PortOf(2);
  const int host = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_EQ(bind(host, reinterpret_cast<const sockaddr*>(&hostAt), sizeof hostAt), 0);
  const auto description = [](const sockaddr_in& of, uint8_t client, uint8_t sessionHost) {
    std::vector<uint8_t> run = {0, 22};
    for (int copy = 0; copy < 2; ++copy) {
      const std::vector<uint8_t> address = AddressBytes(of);
      run.insert(run.end(), address.begin(), address.end());
    }
    run.insert(run.end(), {kJexDefaultPort & 0xFF, kJexDefaultPort >> 8, kJexDefaultPort & 0xFF, kJexDefaultPort >> 8});
    run.insert(run.end(), {0, client, sessionHost, 8});
    return run;
  };
  int32_t connection = -1;
  ASSERT_EQ(
      JexOpenPeerSession(
          &connection, false, TestAddress(3).c_str(), [](int32_t, int32_t, int32_t, int32_t) {}, nullptr, nullptr),
      kJexOk);
  // The host, which the joiner keeps at index 0, describes member 2 and names itself session host at index 5.
  const std::vector<uint8_t> run = description(PortOf(4), 2, 5);
  std::vector<uint8_t> datagram(8, 0);
  const auto length = static_cast<uint32_t>(run.size());
  std::memcpy(datagram.data() + 4, &length, 4);
  datagram.insert(datagram.end(), run.begin(), run.end());
  sendto(host, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&joinerAt), sizeof joinerAt);
  JexPeerDescription moved;
  ASSERT_TRUE(Pump(
      [&] {
        return JexGetPeerDescription(&moved, kJexPeerConnection, 5) == kJexOk && moved.publicPort == kJexDefaultPort;
      },
      5s));
  EXPECT_EQ(moved.publicAddress, hostAt.sin_addr.s_addr);
  EXPECT_EQ(moved.sessionHost, 5);
  uint32_t state = 9;
  ASSERT_EQ(JexGetClientState(kJexPeerConnection, 0, &state), kJexOk);
  EXPECT_EQ(state, static_cast<uint32_t>(JexClientState::Free)) << "the host's old slot";
  ASSERT_EQ(JexGetClientState(kJexPeerConnection, 2, &state), kJexOk);
  EXPECT_EQ(state, static_cast<uint32_t>(JexClientState::Probing)) << "the described member";
  JexDisconnect(kJexPeerConnection);
  close(host);
}

/// The senders of application messages, as the dispatch credits them.
std::vector<int32_t> gAppSenders;
int32_t NoteAppSender(int32_t, int32_t, int32_t sender, const uint8_t*) {
  gAppSenders.push_back(sender);
  return 4;
}

/// A client-joined notice of `client`, at the address of `where`.
std::vector<uint8_t> JoinedNotice(uint8_t client, const sockaddr_in& where) {
  std::vector<uint8_t> notice = {0, 16, 0, client};
  const std::vector<uint8_t> address = AddressBytes(where);
  notice.insert(notice.end(), address.begin(), address.end());
  notice.resize(2 + 72, 0);
  return notice;
}

TEST_F(PeerSession, AConsoleThatSaysItJoinedIsCreditedWithWhatFollowsItsNotice) {
  gAppSenders.clear();
  static uint8_t shape[4];
  uint32_t type = 0;
  ASSERT_EQ(JexMsgDescBegin(), kJexOk);
  ASSERT_EQ(JexMsgDescField(shape, shape, 1, sizeof shape), kJexOk);
  ASSERT_EQ(JexMsgDescRegister(&type, static_cast<int32_t>(JexClass::App), NoteAppSender), kJexOk);
  ASSERT_NO_FATAL_FAILURE(Host());
  const auto bound = [](const sockaddr_in& at) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&at), sizeof at), 0);
    return fd;
  };
  // A stranger cannot speak for another console: its notice names console 3's address.
  const int stranger = bound(PortOf(4));
  std::vector<uint8_t> run = JoinedNotice(5, PortOf(3));
  run.insert(run.end(), {2, static_cast<uint8_t>(type), 1, 2, 3, 4});
  SendRun(stranger, run);
  Pump([] { return false; }, 300ms);
  EXPECT_TRUE(gJoined.empty());
  EXPECT_TRUE(gAppSenders.empty()) << "a stranger's data is not taken";
  // Console 3 says so itself, and the message behind its notice is its own.
  const int joiner = bound(PortOf(3));
  SendRun(joiner, run);
  ASSERT_TRUE(Pump([] { return !gAppSenders.empty(); }, 5s));
  EXPECT_THAT(gJoined, testing::ElementsAre(5));
  EXPECT_THAT(gAppSenders, testing::ElementsAre(5));
  close(stranger);
  close(joiner);
}

TEST_F(PeerSession, AMemberTakesTheHostsWordForWhoJoined) {
  // This test plays the host from a bare socket, speaking plain packets of the datagram layer.
  const sockaddr_in hostAt = PortOf(3), joinerAt = PortOf(2);
  const int host = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_EQ(bind(host, reinterpret_cast<const sockaddr*>(&hostAt), sizeof hostAt), 0);
  const auto send = [&](std::vector<uint8_t> run) {
    std::vector<uint8_t> datagram(8, 0);
    const auto length = static_cast<uint32_t>(run.size());
    std::memcpy(datagram.data() + 4, &length, 4);
    datagram.insert(datagram.end(), run.begin(), run.end());
    sendto(host, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&joinerAt), sizeof joinerAt);
    Pump([] { return false; }, 50ms);
  };
  int32_t connection = -1;
  ASSERT_EQ(JexOpenPeerSession(
                &connection, false, TestAddress(3).c_str(), [](int32_t, int32_t, int32_t, int32_t) {}, Joined, nullptr),
            kJexOk);
  // The host tells the joiner its index, and then who else joined: another console, in the host's words.
  std::vector<uint8_t> own = {0, 22};
  for (int copy = 0; copy < 2; ++copy) {
    const std::vector<uint8_t> address = AddressBytes(joinerAt);
    own.insert(own.end(), address.begin(), address.end());
  }
  own.insert(own.end(), {kJexDefaultPort & 0xFF, kJexDefaultPort >> 8, kJexDefaultPort & 0xFF, kJexDefaultPort >> 8});
  own.insert(own.end(), {0, 1, 0, 8});
  send(own);
  send(JoinedNotice(0, hostAt));
  send(JoinedNotice(4, PortOf(4)));
  ASSERT_TRUE(Pump([] { return std::ranges::find(gJoined, 4) != gJoined.end(); }, 5s));
  JexPeerDescription description;
  ASSERT_EQ(JexGetPeerDescription(&description, kJexPeerConnection, 4), kJexOk);
  EXPECT_EQ(description.privateAddress, PortOf(4).sin_addr.s_addr);
  EXPECT_EQ(description.privatePort, kJexDefaultPort);
  close(host);
}

/// Reassembled messages, by class.
int gReassembled[kJexClasses] = {};

template <int Class>
int32_t CountWhole(int32_t, int32_t, int32_t, const uint8_t*) {
  ++gReassembled[Class];
  return 48;
}

TEST_F(PeerSession, AMemberCannotSlipServerMessagesInThroughFragments) {
  std::fill(std::begin(gReassembled), std::end(gReassembled), 0);
  static uint8_t shape[48];
  uint32_t type = 0;
  for (const JexClass messageClass : {JexClass::Lobby, JexClass::App, JexClass::Tesk}) {
    ASSERT_EQ(JexMsgDescBegin(), kJexOk);
    ASSERT_EQ(JexMsgDescField(shape, shape, 1, sizeof shape), kJexOk);
    const JexHandler handler = messageClass == JexClass::Lobby ? CountWhole<1>
                               : messageClass == JexClass::App ? CountWhole<2>
                                                               : CountWhole<3>;
    ASSERT_EQ(JexMsgDescRegister(&type, static_cast<int32_t>(messageClass), handler), kJexOk);
    ASSERT_EQ(type, 0u);
  }
  ASSERT_NO_FATAL_FAILURE(Host());
  const int member = BareClient();
  ASSERT_FALSE(gJoined.empty());

  // Each message whole in one fragment: class, type, piece length, count 1, index 0, sequence, total, offset 0.
  uint8_t sequence = 0;
  for (const JexClass messageClass : {JexClass::Lobby, JexClass::Tesk, JexClass::App}) {
    std::vector<uint8_t> fragment(2 + 20 + sizeof shape, 0);
    fragment[1] = 2;
    fragment[2] = static_cast<uint8_t>(messageClass);
    fragment[4] = sizeof shape;
    fragment[6] = 1;
    fragment[10] = sequence++;
    fragment[14] = sizeof shape;
    SendRun(member, fragment);
  }
  ASSERT_TRUE(Pump([] { return gReassembled[2] > 0; }, 5s));
  close(member);
  EXPECT_EQ(gReassembled[2], 1);
  EXPECT_EQ(gReassembled[1], 0);
  EXPECT_EQ(gReassembled[3], 0);
}

}  // namespace
