#include "host/gfx/device/Gs.h"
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

TEST_F(Screen, PlacesEachCircuitWhereItsDisplayAreaLies) {
  Fill(10, 5, kWidth, kHeight, 200);
  DisplayEnvironment display = DisplayEnvironment::Default(Scan::InterlacedField, Psm::Ct32, 256, kHeight);
  display.dispfb2.fbw = 2;
  const int clocksPerPixel = display.display2.magh + 1;
  // Circuit 1 stays at the origin and is mixed half and half over circuit 2, which is moved.
  display.pmode.en1 = true;
  display.pmode.alp = 128;
  display.dispfb1 = display.dispfb2;
  display.display1 = display.display2;
  const struct {
    int clocks, lines, x, y;
    uint32_t red;
  } cases[] = {
      {0, 0, 9, 5, 0},
      {0, 0, 10, 5, 200},
      {clocksPerPixel / 2, 0, 10, 20, 150},  // half of circuit 2's pixel 9 and half of its pixel 10
      {clocksPerPixel / 2, 0, 11, 20, 200},
      {clocksPerPixel, 0, 10, 20, 100},
      {clocksPerPixel, 0, 11, 20, 200},
      {0, 2, 20, 5, 100},
      {0, 2, 20, 7, 200},
  };
  for (const auto& c : cases) {
    DisplayEnvironment moved = display;
    moved.display2.dx += c.clocks;
    moved.display2.dy += c.lines;
    PutDisplay(moved);
    const Picture picture = CaptureScreen();
    ASSERT_EQ(std::pair(picture.width, picture.height), std::pair(256, kHeight));
    EXPECT_EQ(picture.At(c.x, c.y), c.red) << c.clocks << " clocks, " << c.lines << " lines, at " << c.x;
  }

  // Whichever circuit lies further left and up is the screen's corner.
  display.pmode.en1 = false;
  display.display2.dx += 3 * clocksPerPixel;
  PutDisplay(display);
  EXPECT_EQ(CaptureScreen().At(10, 5), 200u);
}

TEST_F(Screen, ASnapshotGivesThePictureOfItsMomentLater) {
  DisplayEnvironment display = DisplayEnvironment::Default(Scan::InterlacedFrame, Psm::Ct32, 256, kHeight);
  display.dispfb1.fbw = display.dispfb2.fbw = 2;
  display.pmode = Unpack<PMode>(0x8067);  // both circuits, the second a line lower
  display.dispfb2.dby = 1;
  PutDisplay(display);
  // Each snapshot is taken into the memory that the one before it has given back, so what it copies must be its own.
  for (const uint32_t red : {200u, 60u}) {
    Fill(0, 0, kWidth, kHeight, 0);
    Fill(3, 5, kWidth, 6, red);
    const Picture then = CaptureScreen();
    ScreenSnapshot snapshot = SnapshotScreen();
    Fill(0, 0, kWidth, kHeight, 90);
    PutDisplay(DisplayEnvironment::Default(Scan::InterlacedField, Psm::Ct32, 128, 64));
    EXPECT_TRUE(snapshot.ToPicture() == then) << red;
    EXPECT_FALSE(CaptureScreen() == then);
    PutDisplay(display);
  }
  PutDisplay({});
  EXPECT_TRUE(SnapshotScreen().ToPicture() == CaptureScreen());
}

TEST_F(Screen, ASnapshotLeavesTheDrawingThatItWaitsForToItsPicture) {
  PutDisplay(DisplayEnvironment::Default(Scan::InterlacedFrame, Psm::Ct32, kWidth, kHeight));
  const auto scene = [] {
    Fill(0, 0, kWidth, kHeight, 0);
    Fill(3, 5, kWidth, 6, 200);
  };
  scene();
  const Picture expected = CaptureScreen();
  scene();
  ScreenSnapshot snapshot = SnapshotScreen();
  EXPECT_GT(GetGs().Queue().Waiting(), 0u) << "the console has drawn none of it";
  // Cleared away before the picture is made, and so never drawn by the console.
  Fill(0, 0, kWidth, kHeight, 90);
  EXPECT_TRUE(snapshot.ToPicture() == expected);
  EXPECT_FALSE(CaptureScreen() == expected);

  // What the next frame draws on instead of clearing is drawn by the next snapshot, once, and not copied again.
  Fill(3, 5, kWidth, 6, 200);
  SnapshotScreen();
  Fill(3, 9, kWidth, 10, 100);
  EXPECT_EQ(GetGs().Queue().Waiting(), 2u);
  ScreenSnapshot next = SnapshotScreen();
  EXPECT_EQ(GetGs().Queue().Waiting(), 0u);
  EXPECT_TRUE(next.ToPicture() == CaptureScreen());
  PutDisplay({});
}

}  // namespace
}  // namespace host::gfx
