#include <gtest/gtest.h>

#include <cstring>

#include "host/gfx/Registers.h"
#include "kioska/gfx/Sprite.h"
#include "kioska/res/TexRes.h"
#include "tests/kioska/Fixtures.h"
#include "tests/support/Damage.h"

namespace kioska {
namespace {

using test::kioska::SolidTga;
using test::kioska::Tga;

class MenuTextures : public test::kioska::MenuDisplay {};

/// TEX0_1 of a true-colour texture without mip levels: the third entry, after TEXFLUSH and CLAMP_1.
host::gfx::Tex0 Tex0Of(const MapRes& texture) {
  return host::gfx::Unpack<host::gfx::Tex0>(host::gfx::QuadwordsAt(texture.FlushTag(), 5)[3].Low());
}

TEST_F(MenuTextures, ConvertsTrueColourAndHalvesAlpha) {
  const TexRes texture(SolidTga(2, 2, {0x10, 0x20, 0x30, 0xFF}), nullptr, 0, resources.get());
  ASSERT_TRUE(texture.HasChain());
  const host::ByteSpan pixel = host::BytesAt(texture.PicAddr(), 4);
  EXPECT_EQ(pixel[0], 0x30);
  EXPECT_EQ(pixel[1], 0x20);
  EXPECT_EQ(pixel[2], 0x10);
  EXPECT_EQ(pixel[3], 0x7F);
}

TEST_F(MenuTextures, SizesTheirRegistersFromTheImage) {
  const TexRes plain(SolidTga(100, 60, {1, 2, 3, 4}), nullptr, 0, resources.get());
  const host::gfx::Tex0 tex0 = Tex0Of(plain);
  EXPECT_EQ(tex0.tbw, 2);
  EXPECT_EQ(tex0.tw, 7);
  EXPECT_EQ(tex0.th, 6);
  EXPECT_EQ(tex0.tbp0, resources->TexTBP());

  // With a bias, levels go down while both sides stay at least 1: 64 x 16 has four.
  const TexRes mipped(SolidTga(64, 16, {1, 2, 3, 4}), nullptr, 3, resources.get());
  const auto registers = host::gfx::QuadwordsAt(mipped.FlushTag(), 7);
  const auto tex1 = host::gfx::Unpack<host::gfx::Tex1>(registers[3].Low());
  EXPECT_EQ(tex1.mxl, 4);
  EXPECT_EQ(tex1.k, 3);
}

TEST_F(MenuTextures, SwizzlesColourMappedIndicesAndMakesBlackTransparent) {
  host::Bytes body(256 * 3, 0x40);
  body[0] = body[1] = body[2] = 0;  // entry 0 is black
  body.push_back(8);
  body.push_back(16);
  const TexRes texture(Tga(1, 1, 2, 1, 8, body), nullptr, 0, resources.get());
  ASSERT_TRUE(texture.HasChain());
  const host::ByteSpan pixels = host::BytesAt(texture.PicAddr(), 2);
  EXPECT_EQ(pixels[0], 16);
  EXPECT_EQ(pixels[1], 8);
  const host::ByteSpan palette = host::BytesAt(texture.ClutAddr(), 8);
  EXPECT_EQ(palette[3], 0);
  EXPECT_EQ(palette[7], 0x7F);
}

TEST_F(MenuTextures, RefuseImagesTheyCannotHold) {
  const struct {
    const char* what;
    host::Bytes image;
  } cases[] = {
      {"too wide", SolidTga(300, 4, {1, 2, 3, 4})},
      {"top row first", Tga(2, 0, 2, 2, 32, host::Bytes(16, 1), 0x20)},
      {"cut short",
       [] {
         host::Bytes image = SolidTga(16, 16, {1, 2, 3, 4});
         image.resize(image.size() - 10);
         return image;
       }()},
      {"16-bit", Tga(2, 0, 2, 2, 16, host::Bytes(8, 1))},
      {"run-length", Tga(10, 0, 2, 2, 32, host::Bytes(16, 1))},
      {"no header", host::Bytes(7, 0)},
  };
  for (const auto& c : cases) {
    TexRes texture(c.image, nullptr, 0, resources.get());
    EXPECT_FALSE(texture.HasChain()) << c.what;
    EXPECT_EQ(texture.Upload(), -1) << c.what;
  }
  EXPECT_NE(Text().find("bad tga: run-length images are not read"), std::string::npos) << Text();

  // Any other image type of 24 or 32 bits is read by its depth as true colour, and an empty image is no fault.
  EXPECT_TRUE(TexRes(Tga(3, 0, 2, 2, 24, host::Bytes(12, 1)), nullptr, 0, resources.get()).HasChain());
  TexRes empty(Tga(2, 0, 0, 4, 32, {}), nullptr, 3, resources.get());
  EXPECT_TRUE(empty.HasChain());
  EXPECT_EQ(empty.Upload(), 0);
  Sprite(&empty, 10, 10).Draw(1.0f, 1.0f);
}

TEST_F(MenuTextures, MipLevelsArePointSamplesThatSkipRowsOfTheLevelAbove) {
  // Five by four grey: level 1 is two by two, sampled two pixels apart, each row skipping one more level-0 row,
  // so its second row starts at level-0 pixel 9 (row 1, column 4), not at row 2.
  host::Bytes body(20);
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<uint8_t>(i + 1);
  const TexRes texture(Tga(3, 0, 5, 4, 8, body), nullptr, 1, resources.get());
  ASSERT_TRUE(texture.HasChain());
  const host::ByteSpan level0 = host::BytesAt(texture.PicAddr(), 20);
  // Level 1 follows level 0's two quadwords and its own six of set-up.
  const host::ByteSpan level1 = host::BytesAt(texture.PicAddr() + 8 * 16, 4);
  const int sampled[] = {0, 2, 9, 11};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(level1[i], level0[sampled[i]]) << i;

  // True colour names its format as the source's too.
  const TexRes opaque(SolidTga(2, 2, {1, 2, 3, 4}, false), nullptr, 0, resources.get());
  // Its image block's BITBLTBUF is the A+D entry after the chain's three tags and the block's GIF tag.
  uint64_t bitBltBuf = 0;
  std::memcpy(&bitBltBuf, opaque.Chain().data() + 4 * 16, sizeof bitBltBuf);
  const auto blit = host::gfx::Unpack<host::gfx::BitBltBuf>(bitBltBuf);
  EXPECT_EQ(blit.spsm, host::gfx::Psm::Ct24);
}

TEST_F(MenuTextures, ReadFramesOneAfterAnotherWithAndWithoutFooters) {
  for (const bool footers : {false, true}) {
    host::Bytes data;
    for (const int side : {4, 8, 2}) {
      host::Bytes frame = SolidTga(side, side, {1, 2, 3, 4});
      if (footers) {
        frame.insert(frame.end(), 8, 0);
        const std::string_view signature("TRUEVISION-XFILE.\0", 18);
        frame.insert(frame.end(), signature.begin(), signature.end());
      }
      data.insert(data.end(), frame.begin(), frame.end());
    }
    MultiTex frames(data, 3, 0, resources.get());
    ASSERT_EQ(frames.NumFrames(), 3);
    EXPECT_EQ(frames.GetFrame(1)->Width(), 8) << footers;
    EXPECT_EQ(frames.GetFrame(2)->Width(), 2) << footers;
    EXPECT_EQ(frames.GetFrame(3), nullptr);

    std::vector<int> shown;
    for (int i = 0; i < 7; ++i) shown.push_back(frames.PingPongFrame());
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 2, 1, 0, 0, 1}));
    EXPECT_EQ(frames.Width(), 8);
  }
}

TEST_F(MenuTextures, ASpriteDrawsItsTextureStretchedAndMirrored) {
  // Left half red, right half green, two by one.
  const host::Bytes image = Tga(2, 0, 2, 1, 32, host::Bytes{0, 0, 255, 255, 0, 255, 0, 255});
  TexRes texture(image, nullptr, 0, resources.get());
  Sprite sprite(&texture, 100, 100);
  sprite.SetDrawInf(2);
  sprite.SetSize(40, 20);
  sprite.Draw(1.0f, 1.0f);
  // Filtered between texel centres: the ends are pure.
  EXPECT_EQ(DrawnPixel(100, 110) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(DrawnPixel(139, 110) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(DrawnPixel(141, 110) & 0xFFFFFF, 0u);
  EXPECT_EQ(DrawnPixel(100, 120) & 0xFFFFFF, 0u);

  sprite.SetFlip(true, false);
  sprite.Draw(1.0f, 1.0f);
  EXPECT_EQ(DrawnPixel(100, 110) & 0xFFFFFF, 0x00FF00u);

  // A sprite without a texture draws nothing, and a draw info outside the table changes nothing.
  Sprite empty(nullptr, 0, 0);
  empty.Draw(1.0f, 1.0f);
  EXPECT_FALSE(empty.HasPacket());
  EXPECT_EQ(sprite.SetDrawInf(5), 0);
}

TEST_F(MenuTextures, SurviveDamagedImages) {
  test::FeedDamagedCopies(SolidTga(8, 8, {1, 2, 3, 4}), [&](host::ByteView bytes) {
    TexRes texture(bytes, nullptr, 0, resources.get());
    texture.Upload();
  });
}

}  // namespace
}  // namespace kioska
