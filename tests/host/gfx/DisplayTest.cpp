#include "tests/host/gfx/Canvas.h"

namespace host::gfx {
namespace {

using Screen = Canvas;

TEST_F(Screen, ShowsTheChosenBufferAndSavesIt) {
  DoubleBuffer buffers(Scan::InterlacedField, {640, 448, Psm::Ct16, DepthTest::Greater, Psm::Z16});
  EXPECT_EQ(buffers.draw[1].frame.fbp, 70);
  EXPECT_EQ(buffers.draw[1].zbuf.zbp, 140);
  buffers.clearColour = {.r = 64, .b = 128};
  buffers.Swap(0);
  Fill(2367, 2271, 2400, 2400, 0xF800, 1);
  buffers.Swap(1);

  const Picture picture = CaptureScreen();
  ASSERT_EQ(std::pair(picture.width, picture.height), std::pair(640, 448));
  EXPECT_EQ(picture.At(638, 447), 0x80'0040u);
  EXPECT_EQ(picture.At(639, 447), 0x00'F800u);
  ASSERT_TRUE(SavePng(picture, Directory() / "shot.png"));
  EXPECT_TRUE(LoadPng(Directory() / "shot.png") == picture);
  EXPECT_FALSE(SavePng(picture, Directory() / "missing/shot.png"));

  ResetGraphics();
  EXPECT_EQ(CaptureScreen().At(639, 447), 0u);
}

TEST_F(Screen, DoublesTheLinesOfAFieldAndMergesTwoCircuits) {
  Fill(0, 5, kWidth, 6, 200);
  DisplayEnvironment display = DisplayEnvironment::Default(Scan::InterlacedFrame, Psm::Ct32, 256, kHeight);
  display.dispfb1.fbw = display.dispfb2.fbw = 2;
  const auto column = [&](int top) {
    PutDisplay(display);
    const Picture picture = CaptureScreen();
    return std::array{picture.At(0, top), picture.At(0, top + 1), picture.At(0, top + 2), picture.At(0, top + 3)};
  };
  EXPECT_EQ(column(9), (std::array{0u, 200u, 200u, 0u}));

  display.smode2.ffmd = false;
  display.pmode = Unpack<PMode>(0x8067);
  display.dispfb2.dby = 1;
  EXPECT_EQ(column(3), (std::array{0u, 100u, 100u, 0u}));
}

}  // namespace
}  // namespace host::gfx
