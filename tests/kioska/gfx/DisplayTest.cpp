/*
 * Checks the set-up and flipping of the two display buffers, the loading, drawing and dumping of
 * background pictures, and the address forms used for DMA and uncached access. Both display tests
 * start from GsInit at 640 x 448, which leaves index 1 current, so the first GsFlip shows buffer 0
 * and sends drawing to buffer 1. BgDraw paints the buffer that is not shown, so where a picture
 * lands depends on the flips before it.
 */
#include <gtest/gtest.h>

#include "host/gfx/Display.h"
#include "host/gfx/Graphics.h"
#include "kioska/app/Fade.h"
#include "kioska/app/FfArchive.h"
#include "kioska/gfx/Gs.h"
#include "kioska/gfx/Sprite.h"
#include "tests/kioska/Fixtures.h"

namespace kioska {
namespace {

using namespace host::gfx;

class MenuDisplayRecord : public test::ConsoleTest {
 protected:
  void SetUp() override { VramReset(); }
};

TEST_F(MenuDisplayRecord, ShowsEachBufferTwiceAndFlipsBetweenThem) {
  GsInit(640, 448);
  EXPECT_EQ(GsFlipIndex(), 1);
  // Offsets count sixteenths of a pixel and centre the picture on 2048: (2048 - 640 / 2) x 16 =
  // 27648 and (2048 - 448 / 2) x 16 = 29184.
  EXPECT_EQ(GsOffsetX(), 27648);
  EXPECT_EQ(GsOffsetY(), 29184);
  const GsDoubleBuffer& record = GsRecord();
  const DisplayEnvironment& first = record.display[0];
  // 0x8067 enables both read circuits and blends them by the fixed alpha 0x80. Circuit 2 reads
  // from one line lower (dby 1) and so has one line less to show: dh holds the height minus 1, and
  // 446 means 447 lines.
  EXPECT_EQ(Pack(first.pmode), 0x8067u);
  EXPECT_EQ(first.display1.dx, 636);
  EXPECT_EQ(first.display2.dx, 638);
  EXPECT_EQ(first.display2.dh, 446);
  EXPECT_EQ(first.dispfb2.dby, 1);
  // A 32-bit page holds 64 x 32 pixels, so a buffer takes 10 x 14 = 140 pages and the depth buffer
  // follows both at page 280.
  EXPECT_EQ(record.display[1].dispfb1.fbp, 140);
  EXPECT_EQ(record.draw[0].zbuf.zbp, 280);
  EXPECT_EQ(Pack(record.draw[0].test), 0x50000u);

  // Memory starts filled with 20, 20, 20, 20.
  std::array<uint8_t, 4> pixel{};
  // This pixel lies in page 31 x 16 + 15 = 511, the last one, well clear of the frame and depth
  // buffers.
  ReadImage({.block = 0, .bufferWidth = 16, .x = 1000, .y = 1000, .width = 1, .height = 1}, pixel);
  EXPECT_EQ(pixel, (std::array<uint8_t, 4>{20, 20, 20, 20}));

  EXPECT_EQ(GsFlip(), 0);
  EXPECT_EQ(CurrentDisplay().dispfb1.fbp, 0);
  // Base pointers count blocks, 32 to a page: 140 x 32 = 4480.
  EXPECT_EQ(GsBackTBP(), 4480);
  EXPECT_EQ(Unpack<Frame>(PeekRegister(Reg::Frame_1)).fbp, 140);
  GsSetMerge(false);
  EXPECT_EQ(GsFlip(), 1);
  EXPECT_EQ(CurrentDisplay().dispfb2.fbp, 140);
  EXPECT_FALSE(CurrentDisplay().pmode.en1);

  // The call returns the previous depth test, the 2 held in bits 17 and 18 of 0x50000. Depth
  // writes must be masked in both draw environments, or the next flip would bring them back.
  EXPECT_EQ(GsSetZTest(0), 2);
  EXPECT_TRUE(GsRecord().draw[0].zbuf.zmsk);
  EXPECT_TRUE(GsRecord().draw[1].zbuf.zmsk);
}

TEST_F(MenuDisplayRecord, RefusesBackgroundsOfAnotherSize) {
  GsInit(640, 448);
  const std::filesystem::path folder = Directory() / "host";
  std::filesystem::create_directories(folder);
  const host::Bytes archive = FfWrite({{"tall", test::kioska::SolidTga(640, 480, {1, 2, 3, 4}, false)},
                                       {"flat", test::kioska::SolidTga(640, 448, {1, 2, 3, 4})},
                                       {"good", test::kioska::SolidTga(640, 448, {10, 20, 30, 0}, false)}});
  std::FILE* file = std::fopen((folder / "bg.ff").c_str(), "wb");
  std::fwrite(archive.data(), 1, archive.size(), file);
  std::fclose(file);
  ASSERT_TRUE(FfMount("host0:bg.ff"));
  TakeText();

  BgImage image;
  EXPECT_FALSE(BgLoad("tall", &image));
  EXPECT_EQ(TakeText(), "Incorrect height 480 for background tall\n");
  EXPECT_FALSE(BgLoad("flat", &image));
  EXPECT_EQ(TakeText(), "Incorrect bit depth 32 for background flat\n");
  EXPECT_TRUE(BgLoad("good", &image));
  EXPECT_EQ(image[0], 30);  // red first
  EXPECT_EQ(image[2], 10);
  FfUnmount();

  // The dump writes the frame buffer at the start of video memory, whichever is shown, bottom row first.
  const auto firstPixel = [&folder] {
    std::FILE* dump = std::fopen((folder / "shown.tga").c_str(), "rb");
    // 18 header bytes and one 4-byte pixel.
    std::array<uint8_t, 22> head{};
    const bool read = dump && std::fread(head.data(), 1, head.size(), dump) == head.size();
    if (dump) std::fclose(dump);
    return read ? std::array<int, 3>{head[18], head[19], head[20]} : std::array<int, 3>{-1, -1, -1};
  };
  // Index 1 becomes 0, the picture goes into buffer 1, and the second flip shows it. The dump
  // reads buffer 0, so the picture must be missing until it is drawn once more.
  GsFlip();
  BgDraw(&image);
  GsFlip();
  ASSERT_NE(GsFrontTBP(), 0) << "the picture went into the other buffer";
  VramDumpProgressive("host0:shown.tga");
  EXPECT_NE(firstPixel(), (std::array<int, 3>{10, 20, 30}));
  BgDraw(&image);
  GsFlip();
  TakeText();
  VramDumpProgressive("host0:shown.tga");
  // A line of 640 pixels at 4 bytes is 2560 bytes, hence the 160 quadwords expected below.
  const std::string said = TakeText();
  // Each line is read back through the GS's own transfer, step by step.
  EXPECT_NE(said.find(" 5 GS registers set\n Finish event complete\n Changed VIF1 and GS direction complete\n"
                      " Transferred:(160) QW from GS -> MEM complete\n Restore VIF1 and GS direction complete\n"
                      " Restore PATH3 direction complete\n"),
            std::string::npos)
      << said.substr(0, 400);
  EXPECT_TRUE(said.ends_with("vram dump complete.\n"));
  std::FILE* dump = std::fopen((folder / "shown.tga").c_str(), "rb");
  ASSERT_NE(dump, nullptr);
  std::array<uint8_t, 22> head{};
  ASSERT_EQ(std::fread(head.data(), 1, head.size(), dump), head.size());
  std::fclose(dump);
  EXPECT_EQ(head[2], 2);
  EXPECT_EQ(head[14] | head[15] << 8, 448);
  EXPECT_EQ(head[16], 32);
  EXPECT_EQ(head[18], 10);  // blue, green, red
  EXPECT_EQ(head[20], 30);
}

// In a DMA address bit 31 selects the scratchpad, so 0x70000100 keeps only its offset 0x100. The
// uncached mirror adds 0x20000000.
TEST(MenuDmaAddresses, MarkTheScratchpadAndMirrorMainMemory) {
  EXPECT_EQ(DmaAddr(host::EeAddress{0x7000'0100}), 0x8000'0100u);
  EXPECT_EQ(DmaAddr(host::EeAddress{0x0012'3450}), 0x0012'3450u);
  EXPECT_EQ(UncAddr(host::EeAddress{0x0012'3450}).value, 0x2012'3450u);
}

}  // namespace
}  // namespace kioska
