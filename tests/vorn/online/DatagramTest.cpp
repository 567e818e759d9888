#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <vector>

#include "host/kernel/Settings.h"
#include "tests/vorn/online/OnlineFixture.h"
#include "vorn/online/transport/RtMsg.h"
#include "vorn/online/transport/RtNet.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

constexpr uint16_t kPort = 10075;

std::vector<Bytes> gReceived;

void Received(const char*, uint16_t, const uint8_t* data, uint32_t length) {
  gReceived.emplace_back(data, data + length);
}

/// A socket of the machine on 127.0.0.1, for the other end of a link.
class Socket {
 public:
  Socket() : mFd(socket(AF_INET, SOCK_DGRAM, 0)) {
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
  bool Pump(const std::function<bool()>& done, host::Time limit = 10s) {
    return PumpUntil([] { RtMsgDgramUpdate(true); }, done, limit);
  }
};

/// A datagram of one sequenced packet: kind 1, flags, number, length, payload.
Bytes Sequenced(uint16_t number, uint8_t value) {
  Bytes packet = {1, 16, static_cast<uint8_t>(number), static_cast<uint8_t>(number >> 8), 1, 0, 0, 0, value};
  return packet;
}

TEST_F(Datagrams, SequencedPacketsDropTheOlderOnes) {
  Socket peer;
  const sockaddr_in console = Socket::Where(Own(), kPort);
  for (const uint16_t number : {1, 3, 2}) {
    peer.SendTo(Sequenced(number, static_cast<uint8_t>(number)), console);
    Pump([] { return false; }, 30ms);
  }
  Pump([] { return gReceived.size() >= 3; }, 500ms);
  ASSERT_EQ(gReceived.size(), 2u);
  EXPECT_EQ(gReceived[0], Bytes{1});
  EXPECT_EQ(gReceived[1], Bytes{3});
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
    const ssize_t n = recv(peer.Fd(), datagram.data(), datagram.size(), MSG_DONTWAIT);
    if (n > 0) datagrams.emplace_back(datagram.begin(), datagram.begin() + n);
    return datagrams.size() >= 2;
  }));
  EXPECT_EQ(datagrams[0].size(), 520u);
  EXPECT_EQ(datagrams[1].size(), 22u);
}

TEST_F(Datagrams, DamagedDatagramsDoNoHarm) {
  Socket stranger;
  const sockaddr_in console = Socket::Where(Own(), kPort);
  std::mt19937 random(11);
  for (int i = 0; i < 300; ++i) {
    Bytes junk(1 + random() % 520);
    for (uint8_t& byte : junk) byte = static_cast<uint8_t>(random() % 6 == 0 ? random() % 5 : random());
    stranger.SendTo(junk, console);
    if (i % 10 == 0) {
      EXPECT_EQ(RtMsgDgramUpdate(true), kRtMsgOk);
    }
  }
  Pump([] { return false; }, 200ms);
  EXPECT_EQ(RtMsgDgramUpdate(true), kRtMsgOk);
}

}  // namespace
