/*
 * Drives the console's network layer through its public functions: streams, datagrams, waits,
 * injected faults, name lookup, echo requests and interface events. The socket tests open sockets,
 * use Wait to let data or a state change arrive, then check what Receive, Info or Pending report.
 * GetSettings and InjectFault change shared state, so they are set just before the calls they are
 * meant to affect. Durations are mostly measured with Now, the console's clock, and one test
 * compares it with the real clock.
 */
#include <gmock/gmock.h>

#include <chrono>

#include "host/kernel/Faults.h"
#include "host/kernel/Settings.h"
#include "host/kernel/Thread.h"
#include "host/net/Network.h"
#include "tests/support/TestConsole.h"

namespace host::net {
namespace {

using namespace std::chrono_literals;
using test::RunFor;
using testing::ElementsAre;

// Info is empty for a closed socket and is dereferenced unchecked here, so the socket must still
// be open.
uint16_t PortOf(int socket) { return Info(socket)->local.port; }

// The wait comes first because Receive does not block. A negative result is turned into text such
// as "error -1", so a failed comparison shows the code instead of building a string from a
// negative length.
std::string ReceiveText(int socket, Endpoint* from = nullptr) {
  EXPECT_EQ(Wait(socket, Condition::Readable, 2s), 0);
  Bytes buffer(600);
  const int size = Receive(socket, buffer, from);
  return size < 0 ? "error " + std::to_string(size) : std::string(buffer.begin(), buffer.begin() + size);
}

/// A connected pair of stream sockets on the console's address.
struct Connection {
  // The order matters: the listener must be listening before the client connects to its port.
  // Connect may return before the connection stands, hence the wait for Connected. A listener
  // becomes Readable when a connection is ready to be accepted, so Accept must follow that wait.
  Connection() {
    listener = Open(Kind::Stream);
    EXPECT_EQ(Listen(listener), 0);
    client = Open(Kind::Stream);
    EXPECT_EQ(Connect(client, {OwnAddress(), PortOf(listener)}), 0);
    EXPECT_EQ(Wait(client, Condition::Connected, 2s), 0);
    EXPECT_EQ(Wait(listener, Condition::Readable, 2s), 0);
    server = Accept(listener, &clientEnd);
  }
  int listener, client, server;
  Endpoint clientEnd;
};

class Network : public test::ConsoleTest {};

TEST_F(Network, StreamsCarryBytesBothWaysAndTellTheirEnds) {
  // Set before the Connection is built, because its constructor reads OwnAddress and the client's
  // local address is checked against this value.
  GetSettings().address = "127.0.0.2";
  Connection connection;
  ASSERT_GT(connection.server, 0);
  EXPECT_EQ(connection.clientEnd, Info(connection.client)->local);
  EXPECT_EQ(Info(connection.client)->local.address, MakeIpv4(127, 0, 0, 2));
  EXPECT_EQ(Info(connection.client)->state, ConnectionState::Established);
  EXPECT_EQ(Info(connection.listener)->state, ConnectionState::Listening);
  Bytes buffer(8);
  // Nothing has been sent yet. An open but empty stream gives kWouldBlock, which callers can tell
  // apart from kClosed.
  EXPECT_EQ(Receive(connection.server, buffer), kWouldBlock);

  EXPECT_EQ(Send(connection.client, AsBytes("hello")), 5);
  EXPECT_EQ(ReceiveText(connection.server), "hello");
  EXPECT_EQ(Send(connection.server, AsBytes("back")), 4);
  EXPECT_EQ(ReceiveText(connection.client), "back");

  EXPECT_EQ(Send(connection.client, AsBytes("last")), 4);
  // Ends one direction only. The server still reads "last", sent before the shutdown, and gets
  // kClosed after it, while its own "still" reaches the client.
  EXPECT_EQ(ShutDownSending(connection.client), 0);
  EXPECT_EQ(Info(connection.client)->state, ConnectionState::Ending);
  EXPECT_EQ(ReceiveText(connection.server), "last");
  EXPECT_EQ(Info(connection.server)->state, ConnectionState::PeerEnded);
  EXPECT_EQ(Receive(connection.server, buffer), kClosed);
  EXPECT_EQ(Send(connection.server, AsBytes("still")), 5);
  EXPECT_EQ(ReceiveText(connection.client), "still");
}

TEST_F(Network, RefusedConnectionAndMisuseGiveErrors) {
  // Opening a socket and closing it again yields a port that was free a moment ago, so nothing
  // should be listening there.
  const int probe = Open(Kind::Stream);
  const uint16_t unused = PortOf(probe);
  Close(probe);
  const int client = Open(Kind::Stream);
  const int result = Connect(client, {kLoopback, unused});
  // A refusal may come at once as the result of Connect, or later after it returned 0. In the
  // second case the wait for Connected also ends with 0, so its result does not prove success; the
  // error has to be read from Info.
  if (result == 0) {
    EXPECT_EQ(Wait(client, Condition::Connected, 2s), 0);
  }
  EXPECT_EQ(Info(client)->error, kRefused);
  EXPECT_EQ(Send(client, AsBytes("x")), kRefused);

  const int datagram = Open(Kind::Datagram);
  EXPECT_EQ(Listen(datagram), kWrongKind);
  EXPECT_EQ(Send(datagram, AsBytes("x")), kNotConnected);
  EXPECT_EQ(Close(datagram), 0);
  EXPECT_EQ(Close(datagram), kBadSocket);
  Bytes buffer(4);
  EXPECT_EQ(Receive(datagram, buffer), kBadSocket);
  EXPECT_FALSE(Info(datagram));

  // Port 0 asks for a free port. Opening a second datagram socket on the port that was given must
  // then fail.
  const int first = Open(Kind::Datagram, 0);
  EXPECT_EQ(Open(Kind::Datagram, PortOf(first)), kInUse);
}

TEST_F(Network, DatagramsComeWithTheirSenderAndBroadcastsReachEveryConsole) {
  // A socket keeps the address that was set when it was opened. Changing the setting between the
  // two calls to Open makes them act as two consoles, which is also why both can hold the same
  // port.
  GetSettings().address = "127.0.0.3";
  const int other = Open(Kind::Datagram);
  const uint16_t port = PortOf(other);
  GetSettings().address = "127.0.0.2";
  const int own = Open(Kind::Datagram, port);
  ASSERT_GT(own, 0);

  EXPECT_EQ(SendTo(own, AsBytes("to three"), {MakeIpv4(127, 0, 0, 3), port}), 8);
  Endpoint from;
  EXPECT_EQ(ReceiveText(other, &from), "to three");
  EXPECT_EQ(from, (Endpoint{MakeIpv4(127, 0, 0, 2), port}));

  EXPECT_EQ(SendTo(own, AsBytes("everyone"), {kLimitedBroadcast, port}), 8);
  EXPECT_EQ(ReceiveText(other), "everyone");
  // The sender's own socket is on the broadcast port too, so it receives a copy.
  EXPECT_EQ(ReceiveText(own), "everyone");

  // A datagram longer than the buffer loses its rest; Pending tells its size first.
  EXPECT_EQ(SendTo(other, AsBytes("0123456789"), {MakeIpv4(127, 0, 0, 2), port}), 10);
  EXPECT_EQ(Wait(own, Condition::Readable, 2s), 0);
  EXPECT_EQ(Pending(own), 10);
  Bytes small(4);
  EXPECT_EQ(Receive(own, small), 4);
  EXPECT_EQ(Pending(own), 0);
  EXPECT_EQ(Receive(own, small), kWouldBlock);
}

TEST_F(Network, WaitsEndByTimeAbortOrClose) {
  const int socket = Open(Kind::Datagram);
  const Time start = Now();
  // Read next to the console time so that both spans cover the same Wait. The real span is held to
  // 250ms, not 300ms, which leaves some slack between the two clocks.
  const auto realStart = std::chrono::steady_clock::now();
  EXPECT_EQ(Wait(socket, Condition::Readable, 300ms), kTimedOut);
  EXPECT_GE(Now() - start, 300ms);
  // An open socket holds the console to real time.
  EXPECT_GE(std::chrono::steady_clock::now() - realStart, 250ms);

  int aborted = 0, closed = 0;
  Thread aborter(Processor::Iop, "aborter", 10, [&] { aborted = Wait(socket, Condition::Readable); });
  // Lets the thread enter its Wait, since Abort needs a waiter to end. The second run gives the
  // thread time to store its result before it is checked.
  RunFor(5ms);
  EXPECT_EQ(Abort(socket), 0);
  RunFor(5ms);
  EXPECT_EQ(aborted, kAborted);
  // The 10s limit is far beyond the few milliseconds run here, so the wait can end only through
  // Close.
  Thread closer(Processor::Iop, "closer", 10, [&] { closed = Wait(socket, Condition::Readable, 10s); });
  RunFor(5ms);
  Close(socket);
  RunFor(5ms);
  EXPECT_EQ(closed, kBadSocket);
}

TEST_F(Network, FaultsLoseDatagramsAndFailStreams) {
  // Built before a fault is injected, so that setting up the streams does not use it up.
  Connection connection;
  const int receiver = Open(Kind::Datagram);
  const int sender = Open(Kind::Datagram);
  const Endpoint target{kLoopback, PortOf(receiver)};
  // One injected fault spoils one operation. The first SendTo still returns 4, as a sender cannot
  // see a lost datagram, and the second gets through.
  InjectFault(FaultSite::Network);
  EXPECT_EQ(SendTo(sender, AsBytes("lost"), target), 4);
  EXPECT_EQ(SendTo(sender, AsBytes("kept"), target), 4);
  EXPECT_EQ(ReceiveText(receiver), "kept");

  // On a stream the fault is reported, and nothing of the failed call is sent: the server reads
  // "abc" once. The connection stays usable.
  InjectFault(FaultSite::Network);
  EXPECT_EQ(Send(connection.client, AsBytes("abc")), kFailed);
  EXPECT_EQ(Send(connection.client, AsBytes("abc")), 3);
  EXPECT_EQ(ReceiveText(connection.server), "abc");

  Ipv4 address = 0;
  // For a lookup the fault looks like a missing answer. Even "localhost" then uses up its whole 2s
  // of console time.
  InjectFault(FaultSite::Network);
  const Time start = Now();
  EXPECT_EQ(LookUp("localhost", address, 2s), kTimedOut);
  EXPECT_GE(Now() - start, 2s);
}

TEST_F(Network, APoorLinkLosesSomeDatagramsAndDelaysTheRest) {
  GetSettings().datagramLossPercent = 10;
  GetSettings().datagramDelayMs = 100;
  const int receiver = Open(Kind::Datagram);
  const int sender = Open(Kind::Datagram);
  const Endpoint target{kLoopback, PortOf(receiver)};
  constexpr int kSent = 300;
  const Time start = Now();
  for (int i = 0; i < kSent; ++i) EXPECT_EQ(SendTo(sender, AsBytes("x"), target), 1);
  // Shorter than the 100ms delay, so nothing may have arrived yet.
  EXPECT_EQ(Wait(receiver, Condition::Readable, 90ms), kTimedOut);
  // The loop below counts arrivals until a 300ms wait, three times the delay, brings nothing.
  int received = 0;
  Bytes buffer(8);
  while (Wait(receiver, Condition::Readable, 300ms) == 0 && Receive(receiver, buffer) == 1) ++received;
  EXPECT_GE(Now() - start, 100ms);
  // A loss of 10 percent leaves about 270 of 300. The count must lie strictly between 255 and 285,
  // which allows for chance.
  EXPECT_GT(received, kSent * 85 / 100);
  EXPECT_LT(received, kSent * 95 / 100);

  // One sent on a socket that closes on the way is lost; the rest of the stack carries on.
  EXPECT_EQ(SendTo(sender, AsBytes("x"), target), 1);
  Close(sender);
  EXPECT_EQ(Wait(receiver, Condition::Readable, 300ms), kTimedOut);
}

TEST_F(Network, NamesComeFromTheTable) {
  // Stored with capitals and looked up in lower case below, so matching must ignore case.
  GetSettings().hostNames["Lobby.Example"] = "127.0.0.9";
  const struct {
    const char* name;
    int result;
    Ipv4 address;
  } cases[] = {{"localhost", 0, kLoopback},
               {"lobby.example", 0, MakeIpv4(127, 0, 0, 9)},
               {"10.1.2.3", 0, MakeIpv4(10, 1, 2, 3)},
               {"10.1.2.256", kNotFound, 0},
               {"elsewhere.example", kNotFound, 0}};
  for (const auto& c : cases) {
    Ipv4 address = 0;
    EXPECT_EQ(LookUp(c.name, address, 1s), c.result) << c.name;
    EXPECT_EQ(address, c.address) << c.name;
  }
  // Exactly four parts are needed, and even a trailing space is refused.
  EXPECT_EQ(ParseIpv4("1.2.3"), std::nullopt);
  EXPECT_EQ(ParseIpv4("1.2.3.4 "), std::nullopt);
  EXPECT_EQ(Ipv4Text(MakeIpv4(192, 168, 0, 7)), "192.168.0.7");
}

TEST_F(Network, EchoRequestsToLoopbackAreAnswered) {
  GetSettings().address = "127.0.0.2";
  const int socket = Open(Kind::Echo);
  // An echo socket takes the whole packet: 20 bytes of IPv4 header, 8 of ICMP header and 3 of
  // data, 31 in all. Offset 16 holds the destination address and offset 12 the source, both
  // big-endian.
  Bytes request(20 + 8 + 3);
  StoreScalar(&request[16], MakeIpv4(127, 0, 0, 5), std::endian::big);
  request[20] = 8;                         // echo request
  request[24] = 0x12, request[26] = 0x34;  // identifier and sequence
  request[28] = 'a', request[29] = 'b', request[30] = 'c';
  EXPECT_EQ(SendTo(socket, request, {MakeIpv4(127, 0, 0, 5), 0}), 31);
  Bytes reply(64);
  Endpoint from;
  EXPECT_EQ(Wait(socket, Condition::Readable, 1s), 0);
  ASSERT_EQ(Receive(socket, reply, &from), 31);
  EXPECT_EQ(from.address, MakeIpv4(127, 0, 0, 5));
  EXPECT_EQ(reply[20], 0);  // echo reply
  EXPECT_EQ(LoadScalar<Ipv4>(&reply[12], std::endian::big), MakeIpv4(127, 0, 0, 5));
  EXPECT_EQ(LoadScalar<Ipv4>(&reply[16], std::endian::big), MakeIpv4(127, 0, 0, 2));
  // Identifier, sequence and data must return unchanged. Bytes 20 to 23 are left out because type
  // and checksum differ in a reply.
  EXPECT_TRUE(std::equal(request.begin() + 24, request.end(), reply.begin() + 24));
  // Internet checksum over the 11 ICMP bytes: big-endian 16-bit words are added, the odd last byte
  // is padded with zero, and carries are folded back in. A message that includes its correct
  // checksum sums to 0xFFFF.
  uint32_t sum = 0;
  for (size_t i = 20; i < 31; i += 2) sum += reply[i] << 8 | (i + 1 < 31 ? reply[i + 1] : 0);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  EXPECT_EQ(sum, 0xFFFFu);

  EXPECT_EQ(SendTo(socket, request, {MakeIpv4(10, 0, 0, 1), 0}), 31);
  EXPECT_EQ(Wait(socket, Condition::Readable, 200ms), kTimedOut);
}

TEST_F(Network, ConfigurationBringsTheInterfaceUpWithItsEvents) {
  std::vector<std::pair<Time, InterfaceEvent>> events;
  AddEventHandler([&](int id, InterfaceEvent event) {
    EXPECT_EQ(id, 1);
    events.emplace_back(Now(), event);
  });
  EXPECT_TRUE(Interfaces().empty());
  const Time start = Now();
  EXPECT_EQ(Configure({.kind = InterfaceKind::Ethernet, .dhcp = true}), 0);
  // Name servers appearing marks the end of the configuration, so all three events must have come
  // by then.
  EXPECT_TRUE(test::RunUntil([] { return !NameServers().empty(); }, 3s));
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].second, InterfaceEvent::Configured);
  EXPECT_EQ(events[1].second, InterfaceEvent::Attached);
  EXPECT_LE(events[1].first - start, 100ms);
  EXPECT_EQ(events[2].second, InterfaceEvent::Started);
  EXPECT_LE(events[2].first - start, 2s);
  EXPECT_THAT(Interfaces(), ElementsAre(1));
  const InterfaceStatus status = *Interface(1);
  EXPECT_EQ(status.state, InterfaceState::Started);
  EXPECT_EQ(status.flags, kUp | kRunning | kDhcp);
  EXPECT_EQ(status.address, OwnAddress());
  EXPECT_TRUE(status.linkUp);

  events.clear();
  EXPECT_EQ(TakeDown(1), 0);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].second, InterfaceEvent::Stopped);
  EXPECT_EQ(events[1].second, InterfaceEvent::Detached);
  EXPECT_EQ(TakeDown(1), kNotFound);

  // Without an adaptor Configure still returns 0, but neither events nor an interface follow.
  GetSettings().networkAdaptor = false;
  events.clear();
  EXPECT_EQ(Configure({}), 0);
  RunFor(3s);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(Interfaces().empty());
}

TEST_F(Network, DialUpReportsItsProgressAndTheModemsFailure) {
  std::vector<InterfaceEvent> events;
  AddEventHandler([&](int, InterfaceEvent event) { events.push_back(event); });
  const Configuration dialUp{.kind = InterfaceKind::DialUp, .phoneNumbers = {"5550100"}};
  Configure(dialUp);
  RunFor(100ms);
  EXPECT_EQ(Interface(1)->statusText, "Dialing");
  EXPECT_EQ(Interface(1)->flags & (kHasStatusText | kPpp), kHasStatusText | kPpp);
  std::vector<std::string> texts;
  EXPECT_TRUE(test::RunUntil(
      [&] {
        // Keeps a text only when it changes, and does so before testing the state, so that
        // "Connected" is recorded too.
        const std::string text = Interface(1)->statusText;
        if (texts.empty() || texts.back() != text) texts.push_back(text);
        return Interface(1)->state == InterfaceState::Started;
      },
      3s));
  EXPECT_THAT(texts, ElementsAre("Dialing", "LCP", "Auth", "IPCP", "Connected"));

  FailNextDial("BUSY");
  events.clear();
  Configure(dialUp);
  // The first test guards the dereference, as there may be no interface at that moment.
  EXPECT_TRUE(test::RunUntil([] { return Interface(1) && Interface(1)->state == InterfaceState::Failed; }, 3s));
  EXPECT_EQ(Interface(1)->statusText, "BUSY");
  EXPECT_EQ(events.back(), InterfaceEvent::Failed);
}

}  // namespace
}  // namespace host::net
