/*
 * Checks the helpers that edit a view's animation filters, link views together and look up the
 * tunnel object. The setters expect the scale-offset filter in slot 1 and the min-max-loop filter
 * in the last slot, so a view needs both added in that order first.
 */
#include <gtest/gtest.h>

#include "tests/support/TestConsole.h"
#include "vorn/playview/AnimFilters.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/tunnel/Tunnel.h"

namespace test {
namespace {

TEST(AnimFilters, SpeedKeepsTheFilteredFrame) {
  Rnd::View view("view");
  view.AddScaleOffset(1, 0);
  view.AddMinMaxLoop(0, 1000, false);
  view.SetFrame(100);
  // Doubling the speed must not make the picture jump: frame 100 still gives 100, which takes an
  // offset of -100, and frame 101 gives 202 - 100 = 102.
  SetAnimSpeed(view, 2);
  view.SetFrame(100);
  EXPECT_FLOAT_EQ(view.FilteredFrame(), 100);
  view.SetFrame(101);
  EXPECT_FLOAT_EQ(view.FilteredFrame(), 102);
  SetAnimOffset(view, 5);
  SetAnimMinMax(view, 0, 50);
  // The loop flag is false, so a frame beyond the maximum stops at 50 instead of wrapping.
  view.SetFrame(101);
  EXPECT_FLOAT_EQ(view.FilteredFrame(), 50);
}

TEST(AnimFilters, FiltersOutOfPlaceAreFatal) {
  Rnd::View scaled("scaled");
  scaled.AddScaleOffset(1, 0);
  EXPECT_NE(HaltMessage([&] { SetAnimMinMax(scaled, 0, 1); }).find("scaled must have min-max-loop filter in last slot"),
            std::string::npos);
  Rnd::View bare("bare");
  // The plus turns each lambda into a plain function pointer, giving the list one element type.
  for (auto set : {+[](Rnd::View& v) { SetAnimSpeed(v, 2); }, +[](Rnd::View& v) { SetAnimOffset(v, 2); }}) {
    EXPECT_NE(HaltMessage([&] { set(bare); }).find("bare must have scale-offset filter in slot 1"), std::string::npos);
  }
}

TEST(AnimFilters, ViewsJoinAndLeaveEveryList) {
  Rnd::View parent("parent");
  Rnd::View child("child");
  Rnd::View stranger("stranger");
  AddToView(parent, child);
  EXPECT_EQ(parent.Draws().size(), 1u);
  EXPECT_EQ(parent.Anims().size(), 1u);
  EXPECT_EQ(child.TransParent(), &parent);
  // Removing a view that was not added does nothing.
  RemoveFromView(parent, stranger);
  RemoveFromView(parent, child);
  EXPECT_TRUE(parent.Draws().empty());
  EXPECT_TRUE(parent.Anims().empty());
  EXPECT_EQ(child.TransParent(), nullptr);
}

TEST(AnimFilters, TheTunnelIsFoundOnlyAsATunnel) {
  // The name matches but the type does not, so the lookup must leave the tunnel null.
  Rnd::View notTunnel("tunnel");
  FindTunnelObject();
  EXPECT_EQ(TheTunnel(), nullptr);
}

}  // namespace
}  // namespace test
