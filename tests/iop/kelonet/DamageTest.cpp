/*
 * Throws random input at the module at three points and checks that it keeps working: requests on
 * the ring, datagrams to an open UDP link and stream bytes to an open TCP link. The generators
 * have fixed seeds, so the input is drawn from the same sequence in each run. The ring test needs
 * the whole module, while the link tests use the link classes directly over a socket layer, with a
 * plain socket as the other end.
 */
#include <gmock/gmock.h>

#include <random>

#include "host/base/ByteWriter.h"
#include "host/kernel/Settings.h"
#include "host/net/Network.h"
#include "iop/kelonet/Links.h"
#include "tests/iop/kelonet/Client.h"

namespace kelonet {
namespace {

using namespace std::chrono_literals;
namespace net = host::net;

/// Members whose arguments name places on the network get only loopback ones.
bool ReachesOut(uint32_t group, uint32_t function) {
  return (group == kSession && function == kConnect) || (group == kHttp && function == kHttpGet) ||
         (group == kGameUtil && function == kConnect) || group == kNetwork;
}

class Requests : public test::KelonetTest {};

TEST_F(Requests, RandomOnesAreAllAnswered) {
  host::GetSettings().address = test::PrivateAddress(1);
  test::Client client;
  std::mt19937 random(16);
  const auto table = client.CallHandler(kTableCall, {}, 64 * kMemberSize);
  struct Member {
    uint32_t group, function, handler;
  };
  // The rows are read without a bound on the output, so the capacity asked for above has to cover
  // the whole table, 64 rows.
  std::vector<Member> members;
  for (int i = 0; i < table.result; ++i) {
    const auto word = [&](size_t index) { return host::LoadScalar<uint32_t>(&table.output[i * 16 + index * 4]); };
    if (word(kMemberGroup)) members.push_back({word(kMemberGroup), word(kMemberFunction), word(kMemberHandler)});
  }
  // Adding a member to the module or removing one changes this count.
  ASSERT_EQ(members.size(), 38u);
  host::Bytes noise(512);
  for (uint8_t& byte : noise) byte = static_cast<uint8_t>(random());
  const uint32_t texts[] = {client.Text(""),
                            client.Text("http://127.0.0.1:1/"),
                            client.Text("//127.0.0.1:0/x"),
                            client.Text(std::string(300, 'a')),
                            client.Block(noise),
                            client.Text(":5000")};
  // Grows with each handle that a create call returns, so later rounds also reach live objects.
  std::vector<uint32_t> handles = {0, 1, 0xFFFF'FFFF};
  for (int round = 0; round < 400; ++round) {
    const Member& member = members[random() % members.size()];
    // A network argument is a handle, one of the texts, a small number, the loopback URL or 0.
    // Others may also be any 32-bit value or one below 2 MB, which can point into I/O processor
    // memory.
    const auto argument = [&](bool network) -> uint32_t {
      switch (random() % 5) {
        case 0:
          return handles[random() % handles.size()];
        case 1:
          return texts[random() % std::size(texts)];
        case 2:
          return random() % 64;
        case 3:
          return network ? texts[1] : static_cast<uint32_t>(random());
        default:
          return network ? 0 : static_cast<uint32_t>(random()) & 0x1F'FFFF;
      }
    };
    const bool network = ReachesOut(member.group, member.function);
    // Only the third argument can name a place on the network. Braces evaluate from left to right,
    // which keeps the order of the random draws fixed.
    const test::Arguments arguments{argument(false), argument(false), argument(network), argument(false)};
    const size_t capacities[] = {0, 16, 300, 4096, 70000};
    // Every fiftieth round sends a random handler word, which must be answered too.
    const auto reply = client.CallHandler(round % 50 == 0 ? static_cast<uint32_t>(random()) : member.handler, arguments,
                                          capacities[random() % std::size(capacities)]);
    ASSERT_TRUE(reply.answered) << round;
    if (member.function == kCreate && reply.result > 0) handles.push_back(static_cast<uint32_t>(reply.result));
  }
  // The module still serves.
  EXPECT_EQ(client.CallHandler(kTableCall, {}, 16).result, 64);
}

class Damage : public ::test::ConsoleTest {
 protected:
  Damage() : sockets(idle), links(sockets) {}

  // The initialisers depend on this order: the sockets need the idle list and the links need the
  // sockets.
  IdleList idle;
  SocketLayer sockets;
  LinkFactory links;
};

TEST_F(Damage, RandomDatagramsLeaveALinkWorking) {
  std::mt19937 random(23);
  const int peer = net::Open(net::Kind::Datagram);
  const uint16_t port = net::Info(peer)->local.port;
  CommLink* link = links.Find(links.MakeUdp(250, 8, 8));
  link->SetCallback([](CommLink&, uint32_t) {});
  ASSERT_EQ(link->Connect("127.0.0.1:" + std::to_string(port)), 0);
  host::Bytes request(16);
  net::Endpoint end;
  ASSERT_EQ(net::Wait(peer, net::Condition::Readable, 2s), 0);
  ASSERT_EQ(net::Receive(peer, request, &end), 8);
  host::ByteWriter accept;
  // The link opens on the word 2 followed by the second word of its own request, sent back
  // unchanged.
  accept.U32(2).U32(host::LoadScalar<uint32_t>(&request[4]));
  net::SendTo(peer, accept.View(), end);
  ASSERT_TRUE(::test::RunUntil([&] { return link->Status() == kLinkOpen; }, 2s));
  const uint32_t words[] = {0, 1, 2, 3, 4, 5, 101, 102, 0x1000'0065, 0xF000'0070, 0x7FFF'FFFF, 0xFFFF'FFFF};
  for (int i = 0; i < 300; ++i) {
    host::Bytes datagram(random() % 530);
    for (uint8_t& byte : datagram) byte = static_cast<uint8_t>(random());
    // A random first word would almost never be one of these values, so it is overwritten to take
    // the datagrams further than the first check. Those under four bytes stay as they are.
    if (datagram.size() >= 4) host::StoreScalar(datagram.data(), words[random() % std::size(words)]);
    net::SendTo(peer, datagram, end);
    if (i % 20 == 0) ::test::RunFor(5ms);
  }
  ::test::RunFor(500ms);
  host::Bytes buffer(600);
  // Recv turns negative once nothing is left; 0 is still a packet, an empty one.
  while (link->Recv(buffer, nullptr) >= 0) {
  }
  EXPECT_NE(link->Status(), kLinkBroken);
  net::Close(peer);
}

TEST_F(Damage, RandomStreamBytesCloseASessionOrALinkCleanly) {
  std::mt19937 random(42);
  const int listener = net::Open(net::Kind::Stream);
  net::Listen(listener);
  CommLink* link = links.Find(links.MakeTcp(100, 4, 4));
  ASSERT_EQ(link->Connect("127.0.0.1:" + std::to_string(net::Info(listener)->local.port)), 0);
  ASSERT_EQ(net::Wait(listener, net::Condition::Readable, 2s), 0);
  const int server = net::Accept(listener);
  ASSERT_TRUE(::test::RunUntil([&] { return link->Status() == kLinkOpen; }, 2s));
  // Random lengths frame random packets; those too long for the link's records are read past.
  for (int i = 0; i < 50; ++i) {
    host::Bytes bytes(random() % 200);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    net::Send(server, bytes);
    ::test::RunFor(20ms);
    host::Bytes buffer(256);
    while (link->Recv(buffer, nullptr) >= 0) {
    }
  }
  EXPECT_EQ(link->Status(), kLinkOpen);
  // Only the sending side is shut, so the link must go idle from the end of the stream and not
  // from the Close below.
  net::ShutDownSending(server);
  EXPECT_TRUE(::test::RunUntil([&] { return link->Status() == kLinkIdle; }, 3s));
  net::Close(server);
  net::Close(listener);
}

}  // namespace
}  // namespace kelonet
