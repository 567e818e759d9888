#include <gtest/gtest.h>

#include <stdexcept>

#include "host/base/Bytes.h"
#include "sampledisc/vorn/scene/GlyphSheet.h"
#include "sampledisc/vorn/scene/Scene.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/core/Streams.h"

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

}  // namespace
}  // namespace sampledisc
