/*
 * Feeds ramps and frame players hand-picked clock values, so that each expected value follows from
 * elapsed time over duration. The first update after a target or a play only starts the clock;
 * later ones move from there.
 */
#include <gtest/gtest.h>

#include "vorn/playview/hud/Ramp.h"
#include "vorn/render/core/View.h"

namespace test {
namespace {

TEST(Ramp, MovesAtItsSpeedAndReportsOnlyChanges) {
  Ramp ramp;
  ramp.SetRange(0, 100, 250);
  ramp.SetTarget(1);
  const struct {
    float time;
    bool changed;
    float value;
  } steps[] = {{1000, true, 0}, {1125, true, 50}, {1250, true, 100}, {1375, false, 100}};
  for (const auto& step : steps) {
    EXPECT_EQ(ramp.Update(step.time), step.changed) << step.time;
    EXPECT_FLOAT_EQ(ramp.Value(), step.value) << step.time;
  }
}

// Half way up at 50, the ramp has 25 of its 100 ticks to fall by 75: 0.5 - 0.25 = 0.25.
TEST(Ramp, TurnsBackFromWhereItIs) {
  Ramp ramp;
  ramp.SetRange(0, 100, 100);
  ramp.SetTarget(1);
  ramp.Update(0);
  ramp.Update(50);
  ramp.SetTarget(0);
  ramp.Update(75);
  EXPECT_FLOAT_EQ(ramp.Fraction(), 0.25f);
}

TEST(Ramp, NearTargetReportsOnceWithoutTimePassing) {
  Ramp ramp;
  ramp.SetTargetNear(1);
  EXPECT_TRUE(ramp.Update(0));
  EXPECT_LT(ramp.Fraction(), 1.0f);
  EXPECT_NEAR(ramp.Fraction(), 1, 2e-6);
}

TEST(Ramp, WithoutDurationJumps) {
  Ramp ramp;
  ramp.SetRange(0, 100, 0);
  ramp.SetTarget(1);
  EXPECT_TRUE(ramp.Update(10));
  EXPECT_FLOAT_EQ(ramp.Value(), 100);
  EXPECT_FALSE(ramp.Update(20));
}

TEST(FramePlayer, PlaysOnceThroughTheFiltersAndParks) {
  Rnd::View view("view");
  view.AddScaleOffset(2, 10);
  FramePlayer player;
  player.SetAnim(&view);
  // The range is in filtered frames: 200 of them at scale 2 take 100 ticks, so 2050 is half way,
  // at 110.
  player.Play(10, 210);
  EXPECT_TRUE(player.Update(2000));
  EXPECT_FLOAT_EQ(view.FilteredFrame(), 10);
  EXPECT_TRUE(player.Update(2050));
  EXPECT_FLOAT_EQ(view.FilteredFrame(), 110);
  EXPECT_FALSE(player.Update(2100));
  EXPECT_FLOAT_EQ(view.FilteredFrame(), 210);
  EXPECT_TRUE(player.Idle());

  player.Play(100, 100);
  EXPECT_FALSE(player.Update(5000));
  EXPECT_FLOAT_EQ(view.FilteredFrame(), 100);
}

TEST(FramePlayer, ArmedAtTimeZeroIsArmedAgain) {
  Rnd::View view("view");
  FramePlayer player;
  player.SetAnim(&view);
  player.Play(0, 100);
  EXPECT_TRUE(player.Update(0));
  // A start time of 0 counts as not started, so this update starts the clock again and the frame
  // stays 0.
  EXPECT_TRUE(player.Update(30));
  EXPECT_FLOAT_EQ(view.Frame(), 0);
}

}  // namespace
}  // namespace test
