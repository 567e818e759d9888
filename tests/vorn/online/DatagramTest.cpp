/*
 * Runs the RtMsg datagram layer over real UDP sockets on loopback addresses and checks what it
 * delivers, refuses and reports. Before each test the fixture starts the client and then the
 * datagram layer on kPort. Received payloads collect in gReceived, which tests read and clear
 * while Pump keeps calling RtMsgDgramUpdate. The far end is either a plain Socket, whose bytes a
 * test builds or inspects itself, or a LossyLink, whose thread returns the console's own datagrams
 * so that the console is sender and receiver at once.
 */
#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "host/kernel/Clock.h"
#include "host/kernel/Settings.h"
#include "tests/vorn/online/OnlineFixture.h"
#include "vorn/online/transport/RtMsg.h"
#include "vorn/online/transport/RtNet.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

constexpr uint16_t kPort = 10075;

// One entry for each call of Received, in order of arrival. It is a global because the callback's
// arguments have no place for a pointer of the test's own.
std::vector<Bytes> gReceived;

void Received(const char*, uint16_t, const uint8_t* data, uint32_t length) {
  gReceived.emplace_back(data, data + length);
}

/// A socket of the machine on 127.0.0.1, for the other end of a link.
class Socket {
 public:
  Socket() : mFd(socket(AF_INET, SOCK_DGRAM, 0)) {
    // Port 0 lets the system pick a free port; getsockname then reads back which one it was, in
    // network byte order.
    sockaddr_in where = Where("127.0.0.1", 0);
    bind(mFd, reinterpret_cast<sockaddr*>(&where), sizeof where);
    socklen_t length = sizeof where;
    getsockname(mFd, reinterpret_cast<sockaddr*>(&where), &length);
    mPort = ntohs(where.sin_port);
  }
  ~Socket() { close(mFd); }
  static sockaddr_in Where(const std::string& address, uint16_t port) {
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(port);
    inet_pton(AF_INET, address.c_str(), &where.sin_addr);
    return where;
  }
  void SendTo(const Bytes& data, const sockaddr_in& to) const {
    sendto(mFd, data.data(), data.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
  int Fd() const { return mFd; }
  uint16_t Port() const { return mPort; }

 private:
  int mFd;
  uint16_t mPort = 0;
};

/// Passes the console's datagrams back to it, losing some and holding others back behind later ones. A held datagram
/// waits for the next one that passes, or for a quiet spell far longer than the senders' gaps, so that a busy machine
/// reorders as much as an idle one.
class LossyLink {
 public:
  static constexpr int kQuietMs = 100;

  explicit LossyLink(const std::string& console) : mConsole(Socket::Where(console, kPort)) {
    // Started in the body rather than the initializer list, so the socket, the address and the
    // counters that Run uses already exist.
    mThread = std::thread([this] { Run(); });
  }
  ~LossyLink() {
    mStop = true;
    // Run sees mStop only at the top of its loop, so this can wait for a poll of up to kQuietMs.
    // The join must come before the members go, because Run uses mSocket until it returns;
    // datagrams still held are dropped.
    mThread.join();
  }
  uint16_t Port() const { return mSocket.Port(); }
  int Lost() const { return mLost; }
  int Swapped() const { return mSwapped; }

 private:
  void Run() {
    // The fixed seed repeats the same series of rolls in each run, but which datagram meets which
    // roll still depends on timing.
    std::mt19937 random(7);
    std::vector<Bytes> held;
    while (!mStop) {
      pollfd fd{mSocket.Fd(), POLLIN, 0};
      if (poll(&fd, 1, kQuietMs) <= 0) {
        // Nothing newer came to overtake the held datagrams, so they leave in their old order.
        // Without this the last ones of a test could stay here until the sender resent something.
        for (const Bytes& datagram : held) mSocket.SendTo(datagram, mConsole);
        held.clear();
        continue;
      }
      Bytes datagram(600);
      const ssize_t n = recv(mSocket.Fd(), datagram.data(), datagram.size(), 0);
      if (n <= 0) continue;
      datagram.resize(static_cast<size_t>(n));
      // Rolls 0 to 19 lose the datagram, 20 to 44 hold it back and 45 to 99 pass it on: 20, 25 and
      // 55 percent.
      const unsigned roll = random() % 100;
      if (roll < 20) {
        ++mLost;
      } else if (roll < 45) {
        held.push_back(datagram);
      } else {
        mSocket.SendTo(datagram, mConsole);
        // Counts the occasions, not the datagrams: three held ones released behind one that passes
        // add 1.
        if (!held.empty()) ++mSwapped;
        for (const Bytes& late : held) mSocket.SendTo(late, mConsole);
        held.clear();
      }
    }
  }

  Socket mSocket;
  sockaddr_in mConsole;
  std::atomic<bool> mStop{false};
  // Atomic because the test's thread reads the counts while Run may still be adding to them.
  std::atomic<int> mLost{0}, mSwapped{0};
  std::thread mThread;
};

class Datagrams : public test::OnlineTest {
 protected:
  void SetUp() override {
    OnlineTest::SetUp();
    gReceived.clear();
    ASSERT_EQ(RtMsgStartup(nullptr), kRtMsgOk);
    RtMsgDgramParams params;
    RtMsgDgramDefaults(&params);
    params.port = kPort;
    params.onReceive = Received;
    ASSERT_EQ(RtMsgDgramStart(&params), kRtMsgOk);
  }
  void TearDown() override { RtMsgShutdown(); }

  static std::string Own() { return host::GetSettings().address; }
  // Runs the datagram layer until done returns true or the limit is reached. Tests that only need
  // time to pass give a done that stays false and ignore the result.
  bool Pump(const std::function<bool()>& done, host::Time limit = 10s) {
    return PumpUntil([] { RtMsgDgramUpdate(true); }, done, limit);
  }
};

TEST_F(Datagrams, ReliableInOrderMessagesCrossALossyLinkOnceEachInOrder) {
  LossyLink link(Own());
  constexpr uint32_t kCount = 200;
  for (uint32_t i = 0; i < kCount; ++i) {
    // Messages are 4 to 43 bytes long and begin with their index; message 41, for example, has 4 +
    // 1 = 5 bytes. The reader below relies on the same formula.
    Bytes message(4 + i % 40, static_cast<uint8_t>(i));
    std::memcpy(message.data(), &i, 4);
    ASSERT_EQ(RtMsgDgramSend("127.0.0.1", link.Port(), 208, message.data(), static_cast<uint32_t>(message.size())),
              kRtMsgOk);
    RtMsgDgramUpdate(true);
    // The gap is far below kQuietMs, so a held datagram is normally released behind a later one
    // and not by the quiet spell.
    test::RunFor(3ms);
  }
  // Payloads that share a datagram arrive together; each message says by its index how long it is.
  Bytes stream;
  std::vector<uint32_t> order;
  size_t parsed = 0;
  ASSERT_TRUE(Pump(
      [&] {
        for (const Bytes& part : gReceived) stream.insert(stream.end(), part.begin(), part.end());
        gReceived.clear();
        // Needs only the four index bytes to go on. If the rest of a message has not arrived,
        // parsed lies beyond the end of the stream and the loop waits until later bytes catch up
        // with it.
        while (parsed + 4 <= stream.size()) {
          uint32_t index = 0;
          std::memcpy(&index, stream.data() + parsed, 4);
          order.push_back(index);
          parsed += 4 + index % 40;
        }
        return order.size() >= kCount;
      },
      30s))
      << order.size();
  // Gives late copies time to come back. The lambda left gReceived empty, so a payload found there
  // now would be a second delivery.
  test::RunFor(1s);
  RtMsgDgramUpdate(true);
  EXPECT_TRUE(gReceived.empty());
  ASSERT_EQ(order.size(), kCount);
  for (uint32_t i = 0; i < kCount; ++i) EXPECT_EQ(order[i], i);
  // Proves that the link really lost and reordered datagrams; a link that passed everything on
  // would satisfy the checks above without any resend.
  EXPECT_GT(link.Lost(), 10);
  EXPECT_GT(link.Swapped(), 5);
}

TEST_F(Datagrams, FullSizeReliablePayloadsAreResentAndDeliveredInOrder) {
  LossyLink link(Own());
  constexpr uint32_t kCount = 30;
  for (uint32_t i = 0; i < kCount; ++i) {
    Bytes message(512, static_cast<uint8_t>(i));
    std::memcpy(message.data(), &i, 4);
    ASSERT_EQ(RtMsgDgramSend("127.0.0.1", link.Port(), 208, message.data(), 512), kRtMsgOk);
    RtMsgDgramUpdate(true);
    test::RunFor(3ms);
  }
  std::vector<uint32_t> order;
  ASSERT_TRUE(Pump(
      [&] {
        for (const Bytes& part : gReceived) {
          // Unlike the short messages above, each of these must arrive as a payload of its own, so
          // the index can be read straight from its start.
          EXPECT_EQ(part.size(), 512u);
          uint32_t index = 0;
          std::memcpy(&index, part.data(), 4);
          order.push_back(index);
        }
        gReceived.clear();
        return order.size() >= kCount;
      },
      30s))
      << order.size();
  for (uint32_t i = 0; i < kCount; ++i) EXPECT_EQ(order[i], i);
  EXPECT_GT(link.Lost(), 0);
}

TEST_F(Datagrams, EveryDatagramOfMixedSizesArrives) {
  // Long ones among short ones leave old bytes where the socket's ring puts its next block.
  std::mt19937 random(5);
  size_t bytes = 0, got = 0;
  for (int i = 0; i < 200; ++i) {
    // About one in ten is 300 to 511 bytes long, the others 4 to 43.
    const uint32_t n = random() % 10 == 0 ? 300 + random() % 212 : 4 + random() % 40;
    const Bytes payload(n, static_cast<uint8_t>(i));
    uint16_t out = 0;
    // The console sends to its own address and port, so its one socket takes in what it sends.
    ASSERT_EQ(RtNetSend(0, kRtNetUrgent, Own().c_str(), kPort, payload.data(), n, &out), kRtNetOk);
    bytes += n;
    Pump([] { return false; }, 2ms);
  }
  ASSERT_TRUE(Pump(
      [&] {
        // Bytes are counted rather than payloads, because several may arrive as one. A lost
        // datagram leaves the total short until the limit, and a repeated one makes it too large
        // for the last check.
        for (const Bytes& datagram : gReceived) got += datagram.size();
        gReceived.clear();
        return got >= bytes;
      },
      10s));
  EXPECT_EQ(got, bytes);
}

/// A datagram of one sequenced packet: kind 1, flags, number, length, payload.
Bytes Sequenced(uint16_t number, uint8_t value) {
  // The number goes low byte first. Eight header bytes precede the single payload byte, the same
  // eight that turn 512 bytes into a datagram of 520 in a later test.
  Bytes packet = {1, 16, static_cast<uint8_t>(number), static_cast<uint8_t>(number >> 8), 1, 0, 0, 0, value};
  return packet;
}

TEST_F(Datagrams, SequencedPacketsDropTheOlderOnes) {
  Socket peer;
  const sockaddr_in console = Socket::Where(Own(), kPort);
  // Number 2 comes after 3 and must be dropped. The number is also the payload, so gReceived shows
  // which packets got through.
  for (const uint16_t number : {1, 3, 2}) {
    peer.SendTo(Sequenced(number, static_cast<uint8_t>(number)), console);
    Pump([] { return false; }, 30ms);
  }
  // Waits for a third payload that must not come, so normally the whole half second passes; the
  // size check below decides.
  Pump([] { return gReceived.size() >= 3; }, 500ms);
  ASSERT_EQ(gReceived.size(), 2u);
  EXPECT_EQ(gReceived[0], Bytes{1});
  EXPECT_EQ(gReceived[1], Bytes{3});
  // Numbers wrap from 65534 to 0, and the comparison follows the wrap: 0 counts as newer than
  // 65534.
  static_assert(RtNetSeqNext(65534) == 0 && RtNetSeqNext(7) == 8);
  static_assert(RtNetSeqNewer(0, 65534) && !RtNetSeqNewer(2, 3) && RtNetSeqNewer(3, 1));
}

TEST_F(Datagrams, CarriesPayloadsUpTo512BytesAndSharesDatagrams) {
  Socket peer;
  Bytes big(512, 9);
  EXPECT_EQ(RtMsgDgramSend("127.0.0.1", peer.Port(), 128, big.data(), 512), kRtMsgOk);
  EXPECT_EQ(RtMsgDgramSend("127.0.0.1", peer.Port(), 0, big.data(), 513), kRtMsgBadArgument);
  uint16_t sent = 7;
  EXPECT_EQ(RtNetSend(0, 0, "127.0.0.1", peer.Port(), big.data(), 513, &sent), kRtNetTooLong);
  // Two small plain packets within the flush delay share one datagram.
  const uint8_t small[3] = {1, 2, 3};
  EXPECT_EQ(RtMsgDgramSend("127.0.0.1", peer.Port(), 0, small, 3), kRtMsgOk);
  EXPECT_EQ(RtMsgDgramSend("127.0.0.1", peer.Port(), 0, small, 3), kRtMsgOk);
  std::vector<Bytes> datagrams;
  ASSERT_TRUE(Pump([&] {
    Bytes datagram(600);
    // A blocking recv would hold up the pump, which has to keep running the updates between two
    // looks at the socket.
    const ssize_t n = recv(peer.Fd(), datagram.data(), datagram.size(), MSG_DONTWAIT);
    if (n > 0) datagrams.emplace_back(datagram.begin(), datagram.begin() + n);
    return datagrams.size() >= 2;
  }));
  EXPECT_EQ(datagrams[0].size(), 520u);
  // Two packets of 8 header and 3 payload bytes each: 2 * 11 = 22.
  EXPECT_EQ(datagrams[1].size(), 22u);
}

TEST_F(Datagrams, StartAgainOnlyAsTheyRunAndQueriesCheckTheClientFirst) {
  RtMsgDgramParams params;
  RtMsgDgramDefaults(&params);
  params.port = kPort;
  params.onReceive = Received;
  EXPECT_EQ(RtMsgDgramStart(&params), kRtMsgOk);
  params.port = kPort + 1;
  // A repeated start succeeds only with matching parameters; the refused one leaves the running
  // side as it was.
  EXPECT_EQ(RtMsgDgramStart(&params), kRtMsgBadArgument);
  EXPECT_TRUE(RtMsgDgramRunning());

  char text[16] = {};
  EXPECT_EQ(RtMsgResolve(nullptr, text), kRtMsgBadArgument);
  EXPECT_EQ(RtMsgResolve("localhost", nullptr), kRtMsgBadArgument);
  EXPECT_EQ(RtMsgResolve("localhost", text), kRtMsgOk);
  EXPECT_STREQ(text, "127.0.0.1");
  // The datagram layer keeps running for its full half second on the way down, so that resends can still leave.
  const host::Time before = host::Now();
  RtMsgShutdown();
  EXPECT_GE(host::Now() - before, std::chrono::milliseconds(500));
  // Once the client is gone every query fails on its lock first, whatever it was given.
  EXPECT_EQ(RtMsgResolve(nullptr, text), kRtMsgLock);
  EXPECT_EQ(RtMsgLocalAddress(nullptr), kRtMsgLock);
}

// A console binds the datagram port at its own address, and another process that holds that address and port fails
// its start. Tests that run side by side therefore claim subnets of their own: a subnet held is passed over.
TEST_F(Datagrams, AnAddressAndPortHeldElsewhereFailTheStartAndTestsNeverShareASubnet) {
  // The fixture's own datagram layer holds the port, so it has to go first. Starting the client
  // again does not bind the port; only RtMsgDgramStart does.
  RtMsgShutdown();
  ASSERT_EQ(RtMsgStartup(nullptr), kRtMsgOk);
  const int held = socket(AF_INET, SOCK_DGRAM, 0);
  const sockaddr_in own = Socket::Where(Own(), kPort);
  ASSERT_EQ(bind(held, reinterpret_cast<const sockaddr*>(&own), sizeof own), 0);
  RtMsgDgramParams params;
  RtMsgDgramDefaults(&params);
  params.port = kPort;
  EXPECT_EQ(RtMsgDgramStart(&params), kRtMsgNetwork);
  close(held);
  // The failed start leaves the client usable: once the port is free the same call works, without
  // another RtMsgStartup.
  EXPECT_EQ(RtMsgDgramStart(&params), kRtMsgOk);

  // A second claim that starts at this test's subnet gets another one.
  unsigned network = 0, subnet = 0;
  ASSERT_EQ(std::sscanf(Own().c_str(), "127.%u.%u.2", &network, &subnet), 2);
  test::SubnetClaim other(static_cast<int>(subnet), network - 1);
  ASSERT_TRUE(other.Held());
  EXPECT_NE(other.Address(2), Own());
}

TEST_F(Datagrams, AStoppedSideRefusesWorkAndStartsCompareClampedSizes) {
  RtMsgShutdown();
  ASSERT_EQ(RtMsgStartup(nullptr), kRtMsgOk);
  const uint8_t byte = 1;
  EXPECT_EQ(RtMsgDgramUpdate(true), kRtMsgNotRunning);
  EXPECT_EQ(RtMsgDgramSend("127.0.0.1", kPort, 0, &byte, 1), kRtMsgNotRunning);
  EXPECT_EQ(RtMsgDgramDropPeer("127.0.0.1", kPort), kRtMsgNotRunning);
  EXPECT_EQ(RtMsgProbeStart("127.0.0.1", kPort, [](const char*, uint16_t, int32_t, int32_t) {}), kRtMsgNotRunning);
  EXPECT_EQ(RtMsgDgramSetFlushDelay(10), kRtMsgNetwork);
  // Filled with 7 so that the zeros checked below must have been written by the call, which
  // succeeds even while nothing runs.
  uint32_t usage[4] = {7, 7, 7, 7};
  EXPECT_EQ(RtMsgDgramUsage(&usage[0], &usage[1], &usage[2], &usage[3]), kRtMsgOk);
  EXPECT_THAT(usage, testing::Each(0u));

  // Queue sizes below 531 count as 531, also when a second start is compared with the running side.
  RtMsgDgramParams params;
  RtMsgDgramDefaults(&params);
  EXPECT_EQ(params.port, 2002);
  EXPECT_EQ(params.flushDelay, 30u);
  EXPECT_EQ(params.timeout, 45000u);
  params.port = kPort;
  params.sendSize = params.receiveSize = 100;
  ASSERT_EQ(RtMsgDgramStart(&params), kRtMsgOk);
  params.sendSize = params.receiveSize = 531;
  EXPECT_EQ(RtMsgDgramStart(&params), kRtMsgOk);
  // The first size above the minimum counts as itself, so it differs from the running side's 531.
  params.receiveSize = 532;
  EXPECT_EQ(RtMsgDgramStart(&params), kRtMsgBadArgument);

  // Each number is in range, but the text has 16 characters, one more than the longest dotted
  // address, and is refused.
  EXPECT_EQ(RtMsgDgramSend("127.000.000.0001", kPort, 0, &byte, 1), kRtMsgBadArgument);
  EXPECT_EQ(RtMsgDgramSend(nullptr, kPort, 0, &byte, 1), kRtMsgBadArgument);
  EXPECT_EQ(RtMsgDgramSend("127.0.0.1", kPort, 0, nullptr, 1), kRtMsgBadArgument);
  EXPECT_EQ(RtMsgDgramSend("127.0.0.1", kPort, 0, &byte, 0), kRtMsgBadArgument);
  RtCommStats stats;
  EXPECT_EQ(RtMsgGetStats(0, nullptr), kRtMsgBadArgument);
  EXPECT_EQ(RtMsgGetStats(0, &stats), kRtMsgOk);
  EXPECT_EQ(RtMsgGetStats(5, &stats), kRtMsgOk);
  EXPECT_EQ(RtMsgGetStats(6, &stats), kRtMsgNetwork);
}

TEST_F(Datagrams, TheEchoSideRunsOnceAndChecksItsArguments) {
  uint8_t sent = 7;
  EXPECT_EQ(RtMsgEchoSend(&sent, "127.0.0.1", 7), kRtMsgNotStarted);
  // Even a send that fails at once clears the flag it was given.
  EXPECT_EQ(sent, 0);
  EXPECT_EQ(RtMsgEchoReceive(), kRtMsgNotStarted);
  EXPECT_EQ(RtMsgEchoStop(), kRtMsgNotStarted);
  RtMsgEchoParams params;
  ASSERT_EQ(RtMsgEchoDefaults(&params), kRtMsgOk);
  EXPECT_EQ(RtMsgEchoStart(nullptr), kRtMsgBadArgument);
  ASSERT_EQ(RtMsgEchoStart(&params), kRtMsgOk);
  EXPECT_EQ(RtMsgEchoStart(&params), kRtMsgMalformed);
  EXPECT_EQ(RtMsgEchoSend(nullptr, "127.0.0.1", 7), kRtMsgBadArgument);
  EXPECT_EQ(RtMsgEchoSend(&sent, "127.000.000.0001", 7), kRtMsgBadArgument);
  EXPECT_EQ(RtMsgEchoReceive(), kRtMsgOk);
  EXPECT_EQ(RtMsgEchoStop(), kRtMsgOk);
  EXPECT_EQ(RtMsgEchoStop(), kRtMsgNotStarted);
}

TEST_F(Datagrams, DamagedDatagramsDoNoHarm) {
  Socket stranger;
  const sockaddr_in console = Socket::Where(Own(), kPort);
  std::mt19937 random(11);
  for (int i = 0; i < 300; ++i) {
    Bytes junk(1 + random() % 520);
    // One byte in six is drawn from 0 to 4. A first byte of 1, the kind of a sequenced packet,
    // thus comes up about once in 27 datagrams instead of once in 256.
    for (uint8_t& byte : junk) byte = static_cast<uint8_t>(random() % 6 == 0 ? random() % 5 : random());
    stranger.SendTo(junk, console);
    // Updating only after every tenth datagram lets several wait at the socket together.
    if (i % 10 == 0) {
      EXPECT_EQ(RtMsgDgramUpdate(true), kRtMsgOk);
    }
  }
  Pump([] { return false; }, 200ms);
  // Only the result is checked, not gReceived, since random bytes may happen to form a valid
  // packet.
  EXPECT_EQ(RtMsgDgramUpdate(true), kRtMsgOk);
}

}  // namespace
