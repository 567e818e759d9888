#include <gtest/gtest.h>

#include <stdexcept>

#include "host/base/Bytes.h"
#include "sampledisc/vorn/scene/GlyphSheet.h"
#include "sampledisc/vorn/scene/Scene.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/core/files/Streams.h"

namespace sampledisc {
namespace {

TEST(Scene, BuildsOneFileAtATimeWithNamesOfItsOwn) {
  {
    Scene scene("menu/", "menu.rnd");
    Rnd::View* view = scene.View("view");
    scene.Box("box", view, 1, scene.Material("box.mat", {1, 0, 0, 1}));
    EXPECT_THROW(scene.Box("box", view, 1, nullptr), std::logic_error);
    EXPECT_THROW(Scene("other/", "other.rnd"), std::logic_error) << "while this scene's objects exist";

    // The file reads back into the same objects.
    const Bytes file = scene.Save();
    Rnd::BufStream in{host::ByteView(file)};
    ASSERT_TRUE(Rnd::Manager::Load(in));
    EXPECT_TRUE(Rnd::Manager::NewObjects().empty());
    EXPECT_EQ(Rnd::Manager::MergedObjects().size(), 3u);
  }
  EXPECT_TRUE(Rnd::Manager::Objects().empty());
  EXPECT_NO_THROW(Scene("other/", "other.rnd"));
}

TEST(Scene, DrawsGlyphsWhiteWithTheirInkAsAlpha) {
  const GlyphSheet sheet = DrawGlyphSheet("DejaVuSans-Bold.ttf", " I", 1, 2, 16);
  ASSERT_EQ(std::tuple(sheet.width, sheet.height), std::tuple(32, 16));
  const auto inkIn = [&](int cell) {
    int inked = 0;
    for (int y = 0; y < 16; ++y) {
      for (int x = cell * 16; x < cell * 16 + 16; ++x) {
        const uint32_t pixel = sheet.pixels[y * 32 + x];
        EXPECT_EQ(pixel & 0xFFFFFF, 0xFFFFFFu);
        inked += pixel >> 24 != 0;
      }
    }
    return inked;
  };
  EXPECT_EQ(inkIn(0), 0) << "a space has no ink";
  EXPECT_GT(inkIn(1), 10);
  EXPECT_THROW(DrawGlyphSheet("DejaVuSans-Bold.ttf", "abc", 1, 2, 16), std::logic_error);
}

TEST(Scene, DrawsTheCodePagesSignsAndShapesOfTheirOwn) {
  // The trademark sign lies where the code page differs from Latin-1; the registered sign where it does not.
  EXPECT_EQ(FromWindows1252(0x99), U'\u2122');
  EXPECT_EQ(FromWindows1252(0xAE), U'\u00AE');
  EXPECT_EQ(FromWindows1252('A'), U'A');
  EXPECT_EQ(FromWindows1252(0x81), 0u);
  const GlyphSheet sheet = DrawGlyphSheet("DejaVuSans.ttf", "\x99\xAEix", 1, 4, 32, {U"", U"", U"", U"\u25B3"});
  const auto columnsInked = [&](int cell) {
    int columns = 0;
    for (int x = cell * 32; x < cell * 32 + 32; ++x) {
      bool inked = false;
      for (int y = 0; y < 32; ++y) inked |= sheet.pixels[y * sheet.width + x] >> 24 != 0;
      columns += inked;
    }
    return columns;
  };
  EXPECT_GT(columnsInked(0), 6);
  EXPECT_GT(columnsInked(1), 6);
  // Glyphs are as wide as their ink, which the fonts measure: an i is narrow, and the shape in place of the x is a
  // wide triangle.
  EXPECT_LT(columnsInked(2) * 3, columnsInked(3));
}

TEST(Scene, DrawsALowerCaseLThatDiffersFromACapitalI) {
  // Where a capital I is a plain bar, the l has a tail: its lowest inked row is wider than its stem.
  for (const char* face : {"DejaVuSans-Bold.ttf", "DejaVuSans.ttf"}) {
    const GlyphSheet sheet = DrawGlyphSheet(face, "Il", 1, 2, 32);
    const auto inkedIn = [&](int cell, int y) {
      int inked = 0;
      for (int x = cell * 32; x < cell * 32 + 32; ++x) inked += sheet.pixels[y * sheet.width + x] >> 24 > 0x80;
      return inked;
    };
    const auto footAndStem = [&](int cell) {
      int lowest = 31;
      while (lowest > 0 && inkedIn(cell, lowest) == 0) --lowest;
      return std::pair{inkedIn(cell, lowest), inkedIn(cell, lowest - 6)};
    };
    const auto [iFoot, iStem] = footAndStem(0);
    const auto [lFoot, lStem] = footAndStem(1);
    EXPECT_LE(iFoot, iStem + 1) << face;
    EXPECT_GE(lFoot, lStem + 3) << face;
  }
}

TEST(Scene, PacksAlphaIntoSixteenStepsOfFourBits) {
  const std::vector<uint32_t> pixels = {0x00FFFFFF, 0xFFFFFFFF, 0x80FFFFFF, 0x11FFFFFF};
  const Bytes level = Level4Alpha(4, 1, pixels);
  // The descriptor, a palette of 256 colours with its count, then the row: two bytes of pixels, the first in the low
  // half, and the byte that an even 4-bit row has to spare.
  ASSERT_EQ(level.size(), 24u + 1032u + 3u);
  EXPECT_EQ(level[24 + 1028], 16);
  EXPECT_EQ(level[24 + 1032], 0xF0);
  EXPECT_EQ(level[24 + 1033], 0x18);
  // Entry 15 is white and opaque.
  EXPECT_EQ(level[24 + 15 * 4 + 3], 0xFF);
  EXPECT_EQ(level[24 + 15 * 4], 0xFF);
}

}  // namespace
}  // namespace sampledisc
