/*
 * Loads textures from level files built in memory, draws them and checks the pixels, registers and
 * notices that result. LevelFile writes one level of a single colour, Mount places it under the
 * name from TexLevelPath, and SetImage with Reload starts reading it. Reading goes on in the
 * background, so a test that looks at a level calls WaitMips first or polls Select. Tests that
 * need the console's own values cast the texture to PsTex, and a wrong type throws there.
 */
#include <gmock/gmock.h>

#include "host/gfx/Graphics.h"
#include "tests/vorn/render/backend/ConsoleScene.h"
#include "vorn/core/Console.h"
#include "vorn/platform/file/Async.h"
#include "vorn/platform/gfx/VramMgr.h"
#include "vorn/render/backend/PsTex.h"
#include "vorn/render/image/Rle.h"
#include "vorn/render/objects/material/TexLevel.h"

namespace test {
namespace {

namespace gfx = host::gfx;

/// Palette entries, opaque, in the order of the levels that show them (0x00BBGGRR).
constexpr uint32_t kLevelColours[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00};
constexpr uint32_t kOtherColour = 0x3080F0;

/// A level file of one colour index, under a palette whose entries 1 on are `colours`.
std::string LevelFile(ImageFormat format, int side, int index, std::span<const uint32_t> colours) {
  ImageDesc image;
  image.Init(nullptr, format, false, side, side);
  image.palette = std::make_shared<APalette>();
  // Entry 0 stays unset by the colours, so colours[i] is shown by index i + 1. A 4-bit palette has
  // room for 15 colours this way.
  for (size_t i = 0; i < colours.size(); ++i) image.palette->colours[i + 1] = colours[i] | 0xFF000000;
  image.palette->count = format == ImageFormat::Indexed4 ? 16 : 256;
  // A 4-bit image packs two pixels in a byte, so the index goes into both halves: 1 becomes 0x11.
  // This needs an index below 16.
  const int value = format == ImageFormat::Indexed4 ? index * 0x11 : index;
  std::fill_n(image.pixels, image.size, static_cast<uint8_t>(value));
  const host::Bytes bytes = Rnd::WriteTexLevel(image);
  // Built from a range, so zero bytes inside the file do not end the string.
  return {bytes.begin(), bytes.end()};
}

using ConsoleTexture = ConsoleScene;

TEST_F(ConsoleTexture, PackedMipLevelsDrawBesideAnotherPaletteAndAfterEviction) {
  std::map<std::string, std::string> files;
  // Sides run 256, 128, 64, 32, 16, 8, and level n is filled with index n + 1, so the colour on
  // screen tells which level was used. The levels carry equal palettes, as a level with another
  // one would be rejected.
  for (int level = 0; level < 6; ++level)
    files[Rnd::TexLevelPath("mips.bmp", level).c_str()] =
        LevelFile(ImageFormat::Indexed8, 256 >> level, level + 1, kLevelColours);
  files[Rnd::TexLevelPath("other.bmp", 0).c_str()] = LevelFile(ImageFormat::Indexed4, 32, 1, {&kOtherColour, 1});
  Mount(files);

  auto* mips = Make<Rnd::Tex>("mips");
  mips->SetImage(256, 256, 8, "mips.bmp", 0, Rnd::Tex::kMipMaps);
  mips->Reload();
  auto* other = Make<Rnd::Tex>("other");
  other->SetImage(32, 32, 4, "other.bmp", 0, 0);
  other->Reload();
  Rnd::Mat* mipMat = PlainMat("mipmat", mips);
  // A texture's level follows depth: with no bias, level n is drawn at depth 2^n.
  const float depths[] = {1.2f, 2, 4, 8, 16, 32};
  for (int level = 0; level < 6; ++level) {
    const float depth = depths[level];
    // Position and size grow with depth, so the squares look equally large and stand in a row: x /
    // depth runs from -0.75 to 0.75 in steps of 0.3.
    mCam->AddDraw(Square(MakeString("level%d", level), {depth * (-0.75f + 0.3f * level), depth, depth * 0.25f},
                         depth * 0.08f, mipMat));
  }
  mCam->AddDraw(Square("beside", {0, 10, -2.5f}, 1.5f, PlainMat("othermat", other)));

  for (const bool evict : {false, true}) {
    // Emptying video memory makes the second round upload the levels and palettes again. The same
    // pixels must come out.
    if (evict) mPs.Vram().Clear(true);
    const gfx::Picture picture = Draw(true, evict ? "mips-evicted" : "mips");
    for (int level = 0; level < 6; ++level) {
      const float depth = depths[level];
      const auto [x, y] = PixelOf({depth * (-0.75f + 0.3f * level), depth, depth * 0.25f});
      EXPECT_TRUE(Near(picture.At(x, y), kLevelColours[level], 4))
          << "level " << level << (evict ? " after eviction " : " ") << std::hex << picture.At(x, y);
    }
    const auto [x, y] = PixelOf({0, 10, -2.5f});
    EXPECT_TRUE(Near(picture.At(x, y), kOtherColour, 4)) << std::hex << picture.At(x, y);
  }

  auto& console = dynamic_cast<Rnd::PsTex&>(*mips);
  // Levels from 3 on share the allocation of level 2 and have no block of their own, which the
  // addresses below bear out.
  EXPECT_EQ(console.PackLevel(), 3);
  const auto tex1 = gfx::Unpack<gfx::Tex1>(console.Tex1());
  EXPECT_EQ(tex1.mxl, 5);
  // A single level is sampled at a time, so the squares show pure palette colours and no mix of
  // two levels.
  EXPECT_EQ(tex1.mmin, gfx::Filter::LinearInNearestLevel);
  const auto first = gfx::Unpack<gfx::MipTbp>(console.MipTbp1()), second = gfx::Unpack<gfx::MipTbp>(console.MipTbp2());
  const int base = console.Block(2)->UsableAddress();
  // Addresses count blocks of 256 bytes. Level 2 is 64 x 64 bytes, 16 blocks, so level 3 starts at
  // base + 16. That one is 32 x 32, 4 blocks, giving base + 20 for level 4, whose 16 x 16 bytes
  // fill one block and put level 5 at base + 21. MIPTBP1 holds levels 1 to 3 and MIPTBP2 starts at
  // level 4.
  EXPECT_EQ(first.tbp2, base);
  EXPECT_EQ(first.tbp3, base + 16);
  EXPECT_EQ(second.tbp1, base + 20);
  EXPECT_EQ(second.tbp2, base + 21);
  EXPECT_EQ(gfx::PeekRegister(gfx::Reg::MipTbp2_1), console.MipTbp2());
}

TEST_F(ConsoleTexture, LevelsAreCheckedAndBlanked) {
  const struct {
    int side;  ///< of level 1; level 0 is 64 x 64
    ImageFormat format;
    bool samePalette;
    // Part of the expected notice, or null for a level that must be accepted.
    const char* notice;
  } cases[] = {
      {4, ImageFormat::Indexed8, true, "dimensions are less than 8 (4 x 4)"},
      {32, ImageFormat::Indexed4, true, "doesn't have same bitmap format as original"},
      {32, ImageFormat::Indexed8, false, "doesn't have same pal as original"},
      {32, ImageFormat::Indexed8, true, nullptr},
  };
  std::map<std::string, std::string> files;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string name = MakeString("t%zu.bmp", i);
    files[Rnd::TexLevelPath(name.c_str(), 0).c_str()] = LevelFile(ImageFormat::Indexed8, 64, 1, kLevelColours);
    // The palettes come from separate files even when they are the same, so the last case passes
    // because their contents are equal.
    files[Rnd::TexLevelPath(name.c_str(), 1).c_str()] =
        LevelFile(cases[i].format, cases[i].side, 1,
                  cases[i].samePalette ? std::span(kLevelColours) : std::span(&kOtherColour, 1));
  }
  Mount(files);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    // Drops notices left by the case before, so that the checks below see this case's alone.
    TakeNotices();
    auto* tex = Make<Rnd::Tex>(MakeString("t%zu", i));
    tex->SetImage(64, 64, 8, MakeString("t%zu.bmp", i), 0, Rnd::Tex::kMipMaps);
    tex->Reload();
    tex->WaitMips();
    ASSERT_NE(tex->Mip(1), nullptr) << i;
    const ImageDesc& level = *tex->Mip(1);
    if (c.notice) {
      EXPECT_THAT(TakeNotices(), testing::HasSubstr(c.notice)) << i;
      // A rejected level is still there, but blank: one palette entry, a light red, with the
      // pixels at index 0. Its alpha stays 0xFF and is not halved like that of a palette read from
      // a file.
      EXPECT_EQ(level.palette->count, 1) << i;
      EXPECT_EQ(level.palette->colours[0], 0xFF8080FFu) << i;
      EXPECT_EQ(level.pixels[0], 0) << i;
    } else {
      EXPECT_EQ(TakeNotices(), "");
      EXPECT_EQ(level.pixels[0], 1);
    }
  }
}

TEST_F(ConsoleTexture, RunLengthLevelsGoUpWholeAndAFailedLevelEndsTheChain) {
  // Left half the key, which is black; right half green; entry 0, which stale bytes would show, red.
  ImageDesc plain;
  plain.Init(nullptr, ImageFormat::Indexed8, false, 16, 16);
  // Rows 0 to 7 hold index 5 and rows 8 to 15 index 1. On screen the first half is met at y = 150
  // and the second at y = 300, either side of the middle at 224.
  for (int y = 0; y < 16; ++y) std::fill_n(plain.Row(y), 16, y < 8 ? 5 : 1);
  std::vector<uint8_t> stream = RleEncode(plain);
  ImageDesc packed;
  packed.Init(stream.data(), ImageFormat::Indexed8Rle, false, 16, 16);
  // Init was told the dimensions but not the length of the compressed stream, which is shorter or
  // longer than 16 * 16 bytes.
  packed.size = static_cast<int>(stream.size());
  packed.palette = std::make_shared<APalette>();
  const uint32_t colours[] = {0xFF0000FF, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF000000};
  packed.palette->SetEntries(colours, 0, 6);
  const host::Bytes level = Rnd::WriteTexLevel(packed);
  Mount({{Rnd::TexLevelPath("rle.bmp", 0).c_str(), {level.begin(), level.end()}},
         {Rnd::TexLevelPath("gap.bmp", 0).c_str(), LevelFile(ImageFormat::Indexed8, 64, 1, kLevelColours)},
         {Rnd::TexLevelPath("gap.bmp", 1).c_str(), "not a level"},
         {Rnd::TexLevelPath("gap.bmp", 2).c_str(), LevelFile(ImageFormat::Indexed8, 16, 1, kLevelColours)}});

  auto* rle = Make<Rnd::Tex>("rle");
  rle->SetImage(16, 16, 8, "rle.bmp", 0, Rnd::Tex::kTransparentBlack);
  rle->Reload();
  mCam->AddDraw(Square("square", {0, 10, 0}, 4, PlainMat("rlemat", rle)));
  const gfx::Picture picture = Draw(true, "rle");
  EXPECT_TRUE(Near(picture.At(320, 150), 0)) << std::hex << picture.At(320, 150);
  EXPECT_TRUE(Near(picture.At(320, 300), 0x00FE00)) << std::hex << picture.At(320, 300);

  auto* gap = Make<Rnd::Tex>("gap");
  gap->SetImage(64, 64, 8, "gap.bmp", 0, Rnd::Tex::kMipMaps);
  gap->Reload();
  auto& console = dynamic_cast<Rnd::PsTex&>(*gap);
  // The failed read is reported first; the level after it is collected by the next poll.
  bool bound = false;
  // Select gives false while reads are pending and AsyncService moves them on. The limit of 100
  // turns a read that does not finish into a failed check instead of a hang.
  for (int tries = 0; tries < 100 && !bound; ++tries) {
    bound = console.Select(0);
    AsyncService();
  }
  EXPECT_TRUE(bound);
  // Level 2 is a good file but lies behind the bad level 1, so the chain ends at level 0 and the
  // highest level in TEX1 is 0.
  EXPECT_EQ(console.UsableLevels(), 1);
  EXPECT_EQ(gfx::Unpack<gfx::Tex1>(console.Tex1()).mxl, 0);
  EXPECT_THAT(Text(), testing::HasSubstr("RestoreSurfaces(gap), mipmap 1 has no bm!"));
}

TEST_F(ConsoleTexture, APaletteUploadLeftFromAnIndexedImageIsReportedAtTheNextBinding) {
  // An indexed image asks for its palette to go up; made over in 32 bits before it is bound, it has no palette entry.
  auto* tex = Make<Rnd::Tex>("remade");
  tex->SetImage(16, 16, 8, "", 0, 0);
  tex->Reload();
  tex->SetImage(16, 16, 32, "", 0, 0);
  tex->Reload();
  auto& console = dynamic_cast<Rnd::PsTex&>(*tex);
  EXPECT_TRUE(console.Select(0));
  EXPECT_THAT(Text(), testing::HasSubstr("Palette upload flag set without a palette entry"));
  const std::string before = Text();
  // The report also clears the flag: binding again adds no text.
  EXPECT_TRUE(console.Select(0));
  EXPECT_EQ(Text(), before);
}

TEST_F(ConsoleTexture, ACameraDrawsIntoATextureThatAnotherShows) {
  auto* target = Make<Rnd::Tex>("target");
  target->SetImage(128, 128, 32, "", 0, 0);
  target->Reload();
  auto* into = Make<Rnd::Cam>("into");
  into->SetTargetTex(target);
  EXPECT_EQ(into->YRatio(), 1);
  // Covers the left half of the camera's view, from its left edge to the axis.
  into->AddDraw(Square("red", {-5, 10, 0}, 5, PlainMat("redmat"), {1, 0, 0, 1}));
  mCam->AddDraw(Square("screen", {0, 10, 0}, 4, PlainMat("screenmat", target)));
  into->UpdateWorldXfm();
  mCam->UpdateWorldXfm();

  // The first frame shows the texture's own blank level, which its first binding uploads.
  gfx::Picture picture;
  for (int frame = 0; frame < 2; ++frame) {
    mPs.SwapBuffers();
    mPs.BeginFrame();
    // The camera that fills the texture draws before the one that shows it, within the same frame.
    // In the second frame the texture is already uploaded, so what was drawn into it stays.
    into->Draw();
    mCam->Draw();
    mPs.CloseTags();
    mPs.EndFrame(true);
    picture = gfx::CaptureScreen();
  }
  // The left half of the texture is red and its right half black; the screen's scissor is back.
  EXPECT_TRUE(Near(picture.At(260, 224), 0x0000FE)) << std::hex << picture.At(260, 224);
  EXPECT_TRUE(Near(picture.At(380, 224), 0)) << std::hex << picture.At(380, 224);
  // Drawing into the texture narrows the scissor to 128 pixels; 639 shows that mCam set it to the
  // full screen again.
  EXPECT_EQ(gfx::Unpack<gfx::Scissor>(mPs.CachedReg(gfx::Reg::Scissor_1)).x1, 639);
}

TEST_F(ConsoleTexture, AlphaIsHalvedToTheHardwaresFullAndRenderTargetsAreCentred) {
  std::array<uint32_t, 4> alphas{};
  const uint32_t given[] = {0x00FFFFFF, 0x7FFFFFFF, 0x01FFFFFF, 0xFFFFFFFF};
  ImageDesc image;
  image.Init(nullptr, ImageFormat::Indexed8, false, 8, 8);
  image.palette = std::make_shared<APalette>();
  image.palette->SetEntries(given, 0, 4);
  const host::Bytes bytes = Rnd::WriteTexLevel(image);
  Mount({{Rnd::TexLevelPath("a.bmp", 0).c_str(), {bytes.begin(), bytes.end()}}});
  auto* tex = Make<Rnd::Tex>("alpha");
  tex->SetImage(8, 8, 8, "a.bmp", 0, 0);
  tex->Reload();
  tex->WaitMips();
  for (int i = 0; i < 4; ++i) alphas[i] = tex->Mip(0)->palette->colours[i] >> 24;
  // Halving rounds up, (a + 1) / 2: 127 gives 64 and 255 gives 128, while 1 stays 1 and so does
  // not turn fully transparent.
  EXPECT_THAT(alphas, testing::ElementsAre(0, 64, 1, 128));

  auto* target = Make<Rnd::Tex>("target");
  target->SetImage(256, 128, 32, "", 0, 0);
  target->Reload();
  dynamic_cast<Rnd::PsTex&>(*target).SetRenderTarget();
  const auto offset = gfx::Unpack<gfx::XyOffset>(mPs.CachedReg(gfx::Reg::XyOffset_1));
  // The target's middle goes to 2048, in sixteenths of a pixel: (2048 - 128) * 16 = 30720 for the
  // width of 256 and (2048 - 64) * 16 = 31744 for the height of 128.
  EXPECT_EQ(offset.ofx, 30720);
  EXPECT_EQ(offset.ofy, 31744);
}

}  // namespace
}  // namespace test
