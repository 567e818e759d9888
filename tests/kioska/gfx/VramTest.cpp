/*
 * Checks the page map of video memory through the blocks VramAlloc hands out and the entries
 * VramFree leaves behind. An entry packs a kind and two run lengths, one for the low part of a
 * page and one for its high byte, so two allocations can share pages. The map is reset before each
 * test, which is why fixed page numbers can be expected.
 */
#include <gtest/gtest.h>

#include "kioska/gfx/Vram.h"
#include "tests/support/TestConsole.h"

namespace kioska {
namespace {

class MenuVram : public test::ConsoleTest {
 protected:
  void SetUp() override { VramReset(); }
  // Bits 0 and 1 hold the kind: N for a free page, W for one taken whole, S for one whose low 24
  // bits and high byte are tracked apart.
  static char KindAt(int page) { return "NSW?"[VramEntry(page) & 3]; }
  static int Low(int page) { return VramEntry(page) >> 2 & 0x7F; }
  static int High(int page) { return VramEntry(page) >> 9 & 0x7F; }
};

TEST_F(MenuVram, PutsTheDisplayBuffersFirstAndFontsIntoTheDepthBuffersHighBytes) {
  EXPECT_EQ(VramAlloc(640, 448, VramType::Ct32).tbp, 0);
  EXPECT_EQ(VramAlloc(640, 448, VramType::Ct32).tbp, 4480);
  EXPECT_EQ(VramAlloc(640, 448, VramType::Ct24).tbp, 8960);
  EXPECT_NE(TakeText().find("Alloc: size 640x448  PSMCT24 TBP   8960 (page  280) blocks 140"), std::string::npos);

  const VramBlock font = VramAlloc(256, 256, VramType::T8H);
  EXPECT_EQ(font.tbp, 8960);
  EXPECT_EQ(font.format, VramFormat::T8H);
  EXPECT_EQ(KindAt(280), 'S');
  EXPECT_EQ(Low(280), 101);  // 140 pages: a chunk of 100 and a run of 40
  EXPECT_EQ(Low(380), 40);
  // At 64 x 32 pixels a page, 256 x 256 covers 4 x 8 = 32 pages; 127 marks a page inside a run.
  EXPECT_EQ(High(280), 32);
  EXPECT_EQ(High(281), 127);

  // Freeing the 24-bit buffer leaves the pages to the font's high bytes.
  EXPECT_EQ(VramFree(8960, VramFormat::Ct24), VramFreeResult::Freed);
  EXPECT_EQ(KindAt(280), 'S');
  EXPECT_EQ(Low(280), 0);
  EXPECT_EQ(High(280), 32);
  // Page 320 lies past the font's pages 280 to 311, so nothing holds it any longer.
  EXPECT_EQ(KindAt(320), 'N');
  EXPECT_EQ(VramFree(8960, VramFormat::T8H), VramFreeResult::Freed);
  EXPECT_EQ(KindAt(280), 'N');
}

TEST_F(MenuVram, FallsBackToWholePagesWhenNoHighBytesAreFree) {
  const VramBlock block = VramAlloc(256, 256, VramType::T8H);
  EXPECT_EQ(block.format, VramFormat::T8);
  EXPECT_EQ(block.tbp, 0);
  EXPECT_EQ(KindAt(0), 'W');
  EXPECT_EQ(Low(0), 8);  // 256 / 128 x 256 / 64
}

TEST_F(MenuVram, WritesLongRunsAsChunksAndFreesThemWhole) {
  VramAlloc(64, 32 * 250, VramType::Ct32);
  // 101 stands for a full chunk of 100 pages with more to follow: 250 is written as 100 + 100 +
  // 50.
  EXPECT_EQ(Low(0), 101);
  EXPECT_EQ(Low(100), 101);
  EXPECT_EQ(Low(200), 50);
  EXPECT_EQ(Low(249), 127);
  // Block 32 is page 1, inside the run. Neither refused call may change the map, as the last one
  // still frees all 250 pages.
  EXPECT_EQ(VramFree(32, VramFormat::Ct32), VramFreeResult::NotARun);
  EXPECT_EQ(VramFree(0, VramFormat::Ct24), VramFreeResult::WrongKind);
  EXPECT_EQ(VramFree(0, VramFormat::Ct32), VramFreeResult::Freed);
  for (int page = 0; page < 250; ++page) ASSERT_EQ(VramEntry(page), 0) << page;
}

TEST_F(MenuVram, ReportsNoRoomAsPage512) {
  // This leaves 12 of the 512 pages, too few for the 20 asked for next.
  VramAlloc(64, 32 * 500, VramType::Ct32);
  const VramBlock block = VramAlloc(64, 32 * 20, VramType::Ct32);
  EXPECT_EQ(block.tbp, kVramNoRoom);
  EXPECT_EQ(VramEntry(500), 0);
}

}  // namespace
}  // namespace kioska
