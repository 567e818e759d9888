/*
 * Checks the allocators of console memory and the translation between console addresses and host
 * pointers. Buffers own their blocks and free them when reassigned or destroyed.
 */
#include "host/kernel/Device.h"
#include "host/memory/Memory.h"
#include "tests/support/TestConsole.h"

namespace host {
namespace {

using MemoryRegion = test::ConsoleTest;

TEST_F(MemoryRegion, AllocatesFromBothEndsAndReusesGaps) {
  const uint32_t all = IopMemory().LargestFreeBlock();
  IopBuffer first(100);
  const IopBuffer second(100);
  const IopBuffer high(300, HeapEnd::High);
  // Blocks come in units of 256 bytes, so 300 bytes take 512 at the top.
  EXPECT_EQ(high.Start().value, kIopMemorySize - 512);
  EXPECT_FALSE(IopBuffer(all));

  const IopAddress gap = first.Start();
  first.Span()[0] = 1;
  first = {};
  // The freed 256 bytes lie below second and do not join the large free block: 256 + 256 + 512 =
  // 1024 are missing from it, but 768 in total.
  EXPECT_EQ(IopMemory().LargestFreeBlock(), all - 1024);
  EXPECT_EQ(IopMemory().TotalFree(), all - 768);
  const IopBuffer again(256);
  EXPECT_EQ(again.Start(), gap);
  EXPECT_EQ(again.Span()[0], 0);
}

TEST_F(MemoryRegion, BufferFromBeforeARebootFreesNothing) {
  IopBuffer stale(16);
  ResetIop();
  const IopBuffer fresh(16);
  // The reboot already dropped the old block, so letting go of it must not free fresh.
  stale = {};
  EXPECT_EQ(IopMemory().Blocks().size(), 1u);
}

TEST_F(MemoryRegion, ChecksEveryTranslation) {
  const EeBuffer buffer(64);
  // Setting this address bit reaches the same memory through a mirror.
  EXPECT_EQ(BytesAt(EeAddress{buffer.Start().value | 0x2000'0000}, 64).data(), buffer.Span().data());
  EXPECT_EQ(EeMemory().AddressOf(&BytesAt(kScratchpad, kScratchpadSize)[16]), kScratchpad + 16);
  EXPECT_FALSE(EeMemory().TryAt(kScratchpad + 1, kScratchpadSize));
  EXPECT_FALSE(EeMemory().TryAt({}, 1));
  EXPECT_NE(test::HaltMessage([] { BytesAt(IopAddress{kIopMemorySize - 4}, 5); }), "");
  EXPECT_NE(test::HaltMessage([&] { EeMemory().AddressOf(&buffer); }), "");
}

}  // namespace
}  // namespace host
