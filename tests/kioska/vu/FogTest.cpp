/*
 * Checks the colour arithmetic and the fog that is drawn from the depth buffer. The first test
 * compares plain functions with fixed values; the second fills the depth buffer itself, draws one
 * flat rectangle and compares a pixel from each half before and after the fog. Colours hold red in
 * their lowest byte.
 */
#include <gmock/gmock.h>

#include "host/gfx/Graphics.h"
#include "kioska/gfx/Gs.h"
#include "kioska/res/TexRes.h"
#include "kioska/vu/Colour.h"
#include "kioska/vu/DepthFog.h"
#include "tests/kioska/Fixtures.h"

namespace kioska {
namespace {

TEST(Colour, ConvertsHuesMapsRangesAndBlendsPixels) {
  const struct {
    float hue, saturation, value;
    uint32_t rgb;
  } cases[] = {{0, 1, 1, 0x0000FF},
               {0.5f, 1, 1, 0xFFFF00},
               {0.7f, 0, 1, 0xFFFFFF},
               {1, 1, 1, 0x0000FF},
               {-0.5f, 1, 1, 0},
               // A hue just below 0 still falls in the first sixth, its green channel wrapping to the low byte of -153.
               {-0.1f, 1, 1, 0x0067FF}};
  for (const auto& c : cases) EXPECT_EQ(HSVtoRGB(c.hue, c.saturation, c.value), c.rgb) << c.hue;
  // 191.5 lies halfway from 128 to 255, so it maps to halfway from 0 to 127.
  EXPECT_FLOAT_EQ(Remap(0, 127, 191.5f, 128, 255), 63.5f);
  EXPECT_FLOAT_EQ(Lerp(2, 4, 0.25f), 2.5f);

  const float a[16] = {0, 9, 9, 9, 10, 9, 9, 9, 20, 9, 9, 9, 30},
              b[16] = {100, 0, 0, 0, 110, 0, 0, 0, 120, 0, 0, 0, 130};
  float out[4];
  // Only every fourth float takes part, so the 9s must not show up. As 5 is halfway from 0 to 10,
  // the first result is the mean of 0 and 100.
  Remap4(out, a, b, 5, 0, 10);
  EXPECT_THAT(out, testing::ElementsAre(50, 60, 70, 80));

  const std::vector<uint32_t> black(8, 0), white(8, 0xFFFFFFFF);
  std::vector<uint32_t> mixed(8, 1);
  // Half of 255 is 127.5, cut to 0x7F in each byte. The starting value of 1 would give away a
  // pixel left unwritten.
  BlendPixels(0.5f, 2, black, white, mixed);
  EXPECT_THAT(mixed, testing::Each(0x7F7F7F7Fu));
  BlendPixels(1.0f, 2, black, white, mixed);
  EXPECT_THAT(mixed, testing::Each(0xFFFFFFFFu));

  std::array<uint32_t, 256> palette;
  DefaultFogPalette(palette);
  // In the upper half, alpha is the index less 128: 192 gives 64 and 255 gives 127. Entries are
  // stored at their swizzled positions.
  EXPECT_EQ(palette[Swizzle(192)] >> 24, 64u);
  EXPECT_EQ(palette[Swizzle(128)] >> 24, 0u);
  EXPECT_EQ(palette[Swizzle(255)], 0x7F808080u);
}

class FogTest : public test::kioska::MenuDisplay {};

TEST_F(FogTest, FarPixelsTakeTheFogColourAndNearOnesKeepTheirs) {
  // Far on the left (depth 0), near on the right.
  std::vector<uint8_t> depth(640 * 448 * 3);
  for (int y = 0; y < 448; ++y) {
    for (int x = 320; x < 640; ++x) std::fill_n(&depth[(y * 640 + x) * 3], 3, 0x40);
  }
  host::gfx::UploadImage(
      {.block = GsZBufTBP(), .bufferWidth = 10, .psm = host::gfx::Psm::Z24, .width = 640, .height = 448}, depth);
  GsDrawRect(0, 0, 640, 448, 0, 0, 0, 200, 128);
  const uint32_t farBefore = DrawnPixel(100, 100) & 0xFFFFFF, nearBefore = DrawnPixel(500, 100) & 0xFFFFFF;

  // The result is the 109 that DepthFogPrepare returns below plus 9 for the blend.
  EXPECT_EQ(DepthFogDraw(nullptr, 0x80F0F0F0), 118);
  host::gfx::FinishDrawing();
  const uint32_t far = DrawnPixel(100, 100) & 0xFFFFFF, near = DrawnPixel(500, 100) & 0xFFFFFF;
  EXPECT_EQ(near, nearBefore) << std::hex << near;
  EXPECT_NE(far, farBefore) << std::hex << far;
  EXPECT_GT(far & 0xFF, 0xA0u) << std::hex << far << " is fog, nearly white";
  // The passes use up the depth buffer; preparing leaves out only the blend.
  EXPECT_EQ(DepthFogPrepare(nullptr), 109);
}

}  // namespace
}  // namespace kioska
