/*
 * Checks the request ring beneath the groups: how a client attaches, how requests are matched by
 * slot and sequence number, and how handlers are found in the member table. Some tests run against
 * the complete service, others against a bare Rpc with handlers of their own, so that registration
 * can be followed entry by entry. A request is placed in a slot, announced with a wake-up and
 * answered while console time runs, so a refusal shows as an answer that has not come after a set
 * time. The library's comparison, checksum and nesting lock are tested at the end.
 */
#include <gmock/gmock.h>

#include "host/base/ByteReader.h"
#include "host/kernel/Faults.h"
#include "host/modules/Loader.h"
#include "host/sif/Dma.h"
#include "iop/kelonet/Groups.h"
#include "iop/kelonet/Library.h"
#include "iop/kelonet/Rpc.h"
#include "tests/iop/kelonet/Client.h"
#include "tests/support/TestConsole.h"

namespace kelonet {
namespace {

using namespace std::chrono_literals;
using test::Client;
using ::test::RunFor;
using testing::HasSubstr;

class Protocol : public test::KelonetTest {
 protected:
  // One to three bytes left over at the end are dropped.
  static std::vector<uint32_t> Words(host::ByteView bytes) {
    std::vector<uint32_t> words;
    host::ByteReader reader(bytes);
    while (reader.Remaining() >= 4) words.push_back(reader.U32());
    return words;
  }
};

TEST_F(Protocol, AnOddWakeUpGetsTheVersionAndAttachesNothing) {
  host::EeBuffer version(64);
  // The low bit makes the wake-up an odd one; the version text is still written to the address
  // without that bit.
  host::SendSifCommand(kWakeCommand, version.Start().value | 1);
  RunFor(5ms);
  EXPECT_EQ(host::AsText(version.Span().first(16)), "RPC IOP Ver 1.0 ");
  Client client;
  // The table lists the members by group and function, each entry naming its own position.
  const auto table = client.CallHandler(kTableCall, {}, 64 * kMemberSize);
  EXPECT_EQ(table.length, 64 * kMemberSize);
  const auto words = Words(table.output);
  int used = 0;
  // An entry is read as four words, and a group of 0 marks a free one.
  for (int i = 0; i < table.result; ++i) {
    if (words[i * 4 + kMemberGroup] == 0) continue;
    ++used;
    EXPECT_EQ(words[i * 4 + kMemberIndex], static_cast<uint32_t>(i));
  }
  EXPECT_EQ(table.result, 64);
  EXPECT_EQ(used, 38);
  // A grown table puts its first new member last; later ones fill the free entries from the start.
  EXPECT_EQ(words[31 * 4 + kMemberGroup], kNetwork);
  EXPECT_EQ(words[31 * 4 + kMemberFunction], kCreate);
  EXPECT_EQ(words[0 * 4 + kMemberFunction], kDestroy);
  EXPECT_EQ(words[63 * 4 + kMemberGroup], kGameUtil);
  EXPECT_EQ(words[63 * 4 + kMemberFunction], kStatus);
  EXPECT_EQ(words[32 * 4 + kMemberFunction], kGameUtilTable);
  EXPECT_NE(client.Handler(kNetwork, kNetworkList), 0u);
}

/// The request ring alone, with members of the test's own.
class MemberTable : public ::test::ConsoleTest {
 protected:
  // The result is captured by value because the handler is called long after this returns.
  // Different results let a test tell which handler ran.
  static MemberHandler Answer(int32_t result) {
    return [result](uint32_t, uint32_t, uint32_t, uint32_t, host::ByteSpan, uint32_t&) { return result; };
  }
  Rpc rpc;
};

TEST_F(MemberTable, AGroupRegisteredAfterAnotherLeftCallsOnlyItsOwnHandlers) {
  constexpr uint32_t kFirst = 0x6161'6161, kSecond = 0x6262'6262, kThird = 0x6363'6363;
  ASSERT_EQ(rpc.RegisterMember(kFirst, kCreate, Answer(1)), 1);
  ASSERT_EQ(rpc.RegisterMember(kSecond, kCreate, Answer(2)), 1);
  ASSERT_EQ(rpc.RegisterMember(kFirst, kDestroy, Answer(3)), 1);
  // The return value is the table size less the entries removed, 32 - 2 = 30, so the entry still
  // held by the second group is counted too.
  EXPECT_EQ(rpc.UnregisterModule(kFirst), 30);
  // The third group can take over an entry the first one left, and must then answer 4 and 5, never
  // 1 or 3.
  ASSERT_EQ(rpc.RegisterMember(kThird, kCreate, Answer(4)), 1);
  ASSERT_EQ(rpc.RegisterMember(kThird, kDestroy, Answer(5)), 1);
  Client client;
  EXPECT_EQ(client.Call(kSecond, kCreate).result, 2);
  EXPECT_EQ(client.Call(kThird, kCreate).result, 4);
  EXPECT_EQ(client.Call(kThird, kDestroy).result, 5);
  EXPECT_EQ(client.Handler(kFirst, kCreate), 0u);
}

TEST_F(MemberTable, AGroupUnregistersAllItsMembersAndNoOthers) {
  // Declared ahead of the two groups, so these objects outlive them.
  IdleList idle;
  SocketLayer sockets(idle);
  LinkFactory links(sockets);
  AdvertiserHolder advertiser;
  Services services{rpc, sockets, idle, links, advertiser};
  const auto network = MakeNetworkGroup(), ping = MakePingGroup();
  network->Register(services);
  ping->Register(services);
  EXPECT_EQ(network->Unregister(rpc), 32 - 6);
  Client client;
  EXPECT_EQ(client.Handler(kNetwork, kNetworkStartup), 0u);
  EXPECT_EQ(client.Handler(kNetwork, kCreate), 0u);
  EXPECT_GT(client.Call(kPing, kCreate).result, 0);
}

TEST_F(Protocol, RequestsAreTakenInSlotAndSequenceOrder) {
  // Four slots, with sequence numbers modulo 5. The six requests use slots 1, 2, 3, 0, 1, 2 and
  // sequences 1, 2, 3, 4, 0, 1, which leaves 2 as the next one expected.
  Client client(4, 5);
  // The first request is in slot 1, and the ring wraps to slot 0.
  for (int round = 0; round < 6; ++round) {
    EXPECT_EQ(client.NextSlot(), static_cast<uint32_t>((round + 1) % 4));
    const auto reply = client.CallHandler(kTableCall, {}, 17);
    // The answer is cut to the 17 bytes asked for, even in the middle of a word, while the result
    // still gives the number of entries in the table.
    EXPECT_EQ(reply.length, 17u);
    EXPECT_GE(reply.result, 32);
  }
  // A request whose sequence word is not the expected one waits for ever.
  const uint32_t slot = client.Place(kTableCall, {}, 4 /* expected: 2 */);
  client.Wake();
  RunFor(2s);
  EXPECT_FALSE(client.Answer(slot, 4).answered);
}

TEST_F(Protocol, BadRequestsAndHeadersAreAnsweredOrRefused) {
  {
    // The scope ends this client's queue, so that the next block can attach its own.
    Client client;
    EXPECT_EQ(client.CallHandler(0x1234'5678, {}).result, -1);
    // A second queue is ignored while one is attached.
    Client second;
    RunFor(300ms);
    EXPECT_GE(client.CallHandler(kTableCall, {}, 16).result, 32);
  }
  {
    // A ring whose sequence numbers run modulo 1 serves on: 1 first, then 0 for ever.
    Client single(4, 1);
    EXPECT_GE(single.CallHandler(kTableCall, {}, 16).result, 32);
    EXPECT_GE(single.CallHandler(kTableCall, {}, 16).result, 32);
  }
  // Counting modulo 0 would divide by zero. The queue is refused with a message instead, so
  // nothing halts and the text stays empty.
  const auto refused = ::test::HaltMessage([] {
    Client broken(4, 0);
    const uint32_t slot = broken.Place(kTableCall, {}, 1);
    broken.Wake();
    RunFor(1s);
    EXPECT_FALSE(broken.Answer(slot, 1).answered);
  });
  EXPECT_EQ(refused, "");
  EXPECT_THAT(TakeText(), HasSubstr("rpc-i: refusing the queue"));
}

TEST_F(Protocol, AnOutputBufferThatCannotBeHadEndsTheService) {
  // Neither that request nor a later one is answered.
  Client client;
  EXPECT_GE(client.CallHandler(kTableCall, {}, 16).result, 32);
  // Sequence 1 was used above, so 2 is in order and the request fails on its output size alone, 2
  // GiB less one byte.
  const uint32_t greedy = client.Place(kTableCall, {}, 2, 0x7FFF'FFFF);
  client.Wake();
  RunFor(1s);
  EXPECT_FALSE(client.Answer(greedy, 2).answered);
  EXPECT_THAT(TakeText(), HasSubstr("rpc-i: output buffer alloc failed!"));
  const uint32_t later = client.Place(kTableCall, {}, 3, 16);
  client.Wake();
  RunFor(1s);
  EXPECT_FALSE(client.Answer(later, 3).answered);
}

TEST(Library, ComparesSumsAndLocks) {
  // A length of -1 compares over the length of the first text: "local" matches "localhost" but not
  // the other way round, and an empty first text matches "x".
  const struct {
    const char* first;
    const char* second;
    int length;
    bool equal;
  } comparisons[] = {{"local", "localhost", -1, true},
                     {"localhost", "local", -1, false},
                     {"abc", "abd", 2, true},
                     {"abc", "abd", 3, false},
                     {"", "x", -1, true}};
  for (const auto& c : comparisons) EXPECT_EQ(NetCompare(c.first, c.second, c.length) == 0, c.equal) << c.first;
  const uint8_t word[] = {0x45, 0x00}, odd[] = {0x45};
  // Bytes pair up with the high one first, and an odd last byte is given a zero low byte.
  EXPECT_EQ(NetCheck16(0, word), 0x4500);
  EXPECT_EQ(NetCheck16(0, odd), 0x4500);
  const uint8_t carry[] = {0xFF, 0xFF, 0x00, 0x02};
  // 0xFFFF + 0x0002 = 0x10001; the carry is added back in, which gives 0x0002. The sum is not
  // complemented.
  EXPECT_EQ(NetCheck16(0, carry), 0x0002);
}

class Locks : public ::test::ConsoleTest {};

TEST_F(Locks, NestForTheirOwnerOnly) {
  NetCrit lock;
  bool otherGotIt = false;
  // The owner gets the lock again while holding it, and has to leave it as often as it took it.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(lock.Try());
  host::Thread other(host::Processor::Iop, "other", 5, [&] {
    EXPECT_FALSE(lock.Try());
    lock.Enter();
    otherGotIt = true;
    lock.Leave();
  });
  for (int i = 0; i < 3; ++i) {
    RunFor(1ms);
    // Checked after no, one and two leaves; the third leave, at the end of the loop, lets the
    // other thread in.
    EXPECT_FALSE(otherGotIt);
    lock.Leave();
  }
  RunFor(1ms);
  EXPECT_TRUE(otherGotIt);
}

}  // namespace
}  // namespace kelonet
