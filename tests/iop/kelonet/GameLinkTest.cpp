#include <fcntl.h>
#include <gmock/gmock.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include "host/base/ByteReader.h"
#include "host/base/Format.h"
#include "host/kernel/Faults.h"
#include "host/kernel/Settings.h"
#include "host/net/Network.h"
#include "iop/kelonet/Library.h"
#include "tests/iop/kelonet/Client.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"

extern char** environ;

namespace kelonet {
namespace {

using namespace std::chrono_literals;
namespace net = host::net;

/// The second console, host 3 of the test's subnet.
class Peer : public ::test::ChildProcess {
 public:
  Peer(const std::filesystem::path& data, int packets)
      : ChildProcess({::test::ProgramPath("kelonet_peer").string(), test::PrivateAddress(3), data.string(),
                      std::to_string(packets)},
                     data / "peer.log") {}
};

class GameLink : public test::KelonetTest {};

TEST_F(GameLink, TwoConsolesFindEachOtherByNameAndKeepPacketsInOrder) {
  constexpr int kPackets = 40;
  host::GetSettings().address = test::PrivateAddress(2);
  Peer peer(Directory() / "peer", kPackets);
  test::Client client;
  ASSERT_TRUE(test::StartNetwork(client));
  const uint32_t util = static_cast<uint32_t>(client.Call(kGameUtil, kCreate).result);
  client.Call(kGameUtil, kConnect,
              {.arg0 = util, .arg1 = static_cast<uint32_t>(kFindByName), .arg2 = client.Text(":5000")});
  uint32_t link = 0;
  ASSERT_TRUE(::test::RunUntil(
      [&] { return (link = client.Call(kGameUtil, kGameUtilComplete, {.arg0 = util}).result) != 0; }, 30s))
      << peer.Log();
  // The console with the higher address listens.
  EXPECT_EQ(client.Call(kGameUtil, kStatus, {.arg0 = util, .arg1 = kRoleJoin}).result, 1);
  EXPECT_EQ(static_cast<uint32_t>(client.Call(kGameUtil, kStatus, {.arg0 = util, .arg1 = kHostIp}).result),
            *net::ParseIpv4(test::PrivateAddress(3)));

  test::GameLinkClient game(client, link);
  ASSERT_NE(game.Handle(), 0u);
  const auto status = client.Call(kGameLink, kStatus, {.arg0 = game.Handle()}, kGameLinkStatusSize);
  ASSERT_EQ(status.length, kGameLinkStatusSize);
  host::ByteReader history(host::ByteView(status.output).subspan(68));
  // Every bucket starts at 200; the peer's first packet may already have come, with its one sample.
  int sampled = 0;
  for (int bucket = 0; bucket < 32; ++bucket) {
    const uint16_t minimum = history.U16(), maximum = history.U16(), average = history.U16(), samples = history.U16();
    EXPECT_EQ(samples, 1);
    EXPECT_TRUE(minimum == maximum && maximum == average) << "bucket " << bucket;
    sampled += average != 200;
  }
  EXPECT_LE(sampled, 1);

  std::vector<test::GamePacket> sent, received;
  uint8_t echo[] = {3, 0};
  EXPECT_GT(game.Send({{kEcho, host::Bytes(std::begin(echo), std::end(echo))}}), 0);
  for (int i = 0; i < kPackets; ++i) {
    const std::string text = "packet " + std::to_string(i);
    sent.push_back({7, host::Bytes(text.begin(), text.end())});
    if (i % 4 == 3) {
      // Some datagrams are lost on the way, in either direction.
      host::InjectFault(host::FaultSite::Network, 3);
      EXPECT_GT(game.Send(std::vector(sent.end() - 4, sent.end())), 0);
      ::test::RunFor(60ms);
    }
    for (auto& packet : game.Take()) received.push_back(std::move(packet));
  }
  EXPECT_TRUE(::test::RunUntil(
      [&] {
        for (auto& packet : game.Take()) received.push_back(std::move(packet));
        return received.size() >= sent.size();
      },
      30s));
  EXPECT_EQ(received, sent);
  EXPECT_EQ(peer.Wait(20s), 0) << peer.Log();
  // Both consoles name the same host.
  EXPECT_THAT(peer.Log(),
              testing::HasSubstr(host::Format("peer: linked, host %08x", *net::ParseIpv4(test::PrivateAddress(3)))));
}

}  // namespace
}  // namespace kelonet

namespace kelonet {
namespace {

/// Two game links of one console, joined by two UDP links on its own address.
class LocalGameLinks : public test::KelonetTest {
 protected:
  LocalGameLinks() {
    const int probe = net::Open(net::Kind::Datagram);
    const std::string port = std::to_string(net::Info(probe)->local.port);
    net::Close(probe);
    for (int i = 0; i < 2; ++i) utils[i] = static_cast<uint32_t>(client.Call(kGameUtil, kCreate).result);
    client.Call(kGameUtil, kConnect, {.arg0 = utils[0], .arg1 = kListen, .arg2 = client.Text(":" + port)});
    client.Call(kGameUtil, kConnect,
                {.arg0 = utils[1], .arg1 = kJoin, .arg2 = client.Text(net::Ipv4Text(net::OwnAddress()) + ":" + port)});
    EXPECT_TRUE(::test::RunUntil(
        [&] {
          for (int i = 0; i < 2; ++i) {
            if (!links[i])
              links[i] = static_cast<uint32_t>(client.Call(kGameUtil, kGameUtilComplete, {.arg0 = utils[i]}).result);
          }
          return links[0] && links[1];
        },
        5s));
  }
  /// The packets that reach one side within `during`.
  static std::vector<test::GamePacket> Arrivals(test::GameLinkClient& game, host::Time during) {
    std::vector<test::GamePacket> packets;
    const host::Time end = host::Now() + during;
    while (host::Now() < end) {
      for (auto& packet : game.Take()) packets.push_back(std::move(packet));
      ::test::RunFor(10ms);
    }
    return packets;
  }
  uint32_t Latency(test::GameLinkClient& game) {
    const auto status = client.Call(kGameLink, kStatus, {.arg0 = game.Handle()}, kGameLinkStatusSize);
    return host::LoadScalar<uint32_t>(&status.output[4]);
  }

  test::Client client;
  uint32_t utils[2] = {}, links[2] = {};
};

TEST_F(LocalGameLinks, EchoesAreNeverDeliveredAndADisconnectEndsTheLink) {
  // A send buffer of more than memory holds is refused, not cut down.
  EXPECT_EQ(client.Call(kGameLink, kCreate, {.arg0 = links[0], .arg1 = 3 << 20}).result, 0);
  test::GameLinkClient first(client, links[0]), second(client, links[1]);
  const uint8_t echo[] = {3, 0};
  EXPECT_GT(first.Send({{kEcho, host::Bytes(std::begin(echo), std::end(echo))}, {9, {'h', 'i'}}}), 0);
  const auto arrived = Arrivals(second, 1s);
  ASSERT_EQ(arrived.size(), 1u);
  EXPECT_EQ(arrived[0], (test::GamePacket{9, {'h', 'i'}}));
  EXPECT_TRUE(Arrivals(first, 300ms).empty());
  // Idle links exchange trailers, from which each side measures the two-way time: well under the first 200 ms.
  ::test::RunFor(2s);
  EXPECT_LT(Latency(first), 200u);
  EXPECT_LT(Latency(second), 200u);

  // A disconnect is not sent: it ends the sender's own link.
  EXPECT_GT(first.Send({{kDisconnect, {}}}), 0);
  first.Send({{9, {'x'}}});  // kept in the send buffer, with no link to take it
  EXPECT_TRUE(Arrivals(second, 500ms).empty());
}

TEST_F(LocalGameLinks, ActivityAndIdlePhasesFlipEveryHundredMilliseconds) {
  test::GameLinkClient first(client, links[0]), second(client, links[1]);
  struct Phase {
    bool active;
    uint32_t since;
  };
  // The phases of one direction as its status shows them, a new entry at each change.
  const auto note = [&](test::GameLinkClient& game, size_t activeAt, std::vector<Phase>& phases) {
    const auto status = client.Call(kGameLink, kStatus, {.arg0 = game.Handle()}, kGameLinkStatusSize);
    const uint32_t active = host::LoadScalar<uint32_t>(&status.output[activeAt]);
    const uint32_t idle = host::LoadScalar<uint32_t>(&status.output[activeAt + 8]);
    EXPECT_TRUE(active == 0 || idle == 0);
    const Phase phase{active != 0, active ? active : idle};
    if (phase.since != 0 && (phases.empty() || phases.back().since != phase.since)) phases.push_back(phase);
  };
  std::vector<Phase> sending, receiving;
  for (int i = 0; i < 50; ++i) {
    first.Send({{9, {'p'}}});
    ::test::RunFor(10ms);
    note(first, 32, sending);
    note(second, 36, receiving);
  }
  // Steady traffic: an activity phase ends after 100 ms all the same, and the idle one after it ends 100 ms later,
  // the last packet being recent.
  for (const auto* phases : {&sending, &receiving}) {
    ASSERT_GE(phases->size(), 4u);
    for (size_t i = 1; i < phases->size(); ++i) {
      EXPECT_NE((*phases)[i].active, (*phases)[i - 1].active) << i;
      EXPECT_GE((*phases)[i].since - (*phases)[i - 1].since, 100u) << i;
      EXPECT_LE((*phases)[i].since - (*phases)[i - 1].since, 160u) << i;
    }
  }
  // Without traffic the idle phase holds.
  ::test::RunFor(300ms);
  std::vector<Phase> quiet;
  note(first, 32, quiet);
  ::test::RunFor(100ms);
  note(first, 32, quiet);
  ASSERT_EQ(quiet.size(), 1u);
  EXPECT_FALSE(quiet[0].active);
}

/// Two game utilities of one console, one listening and one joining.
class GameUtilLinks : public test::KelonetTest {};

TEST_F(GameUtilLinks, CompleteHandsTheLinkOverAtThePollThatFirstSeesItOpen) {
  test::Client client;
  const int probe = net::Open(net::Kind::Datagram);
  const std::string port = std::to_string(net::Info(probe)->local.port);
  net::Close(probe);
  uint32_t utils[2] = {};
  for (uint32_t& util : utils) util = static_cast<uint32_t>(client.Call(kGameUtil, kCreate).result);
  client.Call(kGameUtil, kConnect, {.arg0 = utils[0], .arg1 = kListen, .arg2 = client.Text(":" + port)});
  client.Call(kGameUtil, kConnect,
              {.arg0 = utils[1], .arg1 = kJoin, .arg2 = client.Text(net::Ipv4Text(net::OwnAddress()) + ":" + port)});
  const auto complete = [&](uint32_t util) {
    return static_cast<uint32_t>(client.Call(kGameUtil, kGameUtilComplete, {.arg0 = util}).result);
  };
  // The listener's link opened when the join came; it has not been asked since.
  ASSERT_TRUE(::test::RunUntil([&] { return complete(utils[1]) != 0; }, 5s));
  ::test::RunFor(100ms);
  // An even tick and an odd one: the first poll gets the link either way.
  HoldNetTick((NetTick() + 2) & ~1u);
  const uint32_t link = complete(utils[0]);
  HoldNetTick(std::nullopt);
  EXPECT_NE(link, 0u);
}

}  // namespace
}  // namespace kelonet
