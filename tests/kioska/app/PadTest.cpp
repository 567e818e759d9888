/*
 * Drives a simulated controller through the menu's pad code frame by frame. A test changes the
 * simulated pad first and calls Frame afterwards, because the new state reaches the phase, the
 * edges and the stick values through PadUpdate.
 */
#include <gtest/gtest.h>

#include "host/input/Pad.h"
#include "host/kernel/Interrupts.h"
#include "kioska/app/Pad.h"
#include "tests/support/TestConsole.h"

namespace kioska {
namespace {

namespace pad = host::pad;

class MenuController : public test::ConsoleTest {
 protected:
  void SetUp() override { PadInit(); }
  void TearDown() override { PadClose(); }
  /// One frame of the menu.
  static void Frame(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      host::WaitVBlank();
      PadUpdate();
    }
  }
};

TEST_F(MenuController, SwitchesADigitalPadToAnalogAndIsReadyAfterSixtyStableFrames) {
  Frame(5);
  EXPECT_EQ(pad::CurrentType({0, 0}), pad::Type::Analog);
  int frames = 0;
  while (!PadReady() && frames < 200) Frame(), ++frames;
  EXPECT_TRUE(PadReady());
  EXPECT_GE(PadPhase(), 99);

  pad::Unplug(0);
  Frame();
  EXPECT_FALSE(PadReady());
  EXPECT_EQ(PadPhase(), 0);
  pad::Plug(0, pad::Model::Analog);
  frames = 0;
  while (!PadReady() && frames < 200) Frame(), ++frames;
  EXPECT_GE(frames, 60);
}

TEST_F(MenuController, GivesOneEdgeAPressAndNothingBelowTheFocus) {
  Frame(80);
  pad::SetButtons(0, pad::kCross, true);
  Frame();
  EXPECT_EQ(PadPressed(kPadCross), 1);
  // The button is still down, so this second update clears the edge but keeps the hold.
  Frame();
  EXPECT_EQ(PadPressed(kPadCross), 0);
  EXPECT_NE(PadHeld(kPadCross), 0);
  pad::SetButtons(0, pad::kCross, false);
  Frame();
  EXPECT_EQ(PadReleased(kPadCross), 1);

  // With the focus at 1, a reader at level 0 misses the press and one at level 1 gets it.
  PadFocusRaise(1);
  pad::SetButtons(0, pad::kTriangle, true);
  Frame();
  EXPECT_EQ(PadPressed(kPadTriangle, 0), 0);
  EXPECT_EQ(PadPressed(kPadTriangle, 1), 1);
  EXPECT_EQ(PadFocusLower(0), 0);
}

TEST_F(MenuController, ReadsSticksWithADeadZone) {
  Frame(80);
  pad::SetStick(0, pad::Axis::RightX, 150);
  pad::SetStick(0, pad::Axis::RightY, 200);
  Frame();
  // Measured from a middle of 127.5, 150 would be 0.176 but lies in the dead zone; 200 gives 72.5
  // / 127.5 = 0.569.
  EXPECT_FLOAT_EQ(PadAnalog(4), 0.0f);
  EXPECT_NEAR(PadAnalog(5), 0.569f, 0.001f);
  EXPECT_GT(PadAnalogCurve(5), 0.0f);
}

}  // namespace
}  // namespace kioska
