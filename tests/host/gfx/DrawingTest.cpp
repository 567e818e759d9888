/*
 * Draws small scenes whose pixels can be worked out by hand, then checks that a scene gives the
 * same bytes however the work is split. Register writes hold for the vertices sent after them, so
 * state comes first, then colour and texture coordinates, then the position. Drawing may wait in a
 * queue until a read or FinishDrawing asks for it; some tests count that queue, or compare runs
 * that empty it often with runs that let it grow.
 */
#include <gmock/gmock.h>

#include <random>

#include "host/gfx/device/Gs.h"
#include "host/kernel/Device.h"
#include "tests/host/gfx/Canvas.h"

namespace host::gfx {
namespace {

using Drawing = Canvas;

TEST_F(Drawing, SharedEdgesAreDrawnExactlyOnce) {
  // Each covering adds 1 to red, so a gap reads 0 and an overlap 2.
  Set(Reg::Alpha_1, kBlendAdd);
  Colour(0x8000'0001);
  // Nine rim points, the last equal to the first, close a fan of eight triangles. The points
  // between the corners lie on the straight sides, so together the triangles fill a plain
  // rectangle.
  const std::pair<float, float> rim[] = {{8, 4},      {37.3f, 4}, {120, 4},  {120, 31}, {120, 60},
                                         {61.5f, 60}, {8, 60},    {8, 9.7f}, {8, 4}};
  Set(Reg::Prim, Prim{.type = PrimType::TriangleFan, .abe = true});
  At(61.5f, 31);
  for (const auto& [x, y] : rim) At(x, y);

  const auto pixels = Pixels();
  for (int i = 0; i < kWidth * kHeight; ++i) {
    const int x = i % kWidth, y = i / kWidth;
    ASSERT_EQ(pixels[i] & 0xFF, x >= 8 && x < 120 && y >= 4 && y < 60 ? 1u : 0u) << x << ", " << y;
  }
}

TEST_F(Drawing, LinesLeaveOutTheirLastPixelAndFlatColourIsTheLastVertexs) {
  Set(Reg::Prim, Prim{PrimType::LineStrip});
  // The strip draws three lines in colours 2, 3 and 4. Pixel (10, 2) is left out by the first and
  // begun by the second, so it reads 3; (4, 34) ends the strip and stays 0.
  Colour(1), At(2, 2), Colour(2), At(10, 2), Colour(3), At(10, 40), Colour(4), At(4, 34);
  Set(Reg::Prim, Prim{PrimType::Point});
  Colour(5), At(20, 20);
  EXPECT_THAT((std::array{Pixel(2, 2), Pixel(9, 2), Pixel(10, 2), Pixel(10, 39), Pixel(10, 40), Pixel(5, 35),
                          Pixel(4, 34), Pixel(20, 20)}),
              testing::ElementsAre(2, 2, 3, 3, 4, 4, 0, 5));
}

TEST_F(Drawing, TexturingIsPerspectiveCorrectAndShadingIsNot) {
  std::vector<uint32_t> ramp(256);
  for (uint32_t i = 0; i < ramp.size(); ++i) ramp[i] = i | 0x8000;
  Upload({kTextureBlock, 4, Psm::Ct32, 0, 0, 256, 1}, ramp);
  Set(Reg::Tex0_1, Tex0{.tbp0 = kTextureBlock, .tbw = 4, .tw = 8});
  Set(Reg::Prim, Prim{.type = PrimType::TriangleStrip, .iip = true, .tme = true});
  Set(Reg::St, St{0, 0}), Colour(0x0080, 1), At(0, 0), At(0, 8);
  Set(Reg::St, St{0.25f, 0}), Colour(0x8080, 0.25f), At(128, 0), At(128, 8);

  for (int x = 0; x < kWidth; ++x) {
    const double along = x / 128.0;
    // s / q runs from 0 / 1 to 0.25 / 0.25. Halfway, at x = 64, it is 0.125 / 0.625, which is
    // texel 51 and not 128, whereas green there is a plain 64.
    EXPECT_NEAR(Pixel(x, 3) & 0xFF, 256 * 0.25 * along / (1 - 0.75 * along) - 0.5, 0.51) << x;
    EXPECT_EQ(Pixel(x, 3) >> 8 & 0xFF, uint32_t(x));
  }
}

TEST_F(Drawing, FiltersWrapsAndCombinesTexels) {
  Upload({kTextureBlock, 1, Psm::Ct32, 0, 0, 4, 1}, {0x4000'0010, 0x4000'0030, 0x4000'0050, 0x4000'0070});
  using enum TexFunction;
  // Linear at u = 1.75 lies a quarter of the way from texel 1 to texel 2: 0x30 + 0x20 / 4 = 0x38.
  // At u = 4 it is halfway between texel 3 and the wrapped texel 0: 0x40. Modulate gives 0x30 *
  // 0x40 / 0x80 = 0x18, and the highlights add the vertex's alpha, 0x20, to that.
  const struct {
    Filter filter;
    Clamp clamp;
    TexFunction function;
    bool tcc;
    float u;
    uint32_t expected;
  } cases[] = {
      {Filter::Nearest, {}, Decal, true, 1.9f, 0x4000'0030},
      {Filter::Linear, {}, Decal, true, 1.75f, 0x4000'0038},
      {Filter::Linear, {}, Decal, true, 4, 0x4000'0040},
      {Filter::Linear, {Wrap::Clamp}, Decal, false, 4, 0x2000'0070},
      {Filter::Linear, {.wms = Wrap::RegionClamp, .minu = 1, .maxu = 2}, Decal, true, 0, 0x4000'0030},
      {Filter::Nearest, {}, Modulate, true, 1, 0x1000'0018},
      {Filter::Nearest, {}, Highlight, true, 1, 0x6020'2038},
      {Filter::Nearest, {}, Highlight2, true, 1, 0x4020'2038},
  };
  for (const auto& c : cases) {
    Set(Reg::Tex0_1, Tex0{.tbp0 = kTextureBlock, .tbw = 1, .tw = 2, .tcc = c.tcc, .tfx = c.function});
    Set(Reg::Tex1_1, Tex1{.mmag = c.filter});
    Set(Reg::Clamp_1, c.clamp);
    Blit(1, 1, c.u, 0.5f, 0x2040'4040);
    EXPECT_EQ(Pixel(0, 0), c.expected) << &c - cases;
  }
}

TEST_F(Drawing, BlendsClampsAndFogs) {
  // In the first case the source alpha 0x40 counts as a half, so red goes half of the way from
  // 0xF0 to 0x40: 240 - 88 = 152, or 0x98. In the second, 240 + 32 passes 255 and stops at 0xFF.
  // In the fourth the weight is the frame's own alpha, 0x20, a quarter: 64 + 176 / 4 = 108, or
  // 0x6C.
  const struct {
    uint64_t alpha;
    uint32_t expected;
  } cases[] = {
      {0x44, 0x4050'8098}, {0x48, 0x4090'C0FF}, {0x80'0000'0068, 0x40A0'FFFF}, {0x11, 0x4038'806C},
      {0x88, 0x4010'4020}, {0x54, 0x4068'80C4}, {0x42, 0x4070'40D0},
  };
  for (const auto& c : cases) {
    Fill(0, 0, 1, 1, 0x2080'80F0);
    Set(Reg::Alpha_1, c.alpha);
    Fill(0, 0, 1, 1, 0x4020'8040, 0, {.abe = true});
    EXPECT_EQ(Pixel(0, 0), c.expected) << std::hex << c.alpha;
  }

  Set(Reg::FogCol, FogCol{.b = 200});
  Set(Reg::Prim, Prim{.type = PrimType::Point, .fge = true});
  // Fog 255 keeps the colour and 0 gives the fog's. 64 keeps a quarter of the red, 50 of 200, and
  // takes three quarters of the blue, 150.
  Colour(0x8000'00C8), At(0, 0, 0, 255), At(1, 0, 0, 64), At(2, 0, 0, 0);
  EXPECT_THAT((std::array{Pixel(0, 0), Pixel(1, 0), Pixel(2, 0)}),
              testing::ElementsAre(0x8000'00C8, 0x8096'0032, 0x80C8'0000));
}

TEST_F(Drawing, TestsDepthAndAlphaAndSparesTheDepthBuffersHighBytes) {
  // Marks the top byte of the depth word, which 24-bit depth writes must leave alone.
  const ImageArea highByte{mBuffers.draw[0].zbuf.zbp * kBlocksPerPage, 2, Psm::T8H, 0, 0, 1, 1};
  Upload(highByte, {0xAB});
  Fill(0, 0, 1, 1, 1, 100), Fill(0, 0, 1, 1, 2, 99);
  EXPECT_EQ(Pixel(0, 0), 1u);
  Fill(0, 0, 1, 1, 3, 100);
  Set(Reg::Test_1, PixelTest{.zte = true, .ztst = DepthTest::Greater});
  Fill(0, 0, 1, 1, 4, 100);
  EXPECT_EQ(Pixel(0, 0), 3u);

  // Both values let alpha pass only above 0, and colour 5 has alpha 0, so the frame keeps 3. They
  // differ in what a failed pixel may still write: nothing in the first, depth alone in the
  // second. The order matters, since depth 200 stays behind.
  for (const auto& [test, depth] : {std::pair{0x7'000D, 100u}, {0x7'200D, 200u}}) {
    Set(Reg::Test_1, test);
    Fill(0, 0, 1, 1, 5, 200);
    EXPECT_EQ(Pixel(0, 0), 3u);
    EXPECT_EQ(Read({highByte.block, 2, Psm::Z32, 0, 0, 1, 1})[0], 0xAB00'0000 | depth);
  }
}

TEST_F(Drawing, TheSameCornersGiveTheSameDepthsInAnyOrder) {
  const std::array<float, 3> corners[] = {{3.2f, 1.1f, 7}, {125.7f, 20.4f, 16'000'001}, {40.1f, 63, 9'000'003}};
  Set(Reg::Prim, Prim{PrimType::Triangle});
  for (const int i : {0, 1, 2}) Colour(1), At(corners[i][0], corners[i][1], corners[i][2]);
  const auto first = Pixels();
  // With Greater, a pixel of the second drawing shows as soon as its depth comes out above the
  // first one's. The orders tried are the reverse and a rotation of the first.
  Set(Reg::Test_1, PixelTest{.zte = true, .ztst = DepthTest::Greater});
  for (const int i : {2, 1, 0, 1, 2, 0}) Colour(2), At(corners[i][0], corners[i][1], corners[i][2]);
  EXPECT_EQ(Pixel(50, 30), 1u);
  EXPECT_EQ(Pixels(), first);
}

// The depth buffer's rows lie in the frame's words, a page of 16-bit depths over a page of 32-bit colours, so each
// triangle reads what the ones before it wrote in rows far from its own.
TEST_F(Drawing, AFrameInItsOwnDepthBufferTurnsOutAsIfEachPrimitiveWereDrawnAtOnce) {
  const auto draw = [this](bool atOnce) {
    Begin(Psm::Ct32, Psm::Z16);
    mBuffers.draw[0].zbuf.zbp = mBuffers.draw[0].frame.fbp;
    // Begin has already put the old depth address to use, so the changed environment is sent
    // again.
    mBuffers.BeginDrawing(0);
    std::mt19937 random(3);
    Set(Reg::Prim, Prim{PrimType::Triangle});
    for (int triangle = 0; triangle < 40; ++triangle) {
      Colour(static_cast<uint32_t>(random()));
      for (int corner = 0; corner < 3; ++corner) {
        At(static_cast<float>(random() % 160) - 16, static_cast<float>(random() % 96) - 16, random() % 0x10000);
      }
      if (atOnce) FinishDrawing();
    }
    return Pixels();
  };
  EXPECT_TRUE(draw(false) == draw(true));
}

TEST_F(Drawing, DithersSixteenBitFrames) {
  Begin(Psm::Ct16, Psm::Z16);
  Set(Reg::Dimx, 0x2435'6071'3524'7160u);
  Set(Reg::Fba_1, 1);
  Fill(0, 0, 16, 2, 0x40);
  // Red 0x40 plus the matrix entry is cut to five bits. Entries 0 and 2 give 64 / 8 and 66 / 8,
  // both 8; -2 and -4 give 62 / 8 and 60 / 8, both 7. Bit 15 comes from Fba_1.
  EXPECT_THAT((std::array{Pixel(8, 0), Pixel(9, 0), Pixel(0, 1), Pixel(1, 1), Pixel(16, 0)}),
              testing::ElementsAre(0x8008, 0x8007, 0x8007, 0x8008, 0));
}

TEST_F(Drawing, APackedMipChainAndItsPaletteKeepApart) {
  constexpr int kPalette = kTextureBlock + 24;
  // In blocks of 256 bytes, 64 x 64 texels take 16, 32 x 32 take 4 and 16 x 16 take 1, so the
  // levels follow each other without a gap, with the palette close behind.
  const int offsets[] = {0, 16, 20, 21};
  for (uint32_t level = 0; level < 4; ++level) {
    const int size = 64 >> level;
    Upload({kTextureBlock + offsets[level], 2, Psm::T8, 0, 0, size, size},
           std::vector<uint32_t>(size * size / 4, level * 0x0808'0808));
  }
  std::vector<uint32_t> palette(256);
  Set(Reg::Tex0_1,
      Tex0{.tbp0 = kTextureBlock, .tbw = 2, .psm = Psm::T8, .tw = 6, .th = 6, .tcc = true, .cbp = kPalette});
  Set(Reg::Tex1_1, Tex1{.mxl = 3, .mmag = Filter::Linear, .mmin = Filter::LinearInNearestLevel, .k = -16});
  Set(Reg::MipTbp1_1, MipTbp{kTextureBlock + 16, 2, kTextureBlock + 20, 2, kTextureBlock + 21, 2});

  // The second palette arrives without a word to the texture registers.
  for (const uint32_t base : {0x100, 0x200}) {
    // Swaps bits 3 and 4 of the index, the order in which the palette is stored: colour 8 goes to
    // place 16.
    for (uint32_t i = 0; i < 256; ++i) palette[(i & ~24) | (i & 8) << 1 | (i & 16) >> 1] = base + i;
    Upload({kPalette, 1, Psm::Ct32, 0, 0, 16, 16}, palette);
    // k = -16 takes one level off: q = 0.25 shrinks fourfold, which is level 2, less 1 gives 1. At
    // 0.001 the level would be about 9 and stops at mxl, 3.
    for (const auto& [q, level] : {std::pair{1.0f, 0}, {0.5f, 0}, {0.25f, 1}, {0.125f, 2}, {0.001f, 3}}) {
      Set(Reg::Prim, Prim{.type = PrimType::Sprite, .tme = true});
      Colour(0x8080'8080, 0), Set(Reg::St, St{0, 0}), At(0, 0);
      Colour(0x8080'8080, q), Set(Reg::St, St{q, q}), At(kWidth, kHeight);
      EXPECT_THAT(Pixels(), testing::Each(base + 8 * level)) << q;
    }
  }
}

TEST_F(Drawing, ExpandsEveryTextureFormat) {
  std::vector<uint32_t> palette(16);
  palette[11] = 0x1234'5678;
  Upload({kPaletteBlock, 1, Psm::Ct32, 0, 0, 8, 2}, palette);
  Set(Reg::TexA, TexA{0x11, true, 0x22});
  // In 16 bits, 0x8C41 has red 1, green 2 and blue 3, which grow eightfold, and its top bit
  // chooses alpha 0x22 over 0x11. A 24-bit texel of 0 gets alpha 0 through TexA's flag.
  const struct {
    Psm psm;
    uint32_t texel, expected;
  } cases[] = {
      {Psm::Ct24, 0x030201, 0x1103'0201}, {Psm::Ct24, 0, 0},          {Psm::Ct16, 0x8C41, 0x2218'1008},
      {Psm::Ct16, 0x0001, 0x1100'0008},   {Psm::T4, 11, 0x1234'5678},
  };
  for (const auto& c : cases) {
    Upload({kTextureBlock, 2, c.psm, 0, 0, 1, 1}, {c.texel});
    Set(Reg::Tex0_1, Tex0{.tbp0 = kTextureBlock, .tbw = 2, .psm = c.psm, .tcc = true, .cbp = kPaletteBlock});
    Blit(1, 1);
    EXPECT_EQ(Pixel(0, 0), c.expected) << &c - cases;
  }
}

TEST_F(Drawing, UnseenFramesAreDroppedButOneThatBecomesATextureIsNot) {
  for (int frame = 0; frame < 41; ++frame) {
    mBuffers.BeginDrawing(frame % 2 == 0);
    Fill(0, 0, 8, 8, frame);
  }
  // What waits is a clear and a fill for each of the two buffers; earlier frames went when their
  // buffer was cleared again.
  EXPECT_EQ(GetGs().Queue().Waiting(), 4u);

  mBuffers.BeginDrawing(0);
  Set(Reg::Tex0_1,
      Tex0{.tbp0 = mBuffers.draw[1].frame.fbp * kBlocksPerPage, .tbw = 2, .tw = 10, .th = 10, .tcc = true});
  Blit(kWidth, kHeight);
  // Clears the buffer that the waiting Blit reads, so frame 40 must be drawn first to reach the
  // pixels below.
  mBuffers.BeginDrawing(1);
  EXPECT_EQ(Pixel(7, 7), 40u);
  EXPECT_EQ(Pixel(8, 7), 0u);
}

/// Random primitives in random states over a few buffers, which also serve as each other's textures.
class RandomScene : public Canvas {
 protected:
  static std::vector<uint32_t> Draw(int threads, Rasteriser* rasteriser, bool atOnce) {
    ResetConsole();
    SetDrawingThreads(threads);
    GetGs().Queue().SetRasteriser(rasteriser);
    std::mt19937_64 random(7);
    const auto below = [&](int limit) { return static_cast<int>(random() % limit); };
    const ImageArea everything{0, 4, Psm::Ct32, 0, 0, 256, 1024};
    std::vector<uint32_t> noise(256 * 1024);
    std::ranges::generate(noise, std::ref(random));
    Upload(everything, noise);

    const Psm formats[] = {Psm::Ct32, Psm::Ct24, Psm::Ct16, Psm::T8, Psm::T4, Psm::T8H};
    for (int round = 0; round < 150; ++round) {
      DrawEnvironment target =
          DrawEnvironment::Default({256, 128, formats[below(3)], DepthTest(below(4)), below(2) ? Psm::Z16 : Psm::Z24});
      // Frames start at page 0, 16, 32 or 48 and depth at 48 or 64, so in some rounds frame and
      // depth are the same memory.
      target.frame.fbp = 16 * below(4);
      target.zbuf.zbp = 16 * (3 + below(2));
      target.Put();
      if (below(2)) {
        SendToGif(std::array{GifTag::Writes(6, true).Encode()});
        SendToGif(target.ClearWrites({.r = round}));
      }
      for (const Reg reg : {Reg::Alpha_1, Reg::Dimx, Reg::FogCol, Reg::Clamp_1, Reg::Fba_1}) Set(reg, random());
      Set(Reg::Test_1, Pack(target.test) | below(0x4000));
      Set(Reg::Tex1_1, Tex1{.mxl = below(4), .mmag = Filter(below(2)), .mmin = Filter(below(5))});
      Set(Reg::Tex0_1, Tex0{below(4000), 4, formats[below(6)], below(8), below(8), below(2) == 0, TexFunction(below(4)),
                            below(4000)});
      Set(Reg::Prim, below(0x200));
      for (int vertex = 0; vertex < 12; ++vertex) {
        Colour(random(), 0.05f + below(100) / 100.0f);
        Set(Reg::St, St{below(400) / 100.0f - 2, below(400) / 100.0f - 2});
        Set(Reg::Uv, random());
        Set(Reg::Xyzf2, Xyzf{target.xyoffset.ofx - 500 + below(5000), target.xyoffset.ofy - 500 + below(3000),
                             uint32_t(below(70'000)), below(256)});
        if (atOnce) FinishDrawing();
      }
      // The upload may land on memory that waiting primitives still read or write, so the queue
      // has to keep the order.
      if (below(10) == 0) Upload({below(2500), 4, Psm::Ct32, 0, 0, 40, 40}, noise);
    }
    const auto memory = Read(everything);
    // Guards against runs that agree because nothing was drawn.
    EXPECT_FALSE(memory == noise);
    return memory;
  }
};

TEST_F(RandomScene, PixelsDependNeitherOnThreadsNorOnInstructionSetNorOnWhenTheyAreDrawn) {
  const auto expected = Draw(1, BestRasteriser(), true);
  EXPECT_TRUE(Draw(1, BestRasteriser(), false) == expected);
  EXPECT_TRUE(Draw(8, BestRasteriser(), false) == expected);
  EXPECT_TRUE(Draw(8, RasterisePortable, false) == expected);
}

}  // namespace
}  // namespace host::gfx
