/*
 * Sends pings through the client and polls for the replies, which wait in the service until they
 * are fetched. A loopback address is answered, one outside it is not, and the number of waiting
 * replies is limited.
 */
#include <gmock/gmock.h>

#include "host/base/ByteReader.h"
#include "host/net/Network.h"
#include "tests/iop/kelonet/Client.h"

namespace kelonet {
namespace {

using namespace std::chrono_literals;
namespace net = host::net;

class Ping : public test::KelonetTest {
 protected:
  Ping() { handle = static_cast<uint32_t>(client.Call(kPing, kCreate).result); }
  int32_t Request(net::Ipv4 address, std::string_view text) {
    return client.Call(kPing, kPingRequest, {.arg0 = handle, .arg1 = address, .arg2 = client.Text(text), .arg3 = ~0u})
        .result;
  }
  test::Reply Response(size_t capacity = 64) { return client.Call(kPing, kPingResponse, {.arg0 = handle}, capacity); }

  test::Client client;
  uint32_t handle = 0;
};

TEST_F(Ping, RepliesComeBackWithSenderTimeAndPayload) {
  ASSERT_NE(handle, 0u);
  const int32_t sequence = Request(net::MakeIpv4(127, 0, 0, 1), "abc");
  EXPECT_GT(sequence, 0);
  test::Reply reply;
  // Each poll overwrites reply, so the one that ends the wait is still there to be examined.
  ASSERT_TRUE(::test::RunUntil([&] { return (reply = Response()).result != 0; }, 10s));
  EXPECT_EQ(reply.result, sequence);
  // The payload is "abc" and its closing NUL, 4 bytes.
  ASSERT_EQ(reply.length, kPingReplyHeader + 4);
  host::ByteReader words(reply.output);
  EXPECT_EQ(words.U32(), static_cast<uint32_t>(sequence));
  EXPECT_EQ(words.U32(), net::kLoopback);
  EXPECT_GE(words.I32(), 0);
  EXPECT_EQ(std::string(host::AsText(words.Take(4))), std::string("abc\0", 4));
  EXPECT_THAT(TakeText(), testing::HasSubstr("PingCallback: from=7f000001"));
  // Fetching a reply removes it, so nothing is left.
  EXPECT_EQ(Response().result, 0);

  // Only eight replies wait; a small buffer takes none.
  for (int i = 0; i < 9; ++i) Request(net::MakeIpv4(127, 0, 0, 1), "x");
  ::test::RunFor(1s);
  // 11 bytes are one short of the sequence, sender and time words, 12 in all. The refused reply
  // stays queued, as the count of 8 below shows.
  EXPECT_EQ(Response(11).result, 0);
  int waiting = 0;
  while (Response().result != 0) ++waiting;
  EXPECT_EQ(waiting, 8);

  // Nobody answers outside loopback.
  Request(net::MakeIpv4(10, 0, 0, 1), "x");
  ::test::RunFor(1s);
  EXPECT_EQ(Response().result, 0);
}

}  // namespace
}  // namespace kelonet
