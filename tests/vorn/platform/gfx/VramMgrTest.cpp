/*
 * Drives the video memory manager through draws, frees, kicks and frame ends, and checks the
 * addresses, locks and text reports that result. The fixture's manager has room for four pages, so
 * one large texture is enough to force an eviction. Draw keeps the order a texture goes through:
 * take an entry, size it, touch it, upload it. A touch files the record under the current kick
 * slot, and the slot's locks are dropped when it comes round again on the third OnKick.
 */
#include <gmock/gmock.h>

#include "tests/support/TestConsole.h"
#include "vorn/platform/gfx/VramMgr.h"
#include "vorn/render/image/ImageDesc.h"

namespace {

using host::gfx::Psm;
using testing::HasSubstr;

/// A manager with room for four pages of textures.
class VramMgrTest : public test::ConsoleTest {
 protected:
  // A page is 32 blocks, so the textures get the last 128 blocks of memory.
  static constexpr int kGeneralBase = host::gfx::kBlockCount - 4 * 32;

  /// A texture that the current packet uses.
  VramBlock& Draw(int pages) {
    // 64 by 32 pixels of Ct32 fill one page, so the height alone sets the size: Draw(3) is 64 by
    // 96 and takes 96 blocks.
    VramBlock& block = *mVram.NewEntry();
    mVram.InitBlock(block, 64, 32 * pages, Psm::Ct32, VramBlock::Kind::Texture);
    mVram.TouchBlock(block);
    mVram.UploadBlock(block, {}, 0, 0, Psm::Ct32);
    return block;
  }

  // The start given here lies 768 blocks below the first address a texture receives, so the two
  // numbers must change together.
  VramMgr mVram{kGeneralBase - 768};
};

// Sizes round up to whole pages in both directions. A Ct16 page is 64 by 64, so a width of 65
// costs a second page; a T4 page is 128 by 128, so 129 by 128 costs two, or 64 blocks.
TEST(VramBlockSize, CountsWholePagesOfTheFormat) {
  const struct {
    int width, height;
    Psm psm;
    int blocks;
  } cases[] = {{64, 64, Psm::Ct16, 32}, {65, 64, Psm::Ct16, 64}, {128, 64, Psm::T8, 32},
               {129, 128, Psm::T4, 64}, {64, 33, Psm::Ct32, 64}, {1, 1, Psm::Ct24, 32}};
  for (const auto& c : cases) EXPECT_EQ(VramMgr::BlockSize(c.width, c.height, c.psm), c.blocks) << c.width;
}

TEST_F(VramMgrTest, FreedNeighboursBecomeOneRegion) {
  VramBlock &a = Draw(1), &b = Draw(1), &c = Draw(1), &d = Draw(1);
  // The middle block goes last, so its free region has free neighbours on both sides and merges
  // twice: freemerge is 2.
  for (VramBlock* block : {&a, &c, &b}) mVram.FreeBlock(*block);
  EXPECT_EQ(Draw(3).address, kGeneralBase);
  EXPECT_EQ(d.address, kGeneralBase + 96);
  // Five draws loaded 4 * 32 + 96 = 224 blocks. The kicks leave these counts in the frame line.
  for (int i = 0; i < 3; ++i) mVram.OnKick();
  mVram.PrintStats("> ");
  // The three records that the frees left in the first kick slot's list, one of them twice, are reported.
  EXPECT_EQ(Text(),
            "VRAM should have lockmask 1 set but instead has 0\n"
            "VRAM should have lockmask 1 set but instead has 0\n"
            "VRAM should have lockmask 1 set but instead has 0\n"
            "> VRAM in use: 128 blocks (32768 bytes)\n"
            "> VRAM stats (frame):  loads: 5 (224 blocks), misses: 5 (100%), swaps: 0 (0%), freemerge: 2\n"
            "> VRAM stats (accum):  loads: 0 (0 blocks), misses: 0, swaps: 0, freemerge: 0\n");
}

TEST_F(VramMgrTest, AFreedBlockOrPaletteIsReportedWhenItsKickSlotComesRound) {
  const auto usePalette = [&]() -> VramPal& {
    VramPal& palette = mVram.NewPalEntry();
    mVram.TouchPalette(palette);
    mVram.UploadPalette(palette, {}, 16, 16, Psm::Ct32);
    return palette;
  };
  VramBlock& block = Draw(1);
  VramPal& palette = usePalette();
  mVram.FreeBlock(block);
  mVram.FreePalette(palette);
  // Two kicks reach the other slots; the third returns to the one that still lists both freed
  // records.
  for (int i = 0; i < 2; ++i) mVram.OnKick();
  EXPECT_EQ(TakeText(), "");
  mVram.OnKick();
  EXPECT_EQ(TakeText(),
            "VRAM should have lockmask 1 set but instead has 0\n"
            "VRAM pal entry should have lockmask 1 set but instead has 0\n");

  // Clearing the palettes away leaves their locks to their kick slots.
  VramPal& cleared = usePalette();
  mVram.Clear(true);
  EXPECT_EQ(cleared.address, 0);
  EXPECT_NE(cleared.locks, 0);
  for (int i = 0; i < 3; ++i) mVram.OnKick();
  EXPECT_EQ(cleared.locks, 0);
  EXPECT_EQ(TakeText(), "");
}

TEST_F(VramMgrTest, AnUnlinkedBlockJoinsTheFreeRegionsOnBothSides) {
  VramBlock &a = Draw(1), &b = Draw(1), &c = Draw(1);
  Draw(1);
  mVram.FreeBlock(a), mVram.FreeBlock(c);
  // Unlinking gives the region back but leaves the block's address and the use count alone: the 64
  // blocks reported are this one's 32 and the fourth texture's 32.
  mVram.Unlink(b);
  EXPECT_EQ(b.address, kGeneralBase + 32);
  mVram.PrintStats("");
  const std::string stats = TakeText();
  EXPECT_THAT(stats, HasSubstr("VRAM in use: 64 blocks"));
  EXPECT_THAT(stats, HasSubstr("freemerge: 1\n"));
  EXPECT_EQ(Draw(3).address, kGeneralBase);
}

TEST_F(VramMgrTest, ATouchedTextureIsSafeForThreeKicks) {
  for (const int kicks : {2, 3}) {
    VramBlock& first = Draw(4);
    for (int i = 0; i < kicks; ++i) mVram.OnKick();
    VramBlock& second = Draw(4);
    // Searching for the failure text alone matters, because the frees of the first pass leave
    // records that later kicks report too. After two kicks the first texture is still locked; it
    // loses its place all the same, but with a report.
    EXPECT_EQ(TakeText().find("ALLOCATION FAILURE") != std::string::npos, kicks < 3);
    EXPECT_EQ(first.address, 0);
    mVram.FreeBlock(first), mVram.FreeBlock(second);
  }
}

TEST_F(VramMgrTest, ATextureTouchedAgainAfterTheFrameEndIsLockedAgain) {
  VramBlock& first = Draw(4);
  // The frame end drops the locks, so the second draw fails on account of the touch that follows
  // it.
  mVram.EndFrame();
  mVram.TouchBlock(first);
  Draw(4);
  EXPECT_THAT(TakeText(), HasSubstr("ALLOCATION FAILURE"));
}

TEST_F(VramMgrTest, EvictsTheOldestThenManyButNeverAPinnedBlock) {
  VramBlock &pinned = Draw(1), &recent = Draw(1), &old = Draw(1), &alsoRecent = Draw(1);
  mVram.SetPinned(pinned, true);
  mVram.OnKick();
  // These two are touched in a later kick than the third block, which makes that one, at offset
  // 64, the first to go.
  mVram.TouchBlock(recent), mVram.TouchBlock(alsoRecent);
  mVram.EndFrame();
  EXPECT_EQ(Draw(1).address, kGeneralBase + 64);
  EXPECT_EQ(old.address, 0);
  mVram.EndFrame();
  // Three pages in a row exist only if all three unpinned neighbours are evicted together.
  EXPECT_EQ(Draw(3).address, kGeneralBase + 32);
  EXPECT_EQ(pinned.address, kGeneralBase);
  EXPECT_EQ(Text(), "");
  EXPECT_THAT(test::HaltMessage([&] { Draw(5); }), HasSubstr("does not fit"));
}

TEST_F(VramMgrTest, ATargetBeginsOnAPageAndIsReadBack) {
  VramMgr vram(1001);
  VramBlock& target = *vram.NewEntry();
  vram.InitBlock(target, 2, 1, Psm::Ct32, VramBlock::Kind::PageAligned);
  // One page of 32 blocks plus 31 spare, so that a page boundary can be found wherever the region
  // starts. Here it starts at 1001 + 768 = 1769 and the target at the next multiple of 32, 1792.
  EXPECT_EQ(target.size, 63);
  const host::Bytes pixels{1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(vram.UploadBlock(target, pixels, 2, 1, Psm::Ct32), 1792);
  ImageDesc image;
  VramMgr::ReadBack(image.Init(nullptr, ImageFormat::Rgba32, false, 2, 1), 1792);
  EXPECT_EQ(host::Bytes(image.pixels, image.pixels + 8), pixels);
}

TEST_F(VramMgrTest, SixteenOldPalettesMakeRoomUnlessAllAreLocked) {
  std::vector<VramPal*> palettes;
  const auto use = [&] {
    palettes.push_back(&mVram.NewPalEntry());
    mVram.TouchPalette(*palettes.back());
    mVram.UploadPalette(*palettes.back(), {}, 16, 16, Psm::Ct32);
  };
  for (int i = 0; i < VramMgr::kPaletteSlots; ++i) use();
  // The halted call has already added its palette to the list, so the next one made is still the
  // last element.
  EXPECT_THAT(test::HaltMessage(use), HasSubstr("No unlocked VRAM pal entries"));

  mVram.OnKick(), mVram.EndFrame();
  // Touched after the frame end, palette 0 is locked and recent again, so the sixteen evicted are
  // 1 to 16.
  mVram.TouchPalette(*palettes[0]);
  use();
  EXPECT_EQ(mVram.PalSlot(*palettes.back()), 16);
  for (int i = 0; i < 18; ++i) EXPECT_EQ(palettes[i]->address == 0, i >= 1 && i <= 16) << i;
}

TEST_F(VramMgrTest, TheThousandAndTwentyFifthPaletteRecordStopsTheProgram) {
  // These records are neither touched nor uploaded, so the record limit is reached without filling
  // the palette slots.
  for (int i = 0; i < VramMgr::kRecordCount; ++i) mVram.NewPalEntry();
  EXPECT_EQ(test::HaltMessage([&] { mVram.NewPalEntry(); }), "Exceeded 1024 available VRAM palette entries!");
}

}  // namespace
