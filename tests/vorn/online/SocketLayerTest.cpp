/*
 * Exercises the PsSock calls over the machine's own addresses: setup, refused arguments, streams,
 * datagrams, echo values and transfers that fail. The fixture brings up the network and the layer
 * before each test and shuts the layer down afterwards. Tests that carry data mostly open both
 * ends themselves, send on one handle and receive on the other. A send or receive can return
 * kPsSockOk and still move nothing, so the tests repeat such calls inside RunUntil until the byte
 * count shows progress.
 */
#include <gmock/gmock.h>

#include <numeric>

#include "host/kernel/Faults.h"
#include "host/kernel/Settings.h"
#include "host/modules/Loader.h"
#include "host/net/Network.h"
#include "tests/support/Ports.h"
#include "tests/support/TestConsole.h"
#include "vorn/online/PsSocketLayer.h"

namespace {

using namespace std::chrono_literals;

class SocketLayer : public test::ConsoleTest {
 protected:
  void SetUp() override {
    ASSERT_GT(host::LoadModule("cdrom0:\\VORN\\IOP\\LIBNETB.IRX;1"), 0);
    host::net::Configure({});
    // The interface may come up some time after Configure, so this wait stands before PsSockInit.
    // A missing status counts as not started.
    ASSERT_TRUE(test::RunUntil([] {
      const auto status = host::net::Interface(1);
      return status && status->state == host::net::InterfaceState::Started;
    }));
    ASSERT_EQ(PsSockInit(), kPsSockOk);
  }
  // The result is ignored, so a test may also end with the layer already shut down.
  void TearDown() override { PsSockTerm(); }

  // A failed create is recorded but does not end the test. The handle is then 0, which callers can
  // check before they go on. The limit is the largest datagram size, and the other kinds pass 0.
  static PsSockHandle Create(PsSockKind kind, uint16_t port, const char* host = nullptr, int limit = 0) {
    PsSockHandle handle = 0;
    const PsSockParams params{static_cast<int32_t>(kind), limit};
    EXPECT_EQ(PsSockCreate(&handle, host, port, &params), kPsSockOk);
    return handle;
  }

  /// Everything that arrives until `count` bytes have.
  static host::Bytes ReceiveAll(PsSockHandle handle, size_t count, uint16_t capacity = 4096) {
    host::Bytes all;
    std::vector<uint8_t> buffer(capacity);
    // Each pass takes at most `capacity` bytes, so a small capacity drains the ring in pieces: 300
    // bytes at 7 a time need at least 43 receives. A pass that finds nothing adds nothing and the
    // wait goes on.
    EXPECT_TRUE(test::RunUntil([&] {
      uint16_t got = 0;
      EXPECT_EQ(PsSockRecv(handle, buffer.data(), capacity, &got), kPsSockOk);
      all.insert(all.end(), buffer.begin(), buffer.begin() + got);
      // The last receive may bring more than `count`. The surplus stays in the result, so a
      // caller's comparison with the expected bytes fails on extra data.
      return all.size() >= count;
    }));
    return all;
  }

  static std::string Own() { return host::GetSettings().address; }
};

TEST_F(SocketLayer, StartsOnceWithTheLocalAndBroadcastAddresses) {
  EXPECT_EQ(PsSockInit(), kPsSockAlreadyInitialised);
  char local[kPsSockLocalAddressText], interface[kPsSockInterfaceAddressText], resolved[kPsSockAddressText];
  EXPECT_EQ(PsSockLocalAddress(local), kPsSockOk);
  EXPECT_EQ(PsSockInterfaceAddress(interface), kPsSockOk);
  EXPECT_EQ(local, Own());
  // The interface address that searches go to is the subnet's broadcast address.
  EXPECT_EQ(interface, Own().substr(0, Own().rfind('.')) + ".255");
  EXPECT_EQ(PsSockResolve("localhost", resolved), kPsSockOk);
  EXPECT_STREQ(resolved, "127.0.0.1");
  EXPECT_EQ(PsSockResolve("nowhere", resolved), kPsSockFailed);
  char stamp[32];
  EXPECT_EQ(PsSockBuildStamp(stamp, sizeof stamp), kPsSockOk);
  EXPECT_THAT(stamp, testing::MatchesRegex("(0[1-9]|1[0-2])\\.[0-3][0-9]\\.[0-9]{4}\\.[0-9]{2}\\.[0-9]{2}\\.[0-9]{2}"));
  EXPECT_EQ(PsSockTerm(), kPsSockOk);
  // A second shutdown is refused, but the layer can be started again after it.
  EXPECT_EQ(PsSockTerm(), kPsSockNotInitialised);
  EXPECT_EQ(PsSockInit(), kPsSockOk);
}

TEST_F(SocketLayer, RefusesBadArguments) {
  // Starts at a value other than zero, so the first refusal proves that the call itself clears the
  // handle.
  PsSockHandle handle = 7;
  // Bad combinations give kPsSockBadArgument: kind 1 with a limit of 0, or with a host, and kind 0
  // without a host. Arguments that are well formed but lead nowhere, such as a name that does not
  // resolve, give kPsSockFailed.
  const struct {
    PsSockParams params;
    const char* host;
    uint16_t port;
    int32_t result;
  } cases[] = {
      {{4, 0}, nullptr, 9000, kPsSockUnknownKind},     {{1, 0}, nullptr, 9000, kPsSockBadArgument},
      {{1, 8}, "localhost", 9000, kPsSockBadArgument}, {{0, 0}, nullptr, 9000, kPsSockBadArgument},
      {{2, 0}, nullptr, 0, kPsSockBadArgument},        {{0, 0}, "nowhere", 9000, kPsSockFailed},
      {{0, 0}, "127.0.0.1", 1, kPsSockFailed},  // nobody listens there
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PsSockCreate(&handle, c.host, c.port, &c.params), c.result) << c.params.kind << " " << c.port;
    EXPECT_EQ(handle, 0u);
  }
  // These parameters also hold the unknown kind 4, so the answer shows that the null handle
  // pointer takes precedence over the kind.
  EXPECT_EQ(PsSockCreate(nullptr, nullptr, 1, &cases[0].params), kPsSockBadArgument);
  uint16_t count = 0;
  uint8_t byte = 0;
  EXPECT_EQ(PsSockSend(0x8000'0000u, &byte, 1, &count), kPsSockBadArgument);
  EXPECT_EQ(PsSockClose(0x8000'0000u), kPsSockBadArgument);
}

TEST_F(SocketLayer, CarriesAStreamBothWaysAndReportsTheClose) {
  const uint16_t streamPort = test::FreePorts(1)[0];
  // The listener must exist before the client, because creating a stream connects at once and
  // fails when nobody listens. There is no separate accept: the listener's own handle carries the
  // data of the connection.
  const PsSockHandle listener = Create(PsSockKind::Listener, streamPort);
  const PsSockHandle client = Create(PsSockKind::Stream, streamPort, Own().c_str());
  ASSERT_NE(client, 0u);

  host::Bytes out(6000);
  std::iota(out.begin(), out.end(), 0);
  uint16_t sent = 0;
  ASSERT_EQ(PsSockSend(client, out.data(), static_cast<uint16_t>(out.size()), &sent), kPsSockOk);
  EXPECT_EQ(sent, 4096);  // one ring at a time
  EXPECT_EQ(ReceiveAll(listener, 4096, 1000), host::Bytes(out.begin(), out.begin() + 4096));
  // 1904 of the 6000 bytes are left. While the ring has no room the send succeeds with a count of
  // 0, and the loop ends at the first pass that takes something, so nothing is sent twice.
  ASSERT_TRUE(test::RunUntil([&] {
    EXPECT_EQ(PsSockSend(client, out.data() + 4096, static_cast<uint16_t>(out.size() - 4096), &sent), kPsSockOk);
    return sent > 0;
  }));
  EXPECT_EQ(ReceiveAll(listener, out.size() - 4096), host::Bytes(out.begin() + 4096, out.end()));

  const host::Bytes back(300, 0x5A);
  ASSERT_EQ(PsSockSend(listener, back.data(), 300, &sent), kPsSockOk);
  EXPECT_EQ(ReceiveAll(client, 300, 7), back);
  char peer[kPsSockAddressText];
  EXPECT_EQ(PsSockPeerAddress(client, peer), kPsSockOk);
  EXPECT_EQ(peer, Own());

  EXPECT_EQ(PsSockClose(listener), kPsSockOk);
  // The close takes time to reach the other side, which learns of it from the result of a receive.
  ASSERT_TRUE(test::RunUntil([&] {
    uint8_t byte;
    uint16_t got;
    return PsSockRecv(client, &byte, 1, &got) == kPsSockClosed;
  }));
  EXPECT_EQ(PsSockClose(client), kPsSockOk);
  // A handle that was valid once gives kPsSockFailed, unlike the made-up handle in
  // RefusesBadArguments.
  EXPECT_EQ(PsSockClose(client), kPsSockFailed);
}

TEST_F(SocketLayer, CarriesDatagramsThroughTheRingsInOrder) {
  const std::vector<uint16_t> ports = test::FreePorts(2);
  const uint16_t portA = ports[0], portB = ports[1];
  constexpr int kLimit = 1200;
  const PsSockHandle a = Create(PsSockKind::Datagram, portA, nullptr, kLimit);
  const PsSockHandle b = Create(PsSockKind::Datagram, portB, nullptr, kLimit);
  uint16_t sent = 0;
  host::Bytes big(kLimit + 1, 1);
  EXPECT_EQ(PsSockSendTo(a, Own().c_str(), portB, big.data(), kLimit + 1, &sent), kPsSockFailed);
  // An address with only three numbers is refused.
  EXPECT_EQ(PsSockSendTo(a, "127.0.0", portB, big.data(), 1, &sent), kPsSockFailed);
  // Each number of an address text is kept modulo 256.
  const std::string wrapped = std::to_string(256 + std::stoi(Own())) + Own().substr(Own().find('.'));
  // If the own address starts with 10, the text starts with 266, and 266 modulo 256 is 10 again,
  // so the datagram still reaches b.
  ASSERT_EQ(PsSockSendTo(a, wrapped.c_str(), portB, big.data(), 3, &sent), kPsSockOk);
  ASSERT_EQ(sent, 3);
  ASSERT_TRUE(test::RunUntil([&] {
    char from[kPsSockAddressText];
    uint16_t port = 0, got = 0;
    uint8_t buffer[8];
    EXPECT_EQ(PsSockRecvFrom(b, from, &port, buffer, sizeof buffer, &got), kPsSockOk);
    return got == 3;
  }));

  // Sizes that wrap both rings several times, with skip markers.
  std::vector<host::Bytes> sentOut, received;
  for (int i = 0; i < 60; ++i) {
    // The sizes run 1, 398, 795, 1192, 389 and so on, all different and none above the limit. Each
    // datagram is filled with its own number, so a swapped or repeated one shows in the final
    // comparison.
    host::Bytes datagram(1 + (i * 397) % kLimit, static_cast<uint8_t>(i));
    ASSERT_TRUE(test::RunUntil([&] {
      EXPECT_EQ(PsSockSendTo(a, Own().c_str(), portB, datagram.data(), static_cast<uint16_t>(datagram.size()), &sent),
                kPsSockOk);
      return sent == datagram.size();
    }));
    sentOut.push_back(datagram);
    // Each datagram is received before the next is sent, so the rings wrap without having to hold
    // many at once.
    ASSERT_TRUE(test::RunUntil([&] {
      char from[kPsSockAddressText];
      uint16_t port = 0, got = 0;
      std::vector<uint8_t> buffer(4096);
      EXPECT_EQ(PsSockRecvFrom(b, from, &port, buffer.data(), 4096, &got), kPsSockOk);
      if (got == 0) return false;
      EXPECT_EQ(from, Own());
      EXPECT_EQ(port, portA);
      received.emplace_back(buffer.begin(), buffer.begin() + got);
      return true;
    }));
  }
  EXPECT_EQ(received, sentOut);

  // A small buffer takes the front of a datagram and loses the rest.
  ASSERT_EQ(PsSockSendTo(b, Own().c_str(), portA, big.data(), 100, &sent), kPsSockOk);
  ASSERT_TRUE(test::RunUntil([&] {
    char from[kPsSockAddressText];
    uint16_t port = 0, got = 0, waiting = 0;
    uint8_t buffer[10];
    // The poll must come before the receive, which removes the datagram. It gives the full 100
    // bytes, while the receive gives only the 10 that fit.
    EXPECT_EQ(PsSockPoll(a, &waiting), kPsSockOk);
    EXPECT_EQ(PsSockRecvFrom(a, from, &port, buffer, sizeof buffer, &got), kPsSockOk);
    if (got) {
      EXPECT_EQ(waiting, 100);
    }
    return got == sizeof buffer;
  }));
}

TEST_F(SocketLayer, PollsTheNextDatagramBehindASkipMarker) {
  const std::vector<uint16_t> ports = test::FreePorts(2);
  const uint16_t portA = ports[0], portB = ports[1];
  constexpr int kLimit = 3500;
  const PsSockHandle a = Create(PsSockKind::Datagram, portA, nullptr, kLimit);
  const PsSockHandle b = Create(PsSockKind::Datagram, portB, nullptr, kLimit);
  // The first fills most of b's ring; the second no longer fits behind it and goes to the start, behind a marker.
  for (const uint16_t size : {3000, 1200}) {
    const host::Bytes datagram(size, static_cast<uint8_t>(size));
    uint16_t sent = 0, waiting = 0;
    ASSERT_EQ(PsSockSendTo(a, Own().c_str(), portB, datagram.data(), size, &sent), kPsSockOk);
    ASSERT_EQ(sent, size);
    // On the second pass the poll meets the marker first and has to look past it to report 1200.
    ASSERT_TRUE(test::RunUntil([&] { return PsSockPoll(b, &waiting) == kPsSockOk && waiting > 0; }));
    EXPECT_EQ(waiting, size);
    std::vector<uint8_t> buffer(4096);
    char from[kPsSockAddressText];
    uint16_t port = 0, got = 0;
    // Taking the datagram on each pass leaves the read position near the end of the ring, which
    // the second pass depends on.
    EXPECT_EQ(PsSockRecvFrom(b, from, &port, buffer.data(), 4096, &got), kPsSockOk);
    EXPECT_EQ(got, size);
  }
}

TEST_F(SocketLayer, EchoesTheTwoByteValue) {
  const PsSockHandle echo = Create(PsSockKind::Echo, 0);
  uint8_t queued = 0, got = 0;
  // The send only reports that one request was queued. The value comes back later through
  // PsSockEchoRecv, with the address that answered.
  ASSERT_EQ(PsSockEchoSend(echo, &queued, "127.0.0.1", 0xBEEF), kPsSockOk);
  EXPECT_EQ(queued, 1);
  char from[kPsSockAddressText] = {};
  uint16_t value = 0;
  ASSERT_TRUE(test::RunUntil([&] {
    EXPECT_EQ(PsSockEchoRecv(echo, &got, from, &value), kPsSockOk);
    return got == 1;
  }));
  EXPECT_EQ(value, 0xBEEF);
  EXPECT_STREQ(from, "127.0.0.1");
  // Nobody answers an address off the machine.
  ASSERT_EQ(PsSockEchoSend(echo, &queued, "192.0.2.1", 7), kPsSockOk);
  // There is no event to wait for when no answer is due, so the test allows a fixed time. `got` is
  // still 1 from before, so the 0 below is written by the call.
  test::RunFor(100ms);
  EXPECT_EQ(PsSockEchoRecv(echo, &got, from, &value), kPsSockOk);
  EXPECT_EQ(got, 0);
}

TEST_F(SocketLayer, TakesAnEchoReplyOnlyWhenItIsExactlyTwoBytes) {
  const std::vector<uint16_t> ports = test::FreePorts(2);
  const uint16_t fromPort = ports[0], toPort = ports[1];
  // Plain datagram sockets stand in for the echo kind here, because they let the test choose the
  // length of the reply.
  const PsSockHandle from = Create(PsSockKind::Datagram, fromPort, nullptr, 16);
  const PsSockHandle to = Create(PsSockKind::Datagram, toPort, nullptr, 16);
  // The three-byte reply begins with the same two bytes as the valid one, so only its length can
  // get it refused.
  const struct {
    host::Bytes reply;
    uint8_t got;
  } cases[] = {{{0x34, 0x12, 0x56}, 0}, {{0x01}, 0}, {{0x34, 0x12}, 1}};
  for (const auto& c : cases) {
    uint16_t sent = 0;
    ASSERT_EQ(PsSockSendTo(from, Own().c_str(), toPort, c.reply.data(), static_cast<uint16_t>(c.reply.size()), &sent),
              kPsSockOk);
    ASSERT_EQ(sent, c.reply.size());
    uint16_t waiting = 0;
    ASSERT_TRUE(test::RunUntil([&] { return PsSockPoll(to, &waiting) == kPsSockOk && waiting > 0; }));
    uint8_t got = 9;
    uint16_t value = 0;
    char address[kPsSockAddressText] = {};
    EXPECT_EQ(PsSockEchoRecv(to, &got, address, &value), kPsSockOk);
    EXPECT_EQ(got, c.got) << c.reply.size();
    if (c.got) {
      // The low byte comes first: 0x34 and then 0x12 make 0x1234.
      EXPECT_EQ(value, 0x1234);
      EXPECT_EQ(address, Own());
    }
    // The reply is taken whatever its length.
    EXPECT_EQ(PsSockPoll(to, &waiting), kPsSockOk);
    // A refused reply left in the ring would be read in place of the next case's reply.
    EXPECT_EQ(waiting, 0) << c.reply.size();
  }
}

TEST_F(SocketLayer, ReportsATransferThatTheKernelDoesNotQueue) {
  const std::vector<uint16_t> ports = test::FreePorts(3);
  const uint16_t portA = ports[0], portB = ports[1], streamPort = ports[2];
  const PsSockHandle a = Create(PsSockKind::Datagram, portA, nullptr, 64);
  const PsSockHandle b = Create(PsSockKind::Datagram, portB, nullptr, 64);
  const uint8_t bytes[4] = {1, 2, 3, 4};
  uint16_t sent = 0, waiting = 0;
  ASSERT_EQ(PsSockSendTo(a, Own().c_str(), portB, bytes, 4, &sent), kPsSockOk);
  // The datagram has to be in b's ring before the fault is set, so that the fault meets the return
  // of the block and not the delivery.
  ASSERT_TRUE(test::RunUntil([&] { return PsSockPoll(b, &waiting) == kPsSockOk && waiting > 0; }));
  // The freed block cannot go back to the service: the datagram is not reported as taken.
  host::InjectFault(host::FaultSite::SifDma);
  char from[kPsSockAddressText];
  // `got` starts at 9 to show that the failed receive sets it to 0.
  uint16_t port = 0, got = 9;
  uint8_t buffer[8];
  EXPECT_EQ(PsSockRecvFrom(b, from, &port, buffer, sizeof buffer, &got), kPsSockFailed);
  EXPECT_EQ(got, 0);
  host::InjectFault(host::FaultSite::SifDma);
  EXPECT_EQ(PsSockSendTo(a, Own().c_str(), portB, bytes, 4, &sent), kPsSockFailed);
  // `sent` still held 4 from the first send, so the failed call must have cleared it.
  EXPECT_EQ(sent, 0);

  // A stream says so and carries on.
  const PsSockHandle listener = Create(PsSockKind::Listener, streamPort);
  const PsSockHandle client = Create(PsSockKind::Stream, streamPort, Own().c_str());
  ASSERT_NE(listener, 0u);
  // Drops the text printed so far, so that the message checked below belongs to this send.
  TakeText();
  host::InjectFault(host::FaultSite::SifDma);
  // Unlike the datagram calls above, the stream send returns kPsSockOk and counts all 4 bytes.
  // Here the failed transfer shows only in the console text.
  EXPECT_EQ(PsSockSend(client, bytes, 4, &sent), kPsSockOk);
  EXPECT_EQ(sent, 4);
  EXPECT_THAT(TakeText(), testing::HasSubstr("Error DMAing data to IOP memory!!!\n"));
}

}  // namespace
