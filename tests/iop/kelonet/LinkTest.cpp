#include <gmock/gmock.h>

#include <mutex>

#include "host/base/ByteReader.h"
#include "host/base/ByteWriter.h"
#include "host/net/Network.h"
#include "iop/kelonet/Links.h"
#include "tests/support/TestConsole.h"

namespace kelonet {
namespace {

using namespace std::chrono_literals;
namespace net = host::net;

/// The layers below the links, without the request ring.
class Links : public ::test::ConsoleTest {
 protected:
  Links() : sockets(idle), links(sockets) {}

  IdleList idle;
  SocketLayer sockets;
  LinkFactory links;
};

struct Datagram {
  uint32_t sequence = 0, acknowledgement = 0;
  host::Bytes payload;
  uint32_t at = 0;
};

/// The far end of a UDP link, speaking its datagrams by hand.
class UdpPeer {
 public:
  UdpPeer() : mSocket(net::Open(net::Kind::Datagram)) {}
  ~UdpPeer() { net::Close(mSocket); }
  uint16_t Port() const { return net::Info(mSocket)->local.port; }

  std::optional<Datagram> Next(host::Time limit = 2s) {
    if (net::Wait(mSocket, net::Condition::Readable, limit) != 0) return std::nullopt;
    host::Bytes buffer(600);
    const int size = net::Receive(mSocket, buffer, &mLinkEnd);
    if (size < 8) return std::nullopt;
    host::ByteReader words(buffer);
    Datagram datagram{words.U32(), words.U32()};
    datagram.payload.assign(buffer.begin() + 8, buffer.begin() + size);
    datagram.at = NetTick();
    return datagram;
  }
  /// The next datagram that is no keep-alive or acknowledgement alone.
  std::optional<Datagram> NextWith(uint32_t sequence) {
    for (int i = 0; i < 50; ++i) {
      auto datagram = Next();
      if (!datagram || datagram->sequence == sequence) return datagram;
    }
    return std::nullopt;
  }
  void Send(uint32_t sequence, uint32_t acknowledgement, host::ByteView payload = {}) {
    host::ByteWriter datagram;
    datagram.U32(sequence).U32(acknowledgement).Append(payload);
    net::SendTo(mSocket, datagram.View(), mLinkEnd);
  }
  void SendRaw(host::ByteView bytes) { net::SendTo(mSocket, bytes, mLinkEnd); }

 private:
  int mSocket;
  net::Endpoint mLinkEnd;
};

host::Bytes BytesOf(std::string_view text) { return host::Bytes(text.begin(), text.end()); }

/// A UDP link of `queue` records a side, with a callback that does nothing, that has asked `peer` to connect; null
/// when it could not be made or refused the address.
CommLink* ConnectUdp(LinkFactory& links, UdpPeer& peer, int queue) {
  CommLink* link = links.Find(links.MakeUdp(250, queue, queue));
  if (!link) return nullptr;
  link->SetCallback([](CommLink&, uint32_t) {});
  return link->Connect("127.0.0.1:" + std::to_string(peer.Port())) == 0 ? link : nullptr;
}

/// Notes the flags of every call of a link's callback, and installs itself again from inside the first call: the
/// flag that this raises goes with the ones the call was given.
class ReinstallingCallback {
 public:
  explicit ReinstallingCallback(CommLink& link) : mLink(link) { mLink.SetCallback(mCallback); }
  ~ReinstallingCallback() { mLink.SetCallback({}); }
  ReinstallingCallback(const ReinstallingCallback&) = delete;
  ReinstallingCallback& operator=(const ReinstallingCallback&) = delete;

  std::vector<uint32_t> Calls() const {
    std::lock_guard hold(mGuard);
    return mCalls;
  }

 private:
  CommLink& mLink;
  mutable std::mutex mGuard;
  std::vector<uint32_t> mCalls;
  CommLink::Callback mCallback = [this](CommLink& called, uint32_t flags) {
    std::lock_guard hold(mGuard);
    mCalls.push_back(flags);
    if (mCalls.size() == 1) called.SetCallback(mCallback);
  };
};

TEST_F(Links, UdpLinkOpensCombinesAndAsksForWhatItMissed) {
  UdpPeer peer;
  CommLink* link = ConnectUdp(links, peer, 32);
  ASSERT_TRUE(link);
  EXPECT_EQ(link->Status(), kLinkPending);
  // Unanswered, the request comes again about every second.
  const auto first = peer.NextWith(1), second = peer.NextWith(1);
  ASSERT_TRUE(first && second);
  EXPECT_NEAR(static_cast<int>(second->at - first->at), 1000, 200);
  EXPECT_NE(first->acknowledgement, 0u);
  EXPECT_EQ(first->acknowledgement, second->acknowledgement);
  peer.Send(2, first->acknowledgement);
  ASSERT_TRUE(::test::RunUntil([&] { return link->Status() == kLinkOpen; }, 2s));

  // 0x20000067: packet 103, carrying 102 and 101, oldest last with its length.
  host::ByteWriter combined;
  combined.Text("third").Text("second").U8(6).Text("first").U8(5);
  peer.Send(0x2000'0067, 100, combined.View());
  host::Bytes buffer(64);
  for (const char* expected : {"first", "second", "third"}) {
    ASSERT_TRUE(::test::RunUntil([&] { return link->Peek(buffer, nullptr) > 0; }, 2s)) << expected;
    const int size = link->Recv(buffer, nullptr);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + size), expected);
  }
  // Ahead of the expected 104: a resend request, and nothing delivered. Too short or badly combined: dropped.
  peer.Send(105, 100, BytesOf("fifth"));
  const auto resend = peer.NextWith(4);
  ASSERT_TRUE(resend);
  EXPECT_EQ(resend->acknowledgement, 104u);
  peer.SendRaw(BytesOf("abc"));
  peer.Send(0x3000'0068, 100, BytesOf("x\x09"));
  ::test::RunFor(300ms);
  EXPECT_EQ(link->Recv(buffer, nullptr), kLinkNothing);

  for (const char* text : {"one", "two", "three"}) EXPECT_GT(link->Send(BytesOf(text)), 0);
  EXPECT_EQ(link->Send({}), 4);
  std::optional<Datagram> data;
  for (int i = 0; i < 20 && (!data || data->payload.empty()); ++i) data = peer.NextWith(101);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->payload, BytesOf("one"));
  EXPECT_EQ(data->acknowledgement, 103u);

  // With all acknowledged, two packets of 40 bytes: the second datagram would pass 64 bytes with the first along,
  // so it goes alone, and so does every resend of it.
  peer.Send(104, 103);
  ::test::RunFor(100ms);
  const host::Bytes a(40, 'a'), b(40, 'b');
  EXPECT_GT(link->Send(a), 0);
  EXPECT_GT(link->Send(b), 0);
  int seen = 0;
  for (int i = 0; i < 30 && seen < 2; ++i) {
    const auto next = peer.Next();
    ASSERT_TRUE(next);
    if ((next->sequence & 0x0FFF'FFFF) != 105) continue;
    EXPECT_EQ(next->sequence, 105u);
    EXPECT_EQ(next->payload, b);
    ++seen;
  }
  EXPECT_EQ(seen, 2);
}

TEST_F(Links, UdpListenerAnswersEachRequestAndHoldsBackBeyondItsWindow) {
  CommLink* link = links.Find(links.MakeUdp(250, 32, 32));
  link->SetCallback([](CommLink&, uint32_t) {});
  const int probe = net::Open(net::Kind::Datagram);
  const uint16_t port = net::Info(probe)->local.port;  // a free port
  net::Close(probe);
  ASSERT_EQ(link->Listen(":" + std::to_string(port)), 0);
  const int caller = net::Open(net::Kind::Datagram);
  const net::Endpoint listener{net::OwnAddress(), port};
  host::ByteWriter request;
  request.U32(1).U32(0x1234);
  for (int i = 0; i < 2; ++i) net::SendTo(caller, request.View(), listener);
  int accepted = 0;
  for (int i = 0; i < 10 && accepted < 2; ++i) {
    if (net::Wait(caller, net::Condition::Readable, 1s) != 0) break;
    host::Bytes buffer(600);
    const int size = net::Receive(caller, buffer);
    if (size == 8 && host::LoadScalar<uint32_t>(buffer.data()) == 2) ++accepted;
  }
  EXPECT_EQ(accepted, 2);
  EXPECT_EQ(link->Status(), kLinkOpen);

  // 17 packets of 128 bytes: 2048 bytes go out unacknowledged, and the last only after a quarter of a second.
  for (int i = 0; i < 17; ++i) EXPECT_GT(link->Send(host::Bytes(128, static_cast<uint8_t>(i))), 0);
  const auto newest = [&](host::Time during) {
    uint32_t highest = 0;
    const host::Time end = host::Now() + during;
    while (host::Now() < end) {
      if (net::Wait(caller, net::Condition::Readable, end - host::Now()) != 0) break;
      host::Bytes buffer(600);
      if (net::Receive(caller, buffer) >= 8)
        highest = std::max(highest, host::LoadScalar<uint32_t>(buffer.data()) & 0x0FFF'FFFF);
    }
    return highest;
  };
  EXPECT_EQ(newest(200ms), 116u);
  EXPECT_EQ(newest(400ms), 117u);

  // A resend request sends the window's worth again from the oldest; an acknowledgement then releases every packet
  // it covers, also the one that the resend has not reached again.
  const auto words = [&](uint32_t sequence, uint32_t acknowledgement) {
    host::ByteWriter datagram;
    datagram.U32(sequence).U32(acknowledgement);
    net::SendTo(caller, datagram.View(), listener);
  };
  words(4, 101);
  EXPECT_EQ(newest(100ms), 116u);
  EXPECT_EQ(link->Queued(), 17);
  words(101, 117);
  EXPECT_TRUE(::test::RunUntil([&] { return link->Queued() == 0; }, 100ms));
  net::Close(caller);
}

/// Holds the network clock for as long as it lives; `Step` moves it on.
class HeldTick {
 public:
  explicit HeldTick(uint32_t tick) : mTick(tick) { HoldNetTick(mTick); }
  ~HeldTick() { HoldNetTick(std::nullopt); }
  void Step(uint32_t milliseconds) { HoldNetTick(mTick += milliseconds); }

 private:
  uint32_t mTick;
};

/// A UDP link that `peer` has accepted, or null; `ident` receives the link's ident.
CommLink* OpenUdp(LinkFactory& links, UdpPeer& peer, uint32_t* ident = nullptr) {
  CommLink* link = ConnectUdp(links, peer, 32);
  if (!link) return nullptr;
  const auto request = peer.NextWith(1);
  if (!request) return nullptr;
  peer.Send(2, request->acknowledgement);
  if (!::test::RunUntil([&] { return link->Status() == kLinkOpen; }, 2s)) return nullptr;
  if (ident) *ident = request->acknowledgement;
  return link;
}

void Drain(UdpPeer& peer) {
  while (peer.Next(300ms)) {
  }
}

TEST_F(Links, UdpLinkKeepsAliveOnEveryPassUntilDataCarriesItsAcknowledgement) {
  UdpPeer peer;
  CommLink* link = OpenUdp(links, peer);
  ASSERT_TRUE(link);
  HeldTick tick(NetTick());
  Drain(peer);
  peer.Send(101, 100, BytesOf("hi"));
  host::Bytes buffer(16);
  ASSERT_TRUE(::test::RunUntil([&] { return link->Recv(buffer, nullptr) == 2; }, 2s));
  Drain(peer);
  // 101 is owed its acknowledgement: an empty packet with the link's next number carries it on every pass more than
  // a tenth of a second after the last.
  for (int pass = 0; pass < 3; ++pass) {
    tick.Step(150);
    const auto alive = peer.Next(1s);
    ASSERT_TRUE(alive) << pass;
    EXPECT_EQ(alive->sequence, 101u) << pass;
    EXPECT_EQ(alive->acknowledgement, 101u) << pass;
    EXPECT_TRUE(alive->payload.empty()) << pass;
  }
  // Once data has carried it and the peer has acknowledged that, the link is quiet until 2.5 s have passed.
  EXPECT_EQ(link->Send(BytesOf("x")), 1);
  std::optional<Datagram> data;
  for (int i = 0; i < 10 && (!data || data->payload.empty()); ++i) data = peer.Next(1s);
  ASSERT_TRUE(data);
  EXPECT_EQ(data->sequence, 101u);
  EXPECT_EQ(data->acknowledgement, 101u);
  peer.Send(102, 101);
  ASSERT_TRUE(::test::RunUntil([&] { return link->Queued() == 0; }, 2s));
  Drain(peer);
  tick.Step(150);
  EXPECT_FALSE(peer.Next(300ms));
  tick.Step(2400);
  const auto alive = peer.Next(1s);
  ASSERT_TRUE(alive);
  EXPECT_EQ(alive->sequence, 102u);
  EXPECT_EQ(alive->acknowledgement, 101u);
  EXPECT_TRUE(alive->payload.empty());
}

// A link that connected and is then set to listen keeps its peer, and pokes it whenever it has sent nothing for more
// than a second.
TEST_F(Links, UdpLinkListeningAfterAConnectionPokesItsFormerPeer) {
  UdpPeer peer;
  CommLink* link = ConnectUdp(links, peer, 8);
  ASSERT_TRUE(link);
  ASSERT_TRUE(peer.NextWith(1));
  ASSERT_EQ(link->Unconnect(), 0);
  HeldTick tick(NetTick());
  Drain(peer);
  const int probe = net::Open(net::Kind::Datagram);
  const uint16_t port = net::Info(probe)->local.port;
  net::Close(probe);
  ASSERT_EQ(link->Listen(":" + std::to_string(port)), 0);
  for (int poke = 0; poke < 3; ++poke) {
    const auto datagram = peer.Next(1s);
    ASSERT_TRUE(datagram) << poke;
    EXPECT_EQ(datagram->sequence, 5u) << poke;
    EXPECT_EQ(datagram->acknowledgement, 0u) << poke;
    EXPECT_TRUE(datagram->payload.empty()) << poke;
    // The socket's periodic event comes on the first tick more than 100 ms after its last.
    tick.Step(1000);
    EXPECT_FALSE(peer.Next(300ms)) << "a second after the last: " << poke;
    tick.Step(101);
  }
  EXPECT_EQ(link->Status(), kLinkPending);
}

TEST_F(Links, UdpLinkClosedByItsTimeOutForgetsItsIdentAndAnswersSetUpWithIt) {
  UdpPeer peer;
  uint32_t ident = 0;
  CommLink* link = OpenUdp(links, peer, &ident);
  ASSERT_TRUE(link);
  // Two minutes without a word: the pass that finds something sent lately closes the link.
  HeldTick tick(NetTick() + 121000);
  Drain(peer);
  EXPECT_EQ(link->Status(), kLinkOpen);
  TakeText();
  tick.Step(150);
  const auto disconnect = peer.NextWith(3);
  ASSERT_TRUE(disconnect);
  EXPECT_EQ(disconnect->acknowledgement, ident);
  EXPECT_EQ(link->Status(), kLinkIdle);
  EXPECT_THAT(TakeText(), ::testing::StartsWith("CommUDP: closing connection due to timeout\nCommUDP: tick="));
  // Its ident is 0 now, and a request with that ident is answered.
  peer.Send(1, 0);
  const auto accepted = peer.NextWith(2);
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->acknowledgement, 0u);
  EXPECT_TRUE(accepted->payload.empty());
}

TEST_F(Links, UdpLinkCarriesOlderPacketsWhileItsSequenceWordIsWithinTheSharedLimit) {
  UdpPeer peer;
  CommLink* link = OpenUdp(links, peer);
  ASSERT_TRUE(link);
  std::string hooked;  // what each datagram carried behind its first packet
  link->sendHook = [&](CommLink&, host::ByteView payload) { hooked.append(payload.begin(), payload.end()); };
  HeldTick tick(NetTick());
  Drain(peer);
  // The limit starts at 0x20000000, comes back to it after a datagram that reached the oldest packet, and doubles
  // after one that did not.
  const struct {
    char text;
    uint32_t sequence;
    const char* payload;
    const char* behind;
  } cases[] = {
      {'a', 0x0000'0065, "a", ""},
      {'b', 0x1000'0066, "ba\1", "a"},
      {'c', 0x2000'0067, "cb\1a\1", "ba"},
      {'d', 0x2000'0068, "dc\1b\1", "cb"},
      {'e', 0x4000'0069, "ed\1c\1b\1a\1", "dcba"},
  };
  for (const auto& c : cases) {
    EXPECT_GT(link->Send(host::Bytes{static_cast<uint8_t>(c.text)}), 0) << c.text;
    const auto data = peer.Next(1s);
    ASSERT_TRUE(data) << c.text;
    EXPECT_EQ(data->sequence, c.sequence) << c.text;
    EXPECT_EQ(data->payload, BytesOf(c.payload)) << c.text;
    EXPECT_EQ(std::exchange(hooked, {}), c.behind) << c.text;
  }
}

TEST_F(Links, UdpLinkClearsItsFlagsOnceTheCallbackHasReturned) {
  CommLink* link = links.Find(links.MakeUdp(250, 8, 8));
  ASSERT_TRUE(link);
  const ReinstallingCallback callback(*link);
  const int probe = net::Open(net::Kind::Datagram);
  const uint16_t port = net::Info(probe)->local.port;
  net::Close(probe);
  ASSERT_EQ(link->Listen(":" + std::to_string(port)), 0);
  ASSERT_TRUE(::test::RunUntil([&] { return callback.Calls().size() >= 2; }, 3s));
  const std::vector<uint32_t> calls = callback.Calls();
  EXPECT_EQ(calls[0], kLinkCallbackSet);
  EXPECT_EQ(calls[1], kLinkTick);
}

TEST_F(Links, UdpListenTakesAnOptionalAddressAndPortWhereConnectNeedsBoth) {
  const int probe = net::Open(net::Kind::Datagram);
  const std::string port = std::to_string(net::Info(probe)->local.port);
  net::Close(probe);
  // A datagram socket on port 0 has no endpoint, so a listen without a port fails as a bind does.
  const struct {
    bool listen;
    std::string text;
    int result, status;
  } cases[] = {
      {true, "\t :" + port, 0, kLinkPending},
      {true, "127.0.0.1", kLinkBindFailed, kLinkBroken},
      {true, "", kLinkBindFailed, kLinkBroken},
      {true, ":0", kLinkBindFailed, kLinkBroken},
      {true, "nowhere:" + port, kLinkBadAddress, kLinkIdle},
      {true, ":port", kLinkBadAddress, kLinkIdle},
      {false, ":" + port, kLinkBadAddress, kLinkIdle},
      {false, "127.0.0.1", kLinkBadAddress, kLinkIdle},
      {false, "127.0.0.1:0", kLinkBadAddress, kLinkIdle},
  };
  for (const auto& c : cases) {
    CommLink* link = links.Find(links.MakeUdp(250, 8, 8));
    ASSERT_TRUE(link);
    EXPECT_EQ(c.listen ? link->Listen(c.text) : link->Connect(c.text), c.result) << '"' << c.text << '"';
    EXPECT_EQ(link->Status(), c.status) << '"' << c.text << '"';
    link->Unlisten();
  }
}

TEST_F(Links, UdpLinkResolvesTheLocalNameAndDottedTextOnly) {
  CommLink* link = links.Find(links.MakeUdp(250, 8, 8));
  ASSERT_TRUE(link);
  const std::string own = net::Ipv4Text(InterfaceAddress() != 0 ? InterfaceAddress() : net::kLoopback);
  const struct {
    const char* text;
    int result;
    std::string resolved;
  } cases[] = {
      {"localhost", 1, own},  {"local", 1, own},     {"", 1, own},  // any beginning of the name
      {"localhosts", 0, "*"}, {"elsewhere", 0, "*"}, {"10.0.0.1", 1, "10.0.0.1"},
  };
  for (const auto& c : cases) {
    std::string resolved = "untouched";
    EXPECT_EQ(link->Resolve(c.text, resolved), c.result) << '"' << c.text << '"';
    EXPECT_EQ(resolved, c.resolved) << '"' << c.text << '"';
  }
}

TEST_F(Links, TcpLinkFramesPacketsAndKeepsTheLineAlive) {
  const int listener = net::Open(net::Kind::Stream);
  net::Listen(listener);
  CommLink* link = links.Find(links.MakeTcp(400, 8, 8));
  ASSERT_TRUE(link);
  for (const char* internet : {"inter", "internet", ""}) {
    std::string untouched = "untouched";
    EXPECT_EQ(link->Resolve(internet, untouched), 0) << internet;
    EXPECT_EQ(untouched, "untouched") << internet;
  }
  std::string dotted;
  EXPECT_EQ(link->Resolve("10.0.0.1", dotted), 1);
  EXPECT_EQ(dotted, "10.0.0.1");
  ASSERT_EQ(link->Connect("127.0.0.1:" + std::to_string(net::Info(listener)->local.port)), 0);
  ASSERT_EQ(net::Wait(listener, net::Condition::Readable, 2s), 0);
  const int server = net::Accept(listener);
  ASSERT_TRUE(::test::RunUntil([&] { return link->Status() == kLinkOpen; }, 2s));

  const auto read = [&](size_t size) {
    host::Bytes bytes;
    while (bytes.size() < size && net::Wait(server, net::Condition::Readable, 2s) == 0) {
      host::Bytes buffer(size - bytes.size());
      const int got = net::Receive(server, buffer);
      if (got <= 0) break;
      bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + got);
    }
    return bytes;
  };
  // Idle, it sends empty packets.
  EXPECT_EQ(read(4), (host::Bytes{0, 0, 0, 0}));
  host::Bytes packet(300, 0x5A);
  EXPECT_GT(link->Send(packet), 0);
  host::Bytes framed;
  for (int i = 0; i < 20 && (framed.size() < 2 || framed[0] == 0); ++i) {
    framed = read(2);
    if (framed == host::Bytes{0x2C, 0x01}) break;
  }
  EXPECT_EQ(framed, (host::Bytes{0x2C, 0x01}));
  EXPECT_EQ(read(300), packet);

  // A packet that comes in pieces is delivered once, whole, with the time of its first bytes.
  const uint8_t frame[] = {5, 0, 'h', 'e', 'l', 'l', 'o'};
  const uint32_t start = NetTick();
  net::Send(server, host::ByteView(frame).first(1));
  ::test::RunFor(200ms);
  net::Send(server, host::ByteView(frame).subspan(1, 3));
  ::test::RunFor(200ms);
  net::Send(server, host::ByteView(frame).subspan(4));
  host::Bytes buffer(16);
  uint32_t tick = 0;
  ASSERT_TRUE(::test::RunUntil([&] { return link->Peek(buffer, &tick) > 0; }, 2s));
  EXPECT_EQ(link->Recv(buffer, nullptr), 5);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 5), "hello");
  EXPECT_LT(tick - start, 150u);
  EXPECT_EQ(link->Recv(buffer, nullptr), kLinkNothing);

  // A packet longer than a record holds is dropped, and the packet after it arrives.
  for (const uint16_t length : {uint16_t{403}, uint16_t{0x8001}}) {
    host::ByteWriter stream;
    stream.U16(length).Fill(length, 0x77).U16(2).Append(BytesOf("ok"));
    net::Send(server, stream.View());
    ASSERT_TRUE(::test::RunUntil([&] { return link->Peek(buffer, nullptr) > 0; }, 2s)) << length;
    EXPECT_EQ(link->Recv(buffer, nullptr), 2) << length;
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 2), "ok") << length;
    EXPECT_EQ(link->Recv(buffer, nullptr), kLinkNothing) << length;
    EXPECT_EQ(link->Status(), kLinkOpen) << length;
  }
  net::Close(server);
  net::Close(listener);
}

TEST_F(Links, TcpLinkClearsItsFlagsOnceTheCallbackHasReturned) {
  const int listener = net::Open(net::Kind::Stream);
  net::Listen(listener);
  CommLink* link = links.Find(links.MakeTcp(400, 8, 8));
  ASSERT_TRUE(link);
  const ReinstallingCallback callback(*link);
  ASSERT_EQ(link->Connect("127.0.0.1:" + std::to_string(net::Info(listener)->local.port)), 0);
  ASSERT_EQ(net::Wait(listener, net::Condition::Readable, 2s), 0);
  const int server = net::Accept(listener);
  ASSERT_TRUE(::test::RunUntil([&] { return link->Status() == kLinkOpen; }, 2s));
  const uint8_t frame[] = {2, 0, 'o', 'k'};
  net::Send(server, host::ByteView(frame));
  ASSERT_TRUE(::test::RunUntil(
      [&] {
        const std::vector<uint32_t> calls = callback.Calls();
        return !calls.empty() && (calls.back() & kLinkData) != 0;
      },
      3s));
  // The flag that the first call raised went with it: no second call brought it.
  EXPECT_EQ(callback.Calls(), (std::vector<uint32_t>{kLinkCallbackSet, kLinkData}));
  net::Close(server);
  net::Close(listener);
}

TEST_F(Links, ATcpLinkWhoseFarEndFinishesIsClosedAndKeepsItsSocketUntilDestroyed) {
  const int listener = net::Open(net::Kind::Stream);
  net::Listen(listener);
  const uint32_t handle = links.MakeTcp(400, 8, 8);
  CommLink* link = links.Find(handle);
  ASSERT_TRUE(link);
  ASSERT_EQ(link->Connect("127.0.0.1:" + std::to_string(net::Info(listener)->local.port)), 0);
  ASSERT_EQ(net::Wait(listener, net::Condition::Readable, 2s), 0);
  const int server = net::Accept(listener);
  ASSERT_TRUE(::test::RunUntil([&] { return link->Status() == kLinkOpen; }, 2s));
  net::ShutDownSending(server);
  ASSERT_TRUE(::test::RunUntil([&] { return link->Status() == kLinkIdle; }, 2s));
  EXPECT_EQ(link->Send(BytesOf("late")), kLinkWrongState);
  // Only the keep-alives sent while it was open reach the far end, and no end of stream.
  const auto readsToTheEnd = [&] {
    host::Bytes buffer(64);
    while (net::Wait(server, net::Condition::Readable, 300ms) == 0) {
      const int got = net::Receive(server, buffer);
      if (got <= 0) return true;
      for (int i = 0; i < got; ++i) {
        if (buffer[i] != 0) return false;
      }
    }
    return false;
  };
  EXPECT_FALSE(readsToTheEnd());
  links.Destroy(handle);
  EXPECT_TRUE(readsToTheEnd());
  net::Close(server);
  net::Close(listener);
}

TEST_F(Links, ATcpLinkConnectedAgainReadsAfreshAndItsRingsHoldWhatTheyWereGiven) {
  const int listener = net::Open(net::Kind::Stream);
  net::Listen(listener);
  const std::string far = "127.0.0.1:" + std::to_string(net::Info(listener)->local.port);
  CommLink* link = links.Find(links.MakeTcp(400, 8, 8));
  ASSERT_TRUE(link);
  // The first far end sends half a length and finishes.
  ASSERT_EQ(link->Connect(far), 0);
  ASSERT_EQ(net::Wait(listener, net::Condition::Readable, 2s), 0);
  int server = net::Accept(listener);
  ASSERT_TRUE(::test::RunUntil([&] { return link->Status() == kLinkOpen; }, 2s));
  const uint8_t half[] = {0x2C};
  net::Send(server, host::ByteView(half));
  ::test::RunFor(200ms);
  net::ShutDownSending(server);
  ASSERT_TRUE(::test::RunUntil([&] { return link->Status() == kLinkIdle; }, 2s));
  net::Close(server);
  EXPECT_EQ(link->Unconnect(), 0);

  // The next connection's first packet is read from its own first byte.
  ASSERT_EQ(link->Connect(far), 0);
  ASSERT_EQ(net::Wait(listener, net::Condition::Readable, 2s), 0);
  server = net::Accept(listener);
  ASSERT_TRUE(::test::RunUntil([&] { return link->Status() == kLinkOpen; }, 2s));
  const uint8_t frame[] = {3, 0, 'a', 'b', 'c'};
  net::Send(server, host::ByteView(frame));
  host::Bytes buffer(16);
  ASSERT_TRUE(::test::RunUntil([&] { return link->Peek(buffer, nullptr) > 0; }, 2s));
  EXPECT_EQ(link->Recv(buffer, nullptr), 3);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 3), "abc");
  net::Close(server);

  // A link of no output records takes no packet; a listen without a port binds to any.
  CommLink* none = links.Find(links.MakeTcp(400, 8, 0));
  ASSERT_TRUE(none);
  ASSERT_EQ(none->Connect(far), 0);
  ASSERT_EQ(net::Wait(listener, net::Condition::Readable, 2s), 0);
  server = net::Accept(listener);
  ASSERT_TRUE(::test::RunUntil([&] { return none->Status() == kLinkOpen; }, 2s));
  EXPECT_EQ(none->Send(BytesOf("x")), 0);
  net::Close(server);
  for (const char* text : {":0", ""}) {
    CommLink* listening = links.Find(links.MakeTcp(400, 8, 8));
    ASSERT_TRUE(listening);
    EXPECT_EQ(listening->Listen(text), 0) << text;
    EXPECT_EQ(listening->Status(), kLinkPending) << text;
  }
  net::Close(listener);
}

TEST_F(Links, SocketsTakeTheirRecordsFromTheTopOfIopMemory) {
  EXPECT_EQ(SocketHtons(0x1234), 0x3412);
  EXPECT_EQ(SocketNtohl(SocketHtonl(0x0A000001)), 0x0A000001u);
  EXPECT_EQ(SocketHtonl(0x0A000001), 0x0100000Au);

  const uint32_t before = host::IopMemory().TotalFree();
  Socket* socket = sockets.Open(SocketType::Datagram);
  ASSERT_TRUE(socket);
  EXPECT_GT(socket->record.Start().value, host::kIopMemorySize / 2);
  EXPECT_LE(before - host::IopMemory().TotalFree(), 768u);
  sockets.Close(socket);
  EXPECT_EQ(host::IopMemory().TotalFree(), before);

  // With no room left for a record, no socket is made.
  std::vector<host::IopBuffer> filler;
  while (host::IopMemory().LargestFreeBlock() >= Socket::kRecordSize) {
    filler.emplace_back(host::IopMemory().LargestFreeBlock());
  }
  EXPECT_FALSE(sockets.Open(SocketType::Stream));
  filler.clear();
  const host::IopAddress block = NetAlloc(100);
  ASSERT_TRUE(block);
  EXPECT_GT(block.value, host::kIopMemorySize / 2);
  EXPECT_TRUE(NetFree(block));
  EXPECT_FALSE(NetFree(block));
}

TEST_F(Links, SocketsLookUpDottedTextAtOnceAndReportTheirEnds) {
  const auto dotted = sockets.StartLookup("10.0.0.1", 100);
  ASSERT_TRUE(dotted);
  EXPECT_EQ(dotted->Done(), Lookup::Found);
  EXPECT_EQ(dotted->address, 10u << 24 | 1);
  EXPECT_EQ(sockets.StartLookup("10.0.0.256", 100)->Done(), Lookup::Malformed);
  EXPECT_FALSE(sockets.StartLookup("localhost", -1));
  const auto named = sockets.StartLookup("localhost", 100);
  EXPECT_TRUE(::test::RunUntil([&] { return named->Done() != Lookup::Pending; }));
  EXPECT_EQ(named->address, net::kLoopback);

  // A datagram socket bound to port 0 has no endpoint.
  Socket* unbound = sockets.Open(SocketType::Datagram);
  sockets.Bind(*unbound, Sockaddr::Inet(0, 0));
  host::Bytes buffer(16);
  EXPECT_EQ(sockets.Recvfrom(*unbound, buffer, nullptr), -1);
  EXPECT_EQ(sockets.Info(*unbound, kInfoState, nullptr), -1);

  // A stream's end shows as -2.
  const int listener = net::Open(net::Kind::Stream);
  net::Listen(listener);
  Socket* stream = sockets.Open(SocketType::Stream);
  sockets.Connect(*stream, Sockaddr::Inet(net::kLoopback, net::Info(listener)->local.port));
  ASSERT_EQ(net::Wait(listener, net::Condition::Readable, 2s), 0);
  const int server = net::Accept(listener);
  EXPECT_TRUE(::test::RunUntil([&] { return sockets.Info(*stream, kInfoState, nullptr) == 1; }, 2s));
  net::Send(server, host::AsBytes("ab"));
  net::Close(server);
  std::string got;
  int result = 0;
  EXPECT_TRUE(::test::RunUntil(
      [&] {
        result = sockets.Recvfrom(*stream, buffer, nullptr);
        if (result > 0) got.append(buffer.begin(), buffer.begin() + result);
        return result < 0;
      },
      2s));
  EXPECT_EQ(got, "ab");
  EXPECT_EQ(result, -2);
  sockets.Close(stream);
  sockets.Close(unbound);
  net::Close(listener);
}

}  // namespace
}  // namespace kelonet
