/*
 * Tests the runtime layer in two groups: clock, sleep, lock and socket calls run against a
 * simulated console, while the byte ring and memory hooks are mostly driven as plain functions.
 * Simulated time moves when a test calls RunFor or RunUntil or sleeps, so anything that depends on
 * another thread or the network needs such a call before it is checked. Memory hooks are
 * process-wide: a test that installs its own puts the defaults back with
 * JexSetMemoryHooks(nullptr, nullptr) before it ends.
 */
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "host/kernel/Clock.h"
#include "host/kernel/Thread.h"
#include "host/modules/Loader.h"
#include "host/net/Network.h"
#include "tests/support/Ports.h"
#include "tests/support/TestConsole.h"
#include "vorn/online/RtComm.h"
#include "vorn/online/RtKeyStore.h"
#include "vorn/online/RtMemory.h"
#include "vorn/online/RtRuntime.h"

namespace {

using namespace std::chrono_literals;

using Runtime = test::ConsoleTest;

TEST_F(Runtime, TheClockFollowsTheCycleCounterAndLosesUnreadPeriods) {
  RtTimeValue start, later;
  ASSERT_EQ(RtClockRead(&start), 0);
  // A first reading gives the clock a base; the assertions use the difference between two
  // readings, never an absolute value.
  test::RunFor(1500ms);
  ASSERT_EQ(RtClockRead(&later), 0);
  RtTimeValue step;
  ASSERT_EQ(RtTimeDiff(&start, &later, &step), 0);
  EXPECT_EQ(step.seconds, 1u);
  EXPECT_NEAR(step.microseconds, 500000, 10);
  // Unread for longer than the counter's period of 2^32 cycles, the clock misses one.
  test::RunFor(16s);
  RtTimeValue late;
  ASSERT_EQ(RtClockRead(&late), 0);
  ASSERT_EQ(RtTimeDiff(&later, &late, &step), 0);
  // The expected step is 16 s minus one full counter period in microseconds. The 16 s must
  // therefore cover one period but not two, or the formula would have to subtract more.
  EXPECT_NEAR(step.seconds * 1e6 + step.microseconds, 16e6 - 4294967296.0 / kRtCyclesPerSecond * 1e6, 20);
}

TEST_F(Runtime, ConvertsAndSubtractsTimeValues) {
  uint32_t ms = 0, us = 0;
  // 4294965 s and 999999 us give 4294965 * 1000 + 999 = 4294965999, the microseconds being cut
  // down to whole milliseconds.
  RtTimeValue value{4294965, 999999};
  EXPECT_EQ(RtTimeToMs(&value, &ms), 0);
  EXPECT_EQ(ms, 4294965999u);
  // The cut-offs pinned here lie slightly below the 32-bit limit: 4294966 s is answered with 3
  // although 4294966999 would fit, and so is 4293 s in microseconds.
  value.seconds = 4294966;
  EXPECT_EQ(RtTimeToMs(&value, &ms), 3);
  value = {4292, 5};
  EXPECT_EQ(RtTimeToUs(&value, &us), 0);
  value.seconds = 4293;
  EXPECT_EQ(RtTimeToUs(&value, &us), 3);
  // The subtraction has to borrow a second: 2.000100 - 1.000200 = 0.999900. With the operands
  // swapped the result would be negative, which is reported as 1.
  const RtTimeValue a{1, 200}, b{2, 100};
  RtTimeValue d;
  ASSERT_EQ(RtTimeDiff(&a, &b, &d), 0);
  EXPECT_EQ(d.seconds, 0u);
  EXPECT_EQ(d.microseconds, 999900u);
  EXPECT_EQ(RtTimeDiff(&b, &a, &d), 1);
  EXPECT_EQ(RtTimeToMs(nullptr, &ms), 2);
}

TEST_F(Runtime, SleepsForTheMillisecondsAsked) {
  const host::Time start = host::Now();
  EXPECT_EQ(rt_sleep_ms(100), 0);
  EXPECT_NEAR(std::chrono::duration<double>(host::Now() - start).count(), 0.1, 0.002);
  const host::Time longer = host::Now();
  EXPECT_EQ(rt_sleep_ms(5000), 0);  // more than one alarm's worth of ticks
  EXPECT_NEAR(std::chrono::duration<double>(host::Now() - longer).count(), 5.0, 0.002);
}

TEST_F(Runtime, TheTimeOfDayAdvancesWithTheLibraryClock) {
  // Eight characters of hh:mm:ss and the terminator.
  char first[9], later[9];
  ASSERT_EQ(RtTimeOfDayText(first), 0);
  // The library clock is read more often than its counter wraps.
  for (int second = 0; second < 75; ++second) {
    test::RunFor(1s);
    // The value is thrown away; the reading itself matters. One run of 75 s without it would lose
    // counter periods, as in the first test, and the time of day would fall behind.
    RtTimeValue now;
    RtClockRead(&now);
  }
  ASSERT_EQ(RtTimeOfDayText(later), 0);
  int h1, m1, s1, h2, m2, s2;
  ASSERT_EQ(std::sscanf(first, "%d:%d:%d", &h1, &m1, &s1), 3);
  ASSERT_EQ(std::sscanf(later, "%d:%d:%d", &h2, &m2, &s2), 3);
  EXPECT_EQ(((h2 * 60 + m2) * 60 + s2) - ((h1 * 60 + m1) * 60 + s1), 75);
  // No simulated time passes between the two calls, so both forms must give the same text.
  EXPECT_STREQ(RtTimeOfDay(), later);
}

TEST_F(Runtime, TheLockIsRecursiveForItsOwnerOnly) {
  RtLock lock;
  uint32_t depth = 0;
  EXPECT_EQ(RtLockAcquire(&lock, &depth), 2);  // not created
  ASSERT_EQ(RtLockCreate(&lock), 0);
  EXPECT_EQ(RtLockAcquire(&lock, &depth), 0);
  EXPECT_EQ(RtLockAcquire(&lock, &depth), 0);
  EXPECT_EQ(depth, 2u);
  // Start values that no expected result shares, so a thread that never ran, or a try that left
  // the depth unwritten, fails the checks below.
  int32_t otherRelease = -1, otherTry = -1;
  uint32_t otherDepth = 9;
  host::Thread other(host::Processor::Ee, "other", 1, [&] {
    otherRelease = RtLockRelease(&lock);
    otherTry = RtLockTry(&lock, &otherDepth);
  });
  // Lets the other thread run while this one still holds the lock at depth 2.
  test::RunFor(1ms);
  EXPECT_EQ(otherRelease, 4);
  // A try that does not get the lock still returns 0. The depth tells the outcome: 0 for not
  // taken, 1 or more for taken.
  EXPECT_EQ(otherTry, 0);
  EXPECT_EQ(otherDepth, 0u);  // held by this thread
  EXPECT_EQ(RtLockRelease(&lock, &depth), 0);
  EXPECT_EQ(RtLockRelease(&lock, &depth), 0);
  EXPECT_EQ(depth, 0u);
  EXPECT_EQ(RtLockRelease(&lock, &depth), 4);  // nobody owns it now
  EXPECT_EQ(RtLockTry(&lock, &depth), 0);
  EXPECT_EQ(depth, 1u);
  EXPECT_EQ(RtLockRelease(&lock), 0);
  EXPECT_EQ(RtLockDestroy(&lock), 0);
}

TEST(ByteRing, WrapsAndTidiesToOnePiece) {
  uint8_t scratch[8];
  RtByteRing ring;
  ASSERT_EQ(RtByteRingCreate(&ring, 8, scratch), 0);
  const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  // Positions in the 8-byte ring: after 6 bytes write is 6; consuming 4 puts read at 4 and leaves
  // 5 and 6; the next 5 bytes go to 6, 7, 0, 1 and 2, so write ends at 3 with 7 in use.
  ASSERT_EQ(RtByteRingWrite(&ring, bytes, 6), 0);
  ASSERT_EQ(RtByteRingConsume(&ring, 4), 0);
  ASSERT_EQ(RtByteRingWrite(&ring, bytes + 6, 5), 0);
  EXPECT_EQ(ring.read, 4u);
  EXPECT_EQ(ring.write, 3u);
  EXPECT_EQ(ring.used, 7u);
  uint8_t wraps = 0;
  uint32_t readable = 0;
  EXPECT_EQ(RtByteRingWraps(&ring, &wraps), 0);
  EXPECT_EQ(wraps, 1);
  // From read position 4 to the end of the ring there are 8 - 4 = 4 bytes in one piece; the other
  // 3 lie at the front.
  EXPECT_EQ(RtByteRingContiguousReadable(&ring, &readable), 0);
  EXPECT_EQ(readable, 4u);
  EXPECT_EQ(RtByteRingWrite(&ring, bytes, 2), 1);  // one byte of room
  // Nothing asked, nothing copied: no buffer is needed.
  EXPECT_EQ(RtByteRingPeek(&ring, nullptr, 0), 0);
  EXPECT_EQ(RtByteRingPeek(&ring, nullptr, 1), kRtCommBadArgument);
  uint8_t peeked[7] = {};
  // Peeking joins both pieces in order and takes nothing out, so the tidy below still finds all 7
  // bytes.
  ASSERT_EQ(RtByteRingPeek(&ring, peeked, 7), 0);
  EXPECT_EQ(std::vector<uint8_t>(peeked, peeked + 7), (std::vector<uint8_t>{5, 6, 7, 8, 9, 10, 11}));
  ASSERT_EQ(RtByteRingTidy(&ring, 1, nullptr), 0);
  EXPECT_EQ(RtByteRingContiguousReadable(&ring, &readable), 0);
  EXPECT_EQ(readable, 7u);
  uint8_t* front = nullptr;
  ASSERT_EQ(RtByteRingReadPointer(&ring, &front), 0);
  EXPECT_EQ(std::vector<uint8_t>(front, front + 7), (std::vector<uint8_t>{5, 6, 7, 8, 9, 10, 11}));
  // Asking for more than is stored takes nothing, which the successful consume of exactly 7
  // confirms. Emptying the ring returns both positions to 0.
  EXPECT_EQ(RtByteRingConsume(&ring, 8), 1);
  ASSERT_EQ(RtByteRingConsume(&ring, 7), 0);
  EXPECT_EQ(ring.read + ring.write, 0u);
  EXPECT_EQ(RtByteRingReadPointer(&ring, &front), 1);
}

TEST_F(Runtime, CountsTrafficWithItsHeadersAndChecksKinds) {
  // The network module has to be loaded and the network given time to come up before RtCommInit.
  ASSERT_GT(host::LoadModule("cdrom0:\\VORN\\IOP\\LIBNETB.IRX;1"), 0);
  host::net::Configure({});
  test::RunFor(2s);
  ASSERT_EQ(RtCommInit(), 0);
  ASSERT_EQ(RtCommInit(), 0);  // counted
  const RtCommOptions datagram{1, 512};
  RtCommHandle a = 0, b = 0, listener = 0, stream = 0;
  const std::vector<uint16_t> ports = test::FreePorts(4);
  ASSERT_EQ(RtCommOpen(&a, nullptr, ports[0], &datagram), 0);
  ASSERT_EQ(RtCommOpen(&b, nullptr, ports[1], &datagram), 0);
  const RtCommOptions listening{2, 0};
  ASSERT_EQ(RtCommOpen(&listener, nullptr, ports[2], &listening), 0);
  char own[kPsSockLocalAddressText];
  ASSERT_EQ(RtCommLocalAddress(own), 0);
  // The stream connects to the listener opened just above, so the listener must exist first.
  ASSERT_EQ(RtCommOpen(&stream, own, ports[2], nullptr), 0);

  const uint8_t data[100] = {};
  uint16_t sent = 0;
  EXPECT_EQ(RtCommSend(a, data, 100, &sent), kRtCommWrongKind);
  EXPECT_EQ(RtCommSend(0, data, 100, &sent), kRtCommNullHandle);
  ASSERT_EQ(RtCommSendTo(a, own, ports[1], data, 100, &sent), 0);
  EXPECT_EQ(sent, 100) << own;
  ASSERT_EQ(RtCommSend(stream, data, 100, &sent), 0);
  RtCommStats stats;
  ASSERT_EQ(RtCommGetStats(&stats), 0);
  EXPECT_EQ(stats.sends.count, 2u);
  // Each send counts its 100 bytes plus headers: 20 + 8 for IPv4 and UDP makes 128, 20 + 20 for
  // IPv4 and TCP makes 140. The two refused sends above are not counted.
  EXPECT_EQ(stats.bytesSent.count, 128u + 140u);
  uint8_t buffer[512];
  uint16_t got = 0, port = 0;
  char from[kPsSockAddressText];
  ASSERT_EQ(RtCommRecvFrom(a, from, &port, buffer, sizeof buffer, &got), 0);
  EXPECT_EQ(got, 0);
  ASSERT_EQ(RtCommGetStats(&stats), 0);
  EXPECT_EQ(stats.receives.count, 0u);  // nothing taken, nothing counted
  ASSERT_TRUE(test::RunUntil([&] {
    EXPECT_EQ(RtCommRecvFrom(b, from, &port, buffer, sizeof buffer, &got), 0);
    return got == 100;
  }));
  ASSERT_EQ(RtCommGetStats(&stats), 0);
  // One datagram with its headers. The stream's 100 bytes were never read, so they are not in the
  // count.
  EXPECT_EQ(stats.bytesReceived.count, 128u);

  // The socket layer's record comes from the library's allocator as well: with room for the handle's record alone,
  // no socket is made.
  static int allowed;
  allowed = 1;
  JexSetMemoryHooks([](size_t size) -> void* { return allowed-- > 0 ? std::calloc(1, size) : nullptr; }, std::free);
  RtCommHandle refused = 0;
  EXPECT_EQ(RtCommOpen(&refused, nullptr, ports[3], &datagram), kPsSockFailed);
  EXPECT_EQ(refused, 0u);
  // The handles closed below were opened under the default hooks, so those come back first.
  JexSetMemoryHooks(nullptr, nullptr);
  for (const RtCommHandle handle : {a, b, stream, listener}) EXPECT_EQ(RtCommClose(handle), 0);
  // Two initialisations need two terminations; the third finds the layer down.
  EXPECT_EQ(RtCommTerm(), 0);
  EXPECT_EQ(RtCommTerm(), 0);
  EXPECT_EQ(RtCommTerm(), kRtCommNotUp);
}

// The recording hooks are lambdas without captures, so their records live at namespace scope.
// Tests that use them reset both first.
std::vector<size_t> gAsked;
int gFreed = 0;

TEST(Memory, GoesThroughTheHooksAndAlignsInsideTheRawBlock) {
  gAsked.clear();
  gFreed = 0;
  JexSetMemoryHooks(
      [](size_t size) -> void* {
        gAsked.push_back(size);
        // Dirty memory shows whether the layer clears what it hands out.
        void* block = std::malloc(size);
        std::memset(block, 0xAB, size);
        return block;
      },
      [](void* block) {
        ++gFreed;
        std::free(block);
      });
  const struct {
    size_t size;
    uint16_t alignment;
    size_t asked;
  } cases[] = {{100, 64, 192}, {4160, 64, 4224}, {10, 1, 10}, {33, 16, 64}};
  for (const auto& c : cases) {
    RtAlignedBlock block;
    ASSERT_EQ(rt_memory_allocate_aligned(&block, c.size, c.alignment), 0) << c.size;
    EXPECT_EQ(gAsked.back(), c.asked) << c.size;
    const auto raw = reinterpret_cast<uintptr_t>(block.raw), aligned = reinterpret_cast<uintptr_t>(block.aligned);
    EXPECT_EQ(aligned % std::max<uint16_t>(c.alignment, 1), 0u) << c.size;
    EXPECT_GE(aligned, raw);
    // The aligned part must end inside the raw block, however far its start was moved up.
    EXPECT_LE(aligned + c.size, raw + c.asked) << c.size;
    const auto* bytes = static_cast<const uint8_t*>(block.aligned);
    EXPECT_TRUE(std::all_of(bytes, bytes + c.size, [](uint8_t b) { return b == 0; })) << c.size;
    EXPECT_EQ(rt_memory_free_aligned(&block), 0);
    EXPECT_EQ(block.raw, nullptr);
  }
  EXPECT_EQ(gFreed, 4);
  RtAlignedBlock none;
  EXPECT_EQ(rt_memory_allocate_aligned(&none, 0, 16), 1);
  EXPECT_EQ(rt_memory_allocate_aligned(nullptr, 8, 16), 1);
  // Freeing a null cell succeeds without reaching the hook, so the count stays at 4.
  void* cell = nullptr;
  EXPECT_EQ(rt_memory_free(&cell), 0);
  EXPECT_EQ(gFreed, 4);

  JexSetMemoryHooks(nullptr, nullptr);
  cell = rt_memory_allocate(16);
  ASSERT_NE(cell, nullptr);
  rt_memory_free(&cell);
  EXPECT_EQ(cell, nullptr);
  // Still 4 requests: neither the refused allocations nor the one under the default hooks reached
  // the recorder.
  EXPECT_EQ(gAsked.size(), 4u);
  EXPECT_EQ(gFreed, 4);
}

TEST(Memory, KeyContextsRingsAndHandlesComeFromTheHooks) {
  test::TestConsole console;
  gAsked.clear();
  gFreed = 0;
  JexSetMemoryHooks(
      [](size_t size) -> void* {
        gAsked.push_back(size);
        return std::malloc(size);
      },
      [](void* block) {
        ++gFreed;
        std::free(block);
      });
  RtKeyContextCreate(7, 3, nullptr);
  const size_t afterContext = gAsked.size();
  EXPECT_GT(afterContext, 0u);
  RtKeyContextDestroy(7);
  // A context may ask for several blocks; what counts is that destroying it frees as many as
  // creating it took.
  EXPECT_EQ(gFreed, static_cast<int>(afterContext));

  RtByteRing ring;
  ASSERT_EQ(RtByteRingCreate(&ring, 300, nullptr), 0);
  EXPECT_EQ(gAsked.back(), 300u);
  RtByteRingFree(&ring);
  EXPECT_EQ(gFreed, static_cast<int>(gAsked.size()));

  JexSetMemoryHooks([](size_t) -> void* { return nullptr; }, nullptr);
  // Starts non-zero to show that a failed open clears the handle.
  RtCommHandle handle = 5;
  EXPECT_EQ(RtCommOpen(&handle, nullptr, 0, nullptr), kRtCommNoMemory);
  EXPECT_EQ(handle, 0u);
  JexSetMemoryHooks(nullptr, nullptr);
}

}  // namespace
