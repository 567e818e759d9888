#include <gmock/gmock.h>

#include "host/base/ByteWriter.h"
#include "host/gfx/Dma.h"
#include "host/gfx/Packet.h"
#include "host/gfx/VectorUnit.h"
#include "kioska/vu/Commands.h"
#include "kioska/vu/Model.h"
#include "kioska/vu/Track.h"
#include "kioska/vu/Vu1.h"
#include "kioska/vu/Vu1Stream.h"
#include "tests/kioska/Fixtures.h"
#include "tests/support/Damage.h"

namespace kioska {
namespace {

using host::Bytes;
using host::gfx::Quadword;

// ---- Tracks

VecKey Key(float time, float value, bool outStep = false) {
  VecKey key;
  key.time = time;
  key.value = {value, value, value};
  key.outStep = outStep;
  return key;
}

TEST(Track, KeysAreFoundAroundTheTimeAndInterpolated) {
  const VecKeyList smooth{{Key(0, 0), Key(10, 3)}};
  const VecKeyList stepped{{Key(0, 4, true), Key(10, 8)}};
  const struct {
    const VecKeyList* list;
    float time;
    float value;
  } cases[] = {
      {&smooth, 10, 3}, {&smooth, 12, 3},    {&smooth, -1, 0},  {&smooth, 5, 1.5f},
      {&stepped, 0, 4}, {&stepped, 9.9f, 4}, {&stepped, 10, 8},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(c.list->Sample(false, c.time)[0], c.value) << c.time;

  EXPECT_EQ(VecKeyList{}.Sample(true, 3), (Vec4{1, 1, 1, 0}));
  const Quat identity = RotKeyList{}.Sample(3);
  EXPECT_EQ(std::tuple(identity.x, identity.y, identity.z, identity.w), std::tuple(0.0f, 0.0f, 0.0f, 1.0f));
  EXPECT_FLOAT_EQ(Ease(0.5f, 0, 0), 0.5f);
  EXPECT_FLOAT_EQ(Ease(0.25f, 0.5f, 0.5f), 0.125f);

  // Half way from no turn to a quarter turn about z.
  const float s = std::sqrt(0.5f);
  const Quat half = Slerp({0, 0, 0, 1}, {0, 0, s, s}, 0.5f);
  EXPECT_NEAR(half.z, std::sin(std::numbers::pi / 8), 1e-5);
  EXPECT_NEAR(half.w, std::cos(std::numbers::pi / 8), 1e-5);
}

// ---- Model files

void F32(host::ByteWriter& out, float value) { out.U32(std::bit_cast<uint32_t>(value)); }
void Words(host::ByteWriter& out, const Quadword& q) {
  for (uint32_t word : q.word) out.U32(word);
}

/// A model of one piece, "arm", whose track moves it from 0 to 6 along x over 10 frames, followed by `chain`.
Bytes ModelFile(std::span<const Quadword> chain) {
  host::ByteWriter out;
  out.U32(Model::kVersion).U32(0).U32(1).U32(10);
  out.U32(ResNameHash("arm")).U32(0).Fill(Track::kSize);
  out.U32(Track::kVersion).U32(9).U8(0).U8(0).U16(0);
  out.U32(2).Fill(12);  // two position keys, aligned to 96
  for (const float time : {0.0f, 10.0f}) {
    F32(out, time * 0.6f), F32(out, 0), F32(out, 0), F32(out, time);
    out.Fill(32);
  }
  out.U32(0).Fill(12);  // no rotation keys
  out.U32(0).Fill(12);  // no scale keys
  for (const Quadword& q : chain) Words(out, q);
  return out.Release();
}

constexpr uint32_t kUnpack = 0x6C000000;

/// By hand: an old-form vertex, a call of a texture that is not loaded, and the end.
std::vector<Quadword> HandChain() {
  return {
      {{0x10000004, 0, 0, kUnpack | 4 << 16 | 288}},
      {{1, 8, 0, 0}},
      Quadword::OfFloats(1.5f, -2.0f, 0.25f, 1.0f),
      Quadword::OfFloats(0, 0, 1, 1),
      Quadword::OfFloats(0, 0, 1, 0),
      {{0x50000000, ResNameHash("nowhere"), 0, 0}},
      {{0x70000000, 0, 0, 0}},
  };
}

class ModelTest : public test::kioska::MenuDisplay {};

TEST_F(ModelTest, LoadsItsTrackConvertsOldVerticesAndSkipsMissingTextures) {
  const Bytes file = ModelFile(HandChain());
  ASSERT_EQ(file.size() % 16, 0u);
  Model model(file);
  ASSERT_TRUE(model.Ok());
  EXPECT_EQ(model.NumFrames(), 10);
  EXPECT_EQ(model.GetPiece(ResNameHash("arm")), 0);
  EXPECT_EQ(model.GetPiece(ResNameHash("leg")), -1);
  EXPECT_THAT(TakeText(), testing::HasSubstr("ERROR: map not found."));
  EXPECT_FLOAT_EQ(model.PieceTrack(0).Sample(5)[12], 3.0f);
  EXPECT_FLOAT_EQ(model.PieceTrack(0).Sample(5)[0], 1.0f);

  const auto chain = host::gfx::QuadwordsAt(model.Chain(), 7);
  EXPECT_EQ(chain[1].word[0], 0x3FC00001u);
  EXPECT_EQ(chain[1].word[1], 0xC0000008u);
  EXPECT_EQ(chain[1].word[2], 0x3E800000u);
  EXPECT_EQ(chain[1].word[3], 0x3F800000u);
  EXPECT_EQ(chain[2], Quadword{});
  EXPECT_EQ(chain[5].word[0] >> 28, 1u) << "the call became a cnt";
  EXPECT_EQ(model.Counts()[static_cast<int>(VuOp::OldTexVert)], 1);
  EXPECT_EQ(model.TextureLoads(), 1);

  // A copy keeps what the source's data holds, without a second walk.
  const Model copy(model);
  EXPECT_EQ(host::gfx::QuadwordsAt(copy.Chain(), 7)[1], chain[1]);
  EXPECT_EQ(copy.TextureLoads(), 0);

  // The walks do not know the second SetNorm code: the batch patcher refuses a chain holding one.
  Model odd(ModelFile(std::vector<Quadword>{{{0x10000004, 0, 0, kUnpack | 4 << 16 | 288}},
                                            {{11, 8, 0, 0}},
                                            {},
                                            {{3, 544, 0, 0}},
                                            {},
                                            {{0x70000000, 0, 0, 0}}}));
  ASSERT_TRUE(odd.Ok());
  TakeText();
  EXPECT_EQ(odd.AdjustBatchPrim(1, 5), -1);
  EXPECT_THAT(TakeText(), testing::HasSubstr("bad op (0000000b)"));
  EXPECT_EQ(host::gfx::QuadwordsAt(odd.Chain(), 6)[4], Quadword{}) << "the batch is left as it was";

  // Batches before a command that the walks do not know are patched; the walk ends at that command.
  Model early(ModelFile(std::vector<Quadword>{{{0x10000004, 0, 0, kUnpack | 4 << 16 | 288}},
                                              {{3, 544, 0, 0}},
                                              {},
                                              {{11, 8, 0, 0}},
                                              {},
                                              {{0x70000000, 0, 0, 0}}}));
  ASSERT_TRUE(early.Ok());
  TakeText();
  EXPECT_EQ(early.AdjustBatchPrim(1, 5), -1);
  EXPECT_THAT(TakeText(), testing::HasSubstr("bad op (0000000b)"));
  EXPECT_EQ(host::gfx::QuadwordsAt(early.Chain(), 6)[2].word[1], 1u << 15) << "the batch before it is patched";

  // A command that runs past its block is counted, and the block is reported.
  Model overrun(ModelFile(std::vector<Quadword>{
      {{0x10000002, 0, 0, kUnpack | 2 << 16 | 288}}, {{12, 8, 0, 0}}, {}, {{0x70000000, 0, 0, 0}}, {}, {}}));
  ASSERT_TRUE(overrun.Ok());
  EXPECT_EQ(overrun.Counts()[static_cast<int>(VuOp::SpecTexVert)], 1);
  EXPECT_THAT(TakeText(), testing::HasSubstr("malformed bytecode"));

  // A track of a kind that is not read is reported for its piece and every later one, which meet the same word.
  host::ByteWriter unknown;
  unknown.U32(Model::kVersion).U32(0).U32(2).U32(10).Fill(2 * (8 + Track::kSize));
  unknown.U32(0x01010207).Fill(60);
  TakeText();
  EXPECT_FALSE(Model(unknown.View()).Ok());
  const std::string told = TakeText();
  EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 2) << told;
  EXPECT_THAT(told, testing::HasSubstr("Invalid track type in AniModel load 0x01010207\n"));

  // A look-at track ends the program.
  host::ByteWriter lookAt;
  lookAt.U32(Model::kVersion).U32(0).U32(1).U32(10).Fill(8 + Track::kSize);
  lookAt.U32(0x01010202).Fill(60);
  TakeText();
  EXPECT_NE(test::HaltMessage([&] { Model(lookAt.View()); }), "");
  EXPECT_EQ(TakeText(), "Lookat tracks not supported\n");

  test::FeedDamagedCopies(file, [](host::ByteView bytes) { Model damaged(bytes); });
  EXPECT_FALSE(Model(host::ByteView(file).first(8)).Ok());
  EXPECT_FALSE(Model(host::ByteView(file).first(100)).Ok()) << "its track runs past the data";
  TakeText();
  EXPECT_TRUE(Model(host::ByteView(file).first(file.size() - 16)).Ok());
  EXPECT_THAT(TakeText(), testing::HasSubstr("runs past its data")) << "the chain has lost its end";
}

/// Screen pixels to the menu's window, and a clip volume of its screen.
void MenuMatrices() { test::kioska::UploadScreenMatrices(GsOffsetX() / 16.0f, GsOffsetY() / 16.0f); }

TEST_F(ModelTest, DrawsWithItsBoundTextureAndPatchesItsBatches) {
  ASSERT_EQ(resources->Create({.hash = ResNameHash("skin"), .type = ResType::Texture},
                              test::kioska::SolidTga(16, 16, {0x20, 0xC0, 0xF0, 0xFF})),
            0);
  // The commands come from a stream: two squares, each a batch of its own kind.
  Vu1Stream stream(512);
  stream.SetMatrices(host::gfx::Matrix{}, host::gfx::Matrix{});
  const float normal[3] = {0, 0, 1}, st[8] = {0.5f, 0, 0, 0, 0.5f};
  const float corners[4][2] = {{64, 64}, {128, 64}, {64, 128}, {128, 128}};
  for (int k = 0; k < 4; ++k) {
    const float position[3] = {corners[k][0], corners[k][1], 0};
    stream.TexVert(position, normal, st, k);
    const float moved[3] = {corners[k][0] + 192, corners[k][1], 0};
    stream.TexVert(moved, normal, st, 4 + k);
  }
  stream.TexTri(0, 1, 2), stream.TexTri(1, 3, 2);
  stream.SpecTri(4, 5, 6);
  stream.TexTri(5, 7, 6);
  stream.Finish();
  std::vector<Quadword> chain{{{0x50000000, ResNameHash("skin"), 0, 0}}};
  chain.insert(chain.end(), stream.Written().begin(), stream.Written().end());

  Model model(ModelFile(chain));
  ASSERT_TRUE(model.Ok());
  EXPECT_EQ(model.Counts()[static_cast<int>(VuOp::BeginDraw)], 3);
  EXPECT_EQ(model.Counts()[static_cast<int>(VuOp::TexTri)], 3);
  EXPECT_EQ(model.Counts()[static_cast<int>(VuOp::TexVert)], 8);

  // The untextured batch of the second context is moved to the first and textured, a batch at a time.
  EXPECT_EQ(model.AdjustBatchPrim(0, 1), 1);
  EXPECT_EQ(model.AdjustBatchPrim(0x5B - 0x24B, 1), 1);
  EXPECT_EQ(model.AdjustBatchPrim(0, 5), -1) << "the chain's end";
  std::vector<uint64_t> prims;
  const auto data = host::gfx::QuadwordsAt(model.Chain(), chain.size());
  for (size_t k = 0; k + 1 < data.size(); ++k) {
    if (data[k].word[0] == static_cast<uint32_t>(VuOp::BeginDraw))
      prims.push_back(host::gfx::GifTag::Decode(data[k + 1]).prim);
  }
  EXPECT_THAT(prims, testing::ElementsAre(0x5B, 0x5B, 0x5B));

  Vu1Init();
  LightsInit();
  LightSetColor(kAmbientLight, 128, 128, 128);
  LightsUpload();
  Vu1Start();
  MenuMatrices();
  SetVu1Vector(0, 0, 0, 0, 128);
  host::gfx::SendChain(host::gfx::Channel::Vif1, model.Chain(), host::gfx::TagTransfer::On);
  host::gfx::FinishDrawing();
  const auto near = [](uint32_t pixel, uint32_t expected) {
    for (int shift = 0; shift < 24; shift += 8) {
      if (std::abs(static_cast<int>(pixel >> shift & 0xFF) - static_cast<int>(expected >> shift & 0xFF)) > 3)
        return false;
    }
    return true;
  };
  // The texture's blue, green and red bytes, as the GS holds them.
  constexpr uint32_t kSkin = 0x20C0F0;
  EXPECT_TRUE(near(DrawnPixel(96, 96), kSkin)) << std::hex << DrawnPixel(96, 96);
  EXPECT_TRUE(near(DrawnPixel(270, 120), kSkin)) << std::hex << DrawnPixel(270, 120);
  EXPECT_FALSE(near(DrawnPixel(96, 200), kSkin)) << std::hex << DrawnPixel(96, 200);
}

}  // namespace
}  // namespace kioska
