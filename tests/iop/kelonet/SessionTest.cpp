/*
 * Plays the server for the session group: the fixture listens on a local port, and the tests
 * exchange framed messages between that socket and a session driven by remote calls. A session
 * reports the start and the loss of its connection as marker messages, delivered through the same
 * receive call and in order with the data. The tests therefore fetch the connected marker before
 * they look for messages, and the disconnected marker after the last one. They also cover the
 * limits of the input buffer and the message kept while there is no connection.
 */
#include <gmock/gmock.h>

#include "host/base/ByteReader.h"
#include "host/base/ByteWriter.h"
#include "host/net/Network.h"
#include "iop/kelonet/Sockets.h"
#include "tests/iop/kelonet/Client.h"

namespace kelonet {
namespace {

using namespace std::chrono_literals;
namespace net = host::net;

// Big-endian frame: a kind of four characters, the value at offset 4 and the length at offset 8,
// then the body. The length counts the header as well as the body.
host::Bytes Message(std::string_view kind, uint32_t value, std::string_view body) {
  host::ByteWriter writer(std::endian::big);
  writer.Text(kind).U32(value).U32(static_cast<uint32_t>(kMessageHeaderSize + body.size())).Text(body);
  return writer.Release();
}

// A marker has four 0xFF bytes as its kind and no body, so its length is that of the header.
host::Bytes Marker(uint32_t value) { return Message("\xFF\xFF\xFF\xFF", value, ""); }

class SessionTest : public test::KelonetTest {
 protected:
  SessionTest() : listener(net::Open(net::Kind::Stream)) {
    // The port is not chosen here; it is read back from the listening socket and put into the
    // address that Connect passes on.
    net::Listen(listener);
    handle = static_cast<uint32_t>(client.Call(kSession, kCreate, {.arg1 = 1024}).result);
    host::Bytes address(kSockaddrSize);
    Sockaddr::Inet(net::kLoopback, net::Info(listener)->local.port).ToBytes(address);
    server = client.Block(address);
  }

  int32_t Connect() { return client.Call(kSession, kConnect, {.arg0 = handle, .arg2 = server}).result; }
  // Gives 0 when the session is connected and -1 when it is not, although in that case the message
  // is kept for later.
  int32_t Send(host::ByteView message) {
    return client
        .Call(kSession, kSend, {.arg0 = handle, .arg2 = client.Block(message), .arg3 = uint32_t(message.size())})
        .result;
  }
  /// The next message, waiting for one; empty when none came.
  host::Bytes Receive(size_t capacity = 2048) {
    test::Reply reply;
    (void)::test::RunUntil(
        [&] { return (reply = client.Call(kSession, kReceive, {.arg0 = handle}, capacity)).result != -1; }, 5s);
    if (reply.result > 0) {
      EXPECT_EQ(reply.result, static_cast<int32_t>(reply.output.size()));
    }
    return reply.output;
  }
  int Accept() {
    EXPECT_EQ(net::Wait(listener, net::Condition::Readable, 5s), 0);
    return net::Accept(listener);
  }
  // Collects up to size bytes and returns fewer when nothing arrives for 1 s or the connection
  // ends. It asks for just the missing bytes, so what follows them stays unread.
  static host::Bytes Read(int connection, size_t size) {
    host::Bytes bytes;
    while (bytes.size() < size && net::Wait(connection, net::Condition::Readable, 1s) == 0) {
      host::Bytes buffer(size - bytes.size());
      const int got = net::Receive(connection, buffer);
      if (got <= 0) break;
      bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + got);
    }
    return bytes;
  }

  int listener;
  test::Client client;
  uint32_t handle = 0, server = 0;
};

TEST_F(SessionTest, CarriesWholeMessagesBetweenMarkers) {
  ASSERT_NE(handle, 0u);
  ASSERT_EQ(Connect(), 0);
  // A second connect is refused while the first one stands.
  EXPECT_EQ(Connect(), -1);
  const int connection = Accept();
  ASSERT_GT(connection, 0);
  EXPECT_EQ(Receive(), Marker(kConnectedValue));

  // Messages split across reads come out whole, one at a time.
  const host::Bytes first = Message("chat", 7, "hello there"), ping = Message("~png", 1000, "");
  host::Bytes stream = first;
  stream.insert(stream.end(), ping.begin(), ping.end());
  // Five bytes end inside the header, before the length is known. The rest then brings the end of
  // one message and the whole of the next in a single send.
  net::Send(connection, host::ByteView(stream).first(5));
  ::test::RunFor(300ms);
  net::Send(connection, host::ByteView(stream).subspan(5));
  EXPECT_EQ(Receive(first.size() - 1).size(), 0u);  // too small: -2, and the message stays
  EXPECT_EQ(client.Call(kSession, kReceive, {.arg0 = handle}, first.size() - 1).result, -2);
  EXPECT_EQ(Receive(), first);
  EXPECT_EQ(Receive(), ping);

  // The server's clock moves on with ours.
  ::test::RunFor(500ms);
  // The value 0 is replaced on the way out. The server's ping said 1000, and at least 500 ms have
  // passed since, so the echoed clock has to lie from 1500 up to 1900.
  EXPECT_EQ(Send(Message("~png", 0, "")), 0);
  const host::Bytes echoed = Read(connection, kMessageHeaderSize);
  ASSERT_EQ(echoed.size(), kMessageHeaderSize);
  const uint32_t clock = host::LoadScalar<uint32_t>(&echoed[4], std::endian::big);
  EXPECT_GE(clock, 1500u);
  EXPECT_LT(clock, 1900u);

  const auto status = client.Call(kSession, kStatus, {.arg0 = handle}, 128);
  ASSERT_EQ(status.length, 128u);
  host::ByteReader words(host::ByteView(status.output).subspan(kSessionState));
  EXPECT_EQ(words.U32(), kSessionConnected);
  // The local address is the machine's own, although the connection was made over loopback.
  EXPECT_EQ(Sockaddr::FromBytes(host::ByteView(status.output).subspan(kSessionLocal)).address, net::OwnAddress());

  net::Close(connection);
  EXPECT_EQ(Receive(), Marker(kDisconnectedValue));
  EXPECT_EQ(client.Call(kSession, kReceive, {.arg0 = handle}).result, -1);
  ::test::RunFor(300ms);
  // The listener is still open, but with no message waiting the session does not reconnect, which
  // would have brought a connected marker.
  EXPECT_EQ(client.Call(kSession, kReceive, {.arg0 = handle}).result, -1);
}

TEST_F(SessionTest, TakesAMessageThatFillsItsBufferAndStillMarksTheLostConnection) {
  // A message as long as the buffer, or one that leaves less room behind it than a marker takes; and one longer than
  // the buffer could ever hold, which ends the connection.
  const struct {
    // With a minimum buffer of 256 bytes, a message of 250 leaves 6, less than the 12 of a marker.
    size_t length;
    bool taken;
  } cases[] = {{kMinSessionBuffer, true}, {250, true}, {300, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    // Each case makes a session of its own with the smallest buffer and destroys it at the end.
    handle = static_cast<uint32_t>(client.Call(kSession, kCreate, {.arg1 = kMinSessionBuffer}).result);
    ASSERT_EQ(Connect(), 0);
    const int connection = Accept();
    ASSERT_GT(connection, 0);
    EXPECT_EQ(Receive(), Marker(kConnectedValue));
    // The body is shortened by the header so that the whole message has the length of the case.
    const host::Bytes message = Message("full", 3, std::string(c.length - kMessageHeaderSize, 'x'));
    // The connection drops while the message still waits in the buffer, so the marker must wait behind it.
    net::Send(connection, message);
    ::test::RunFor(300ms);
    net::Close(connection);
    ::test::RunFor(300ms);
    if (c.taken) {
      EXPECT_EQ(Receive(), message);
    }
    EXPECT_EQ(Receive(), Marker(kDisconnectedValue));
    EXPECT_EQ(client.Call(kSession, kReceive, {.arg0 = handle}).result, -1);
    EXPECT_EQ(client.Call(kSession, kDestroy, {.arg0 = handle}).result, 0);
  }
}

TEST_F(SessionTest, TakesTheInputBufferItIsGivenAndAtLeast256Bytes) {
  // Sizes below 256 are raised to it, larger ones are taken as asked.
  const struct { uint32_t asked, size; } cases[] = {{0, 256}, {100, 256}, {1000, 1000}, {200000, 200000}};
  for (const auto& c : cases) {
    const uint32_t other = static_cast<uint32_t>(client.Call(kSession, kCreate, {.arg1 = c.asked}).result);
    ASSERT_NE(other, 0u) << c.asked;
    const auto status = client.Call(kSession, kStatus, {.arg0 = other}, kSessionBuffer);
    EXPECT_EQ(host::ByteReader(host::ByteView(status.output).subspan(kSessionBufferSize)).U32(), c.size);
    EXPECT_EQ(client.Call(kSession, kDestroy, {.arg0 = other}).result, 0);
  }
  // Creation reports failure as handle 0. The size is 16 bytes below 4 GiB.
  EXPECT_EQ(client.Call(kSession, kCreate, {.arg1 = 0xFFFF'FFF0}).result, 0) << "more than memory holds";
}

TEST_F(SessionTest, KeepsTheNewestMessageUntilItReconnects) {
  ASSERT_EQ(Connect(), 0);
  int connection = Accept();
  EXPECT_EQ(Receive(), Marker(kConnectedValue));
  // A header that announces more than a message may hold ends the connection.
  net::Send(connection, host::ByteView(Message("huge", 0, "")).first(8));
  // The first 8 bytes were the kind and the value; these four are the length field, here 40000 in
  // place of the true one.
  host::Bytes huge(4);
  host::StoreScalar<uint32_t>(huge.data(), 40000, std::endian::big);
  net::Send(connection, huge);
  EXPECT_EQ(Receive(), Marker(kDisconnectedValue));
  net::Close(connection);

  // A message sent meanwhile waits for the reconnection, which the next idle pass makes.
  const host::Bytes waiting = Message("wait", 1, "until connected");
  EXPECT_EQ(Send(waiting), -1);
  // Nobody called Connect again: the waiting message made the session reconnect by itself.
  connection = Accept();
  ASSERT_GT(connection, 0);
  EXPECT_EQ(Receive(), Marker(kConnectedValue));
  // Asks for one byte more than the message has, so a second copy or stray data would show. The
  // read then ends after 1 s of silence.
  EXPECT_EQ(Read(connection, waiting.size() + 1), waiting);

  // With the server gone, only the newest message waits.
  net::Close(listener);
  // The listener was closed first, so the session cannot reconnect and deliver the messages sent
  // below.
  net::Close(connection);
  EXPECT_EQ(Receive(), Marker(kDisconnectedValue));
  EXPECT_EQ(Send(Message("old!", 1, "first")), -1);
  const host::Bytes newest = Message("new!", 2, "second");
  EXPECT_EQ(Send(newest), -1);
  const auto status = client.Call(kSession, kStatus, {.arg0 = handle}, kSessionBuffer);
  // The two messages differ in length by one byte, "first" against "second", so the pending length
  // tells which of them was kept.
  EXPECT_EQ(host::ByteReader(host::ByteView(status.output).subspan(kSessionPendingLength)).U32(), newest.size());
}

}  // namespace
}  // namespace kelonet
