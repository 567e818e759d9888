// vorn, played headless on the sample disc.

#include <gtest/gtest.h>

#include "tests/support/Playthrough.h"

namespace {

using test::Area;
using test::ColourShare;

/// The loading scene's colours in the 16-bit frame (0x00BBGGRR).
constexpr uint32_t kBackdrop = 0x300808, kBox = 0xE0C848, kBar = 0x1898E0;
/// The top of the screen, which only the backdrop reaches.
constexpr Area kTop{0, 0, 640, 40};

TEST(playthrough, vorn) {
  // Without a game vorn shows its loading scene and hands back to the menu.
  test::Playthrough run("vorn", "loading");
  run.Shoot(100, "loading");
  ASSERT_EQ(run.Run(1000), 0) << run.Errors();
  const host::gfx::Picture shot = run.Shot("loading");
  EXPECT_GT(ColourShare(shot, kBackdrop, kTop), 0.95);
  EXPECT_GT(ColourShare(shot, kBackdrop), 0.5);
  EXPECT_GT(ColourShare(shot, kBox), 0.05);
  EXPECT_GT(ColourShare(shot, kBar), 0.02);
}

}  // namespace
