#include <gtest/gtest.h>

#include "sampledisc/konfigo/KonfigoFiles.h"

namespace sampledisc {
namespace {

// A banner ends at x 529 of the screen; its title stands at its left end, uncut, and clear of the top right corner
// where the background cubes rest (from x 460).
TEST(KonfigoArt, BannersLeaveTheTopRightCornerFreeUncut) {
  constexpr int kBannerRight = 529, kCubesLeft = 460;
  for (const char* title : {"WELCOME", "CONNECTION", "NETWORK SETUP", "MWMWMWMW"}) {
    const Canvas banner = Banner(title, {255, 255, 255});
    int left = banner.Width(), right = -1;
    for (int x = 0; x < banner.Width(); ++x) {
      for (int y = 0; y < banner.Height(); ++y) {
        if (banner.At(x, y).r < 128) continue;
        left = std::min(left, x);
        right = std::max(right, x);
      }
    }
    EXPECT_GT(left, 0) << title << ": the first letter is cut off";
    EXPECT_LT(left, 8) << title;
    EXPECT_LT(kBannerRight - banner.Width() + right, kCubesLeft) << title;
  }
}

}  // namespace
}  // namespace sampledisc
