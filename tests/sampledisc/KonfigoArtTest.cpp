#include <gtest/gtest.h>

#include "sampledisc/konfigo/KonfigoFiles.h"

namespace sampledisc {
namespace {

TEST(KonfigoArt, BannersEndAtTheRightOfTheirStripUncut) {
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
    EXPECT_GT(left, 0) << title;
    EXPECT_GE(right, banner.Width() - 8) << title;
    EXPECT_LT(right, banner.Width() - 1) << title << ": the last letter is cut off";
  }
}

}  // namespace
}  // namespace sampledisc
