/*
 * Checks the registers, packet blocks and clipped corners that cameras, materials and environments
 * produce on the console back end, mostly by reading back the values mPs caches. The state under
 * test is shared: PsMat::Select fills the one PsMat::State, a drawn environment sets the fog and
 * lights behind PsEnviron, and a drawn camera sets PsCam::Shared. The order of calls therefore
 * matters: a test first draws or selects, then reads the result. PsMat::Reset comes in between
 * where an earlier selection could stand in for a new one.
 */
#include <gmock/gmock.h>

#include <bit>

#include "host/gfx/Packet.h"
#include "host/gfx/StandardProgram.h"
#include "tests/vorn/render/backend/ConsoleScene.h"
#include "vorn/render/backend/PsCam.h"
#include "vorn/render/backend/PsEnviron.h"
#include "vorn/render/backend/PsMat.h"
#include "vorn/render/core/Light.h"
#include "vorn/render/objects/camera/Environ.h"

namespace test {
namespace {

namespace gfx = host::gfx;
using gfx::Reg;
using Blend = Rnd::Mat::Blend;

/// A scene on a whole 640 x 448 screen, drawn from a camera that is current.
class ConsoleState : public ConsoleScene {
 protected:
  Rnd::Cam* FullScreenCamera() {
    // The back end has to run before the camera is made, since without one the factory gives a
    // plain Cam. DrawShowing then makes the camera current, so its world transform is brought up
    // to date first.
    mPs.Deinit();
    mPs.Init(640, 448, 16, std::make_unique<Rnd::ConsoleBackEnd>());
    auto* cam = Make<Rnd::Cam>("full");
    cam->UpdateWorldXfm();
    cam->DrawShowing();
    return cam;
  }
};

TEST_F(ConsoleState, MaterialPassesWriteTheirBlendAndAreCached) {
  const struct {
    Blend blend;
    uint64_t alpha;  ///< ALPHA_1 afterwards; it starts as after a reset
    bool alphaBlend;
    uint64_t dither;
    uint64_t alphaTest;  ///< the low 14 bits of TEST_1
  } cases[] = {
      {Blend::Add, 0x8000000068, true, 0x1212303012120303, 0},
      {Blend::SrcAlphaCutout, 0x44, true, 0x2435607135247160, 0x000D},
      {Blend::SrcAlpha, 0x44, true, 0x2435607135247160, 0x200D},
      {Blend::Multiply, 0x44, false, 0x2435607135247160, 0},
      {Blend::InvDestAlpha, 0x11, true, 0x2435607135247160, 0},
      {static_cast<Blend>(40), 0x44, true, 0x2435607135247160, 0},
  };
  auto* mat = Make<Rnd::Mat>("mat");
  for (const auto& c : cases) {
    Rnd::PsMat::Reset();
    // Clears the 14 compared bits of TEST_1, so that a value left by the case before cannot pass
    // for one written by Select.
    mPs.SetReg(Reg::Test_1, 0, 0x3FFF);
    mat->SetBlend(c.blend);
    // Select answers whether another pass follows this one, so a material with a single pass gives
    // false.
    EXPECT_FALSE(Rnd::PsMat::Select(*mat));
    // An expected value above 0xFF also has bits 32 to 39 compared, which hold the blend's
    // constant: for Add that is 0x80, counting as 1.0. The other cases compare the low byte alone,
    // as their formulas use no constant.
    EXPECT_EQ(mPs.CachedReg(Reg::Alpha_1) & (c.alpha > 0xFF ? 0xFF000000FF : 0xFF), c.alpha)
        << static_cast<int>(c.blend);
    EXPECT_EQ(Rnd::PsMat::GetState().alphaBlend, c.alphaBlend) << static_cast<int>(c.blend);
    EXPECT_EQ(mPs.CachedReg(Reg::Dimx), c.dither) << static_cast<int>(c.blend);
    EXPECT_EQ(mPs.CachedReg(Reg::Test_1) & 0x3FFF, c.alphaTest) << static_cast<int>(c.blend);
  }

  // Selected again, a one-stage material costs nothing until a colour of it changes.
  const int mats = mPs.FrameStats().mats;
  EXPECT_FALSE(Rnd::PsMat::Select(*mat));
  EXPECT_EQ(mPs.FrameStats().mats, mats);
  mat->SetDiffuse({1, 0, 0, 1});
  EXPECT_FALSE(Rnd::PsMat::Select(*mat));
  EXPECT_EQ(mPs.FrameStats().mats, mats + 1);

  // Three stages: true, true, false, and then the first pass again.
  auto* passes = Make<Rnd::Mat>("passes");
  for (int i = 0; i < 3; ++i) passes->AddStage();
  std::vector<bool> answers;
  // The false belongs to a pass that must still be drawn: a caller draws after each answer and
  // stops once it has drawn for false. Calling again after that starts over with the first stage.
  for (int i = 0; i < 4; ++i) answers.push_back(Rnd::PsMat::Select(*passes));
  EXPECT_THAT(answers, testing::ElementsAre(true, true, false, true));
}

TEST_F(ConsoleState, TexturedPassesChooseTheirFunctionLightingAndMatrix) {
  Rnd::Tex* tex = Checker("tex", 8, 4, 0, 0xFFFFFF);
  auto* mat = Make<Rnd::Mat>("mat");
  mat->AddStage();
  mat->AddStage();
  Rnd::Mat::Stage& first = mat->Stages()[0];
  Rnd::Mat::Stage& second = mat->Stages()[1];
  first.SetTex(tex);
  first.blend = Blend::Src;
  first.useXfm = true;
  // The offset {0.25, 0.5} comes out as {-0.25, 0.5} in row 3 of uvXfm: u changes its sign and v
  // does not.
  first.xfm.pos = {0.25f, 0.5f, 0};
  first.wrap = Rnd::Mat::TexWrap::Clamp;
  second.SetTex(tex);
  second.genMode = Rnd::Mat::TexGen::Sphere;
  second.wrap = Rnd::Mat::TexWrap::Mirror;
  // Refers to the one shared state, so what it shows changes with each Select below.
  const Rnd::PsMat::State& state = Rnd::PsMat::GetState();

  EXPECT_TRUE(Rnd::PsMat::Select(*mat));
  EXPECT_TRUE(state.textured);
  EXPECT_FALSE(state.lit);  // the texture replaces the colour
  EXPECT_EQ(gfx::Unpack<gfx::Tex0>(mPs.CachedReg(Reg::Tex0_1)).tfx, gfx::TexFunction::Decal);
  // CLAMP_1 has two bits per axis, and 5 is 01 01, clamping on both. The register has no mirror
  // mode; the Mirror stage checked below gets 0, which repeats on both axes.
  EXPECT_EQ(mPs.CachedReg(Reg::Clamp_1) & 0xF, 5u);
  ASSERT_EQ(state.texMatrix, &state.uvXfm);
  EXPECT_EQ(state.uvXfm[0], (gfx::Vector{1, 0, 0, 1}));
  EXPECT_EQ(state.uvXfm[1], (gfx::Vector{0, 1, 0, 1}));
  EXPECT_EQ(state.uvXfm[3], (gfx::Vector{-0.25f, 0.5f, 0, 1}));

  mat->SetMultiPass(Rnd::Mat::kModulatePasses);
  // Goes on with the second stage: changing the multi-pass mode between two passes does not start
  // the sequence over.
  EXPECT_FALSE(Rnd::PsMat::Select(*mat));
  EXPECT_TRUE(state.lit);
  EXPECT_EQ(gfx::Unpack<gfx::Tex0>(mPs.CachedReg(Reg::Tex0_1)).tfx, gfx::TexFunction::Modulate);
  EXPECT_EQ(mPs.CachedReg(Reg::Clamp_1) & 0xF, 0u);
  EXPECT_EQ(state.texMatrix, &state.sphereMap);
  EXPECT_EQ(state.sphereXfm, nullptr);

  // A stage that draws the frame, or has no texture, draws untextured.
  first.blend = Blend::Dest;
  // The first stage still has its texture and transform, but the Dest blend overrules them, and
  // texMatrix is null for the untextured pass.
  EXPECT_TRUE(Rnd::PsMat::Select(*mat));
  EXPECT_FALSE(state.textured);
  EXPECT_EQ(state.texMatrix, nullptr);
  EXPECT_EQ(Rnd::PsMat::TexFunc(13), 0);
  EXPECT_EQ(Rnd::PsMat::TexFunc(static_cast<int>(Blend::Add)), 3);
}

TEST_F(ConsoleState, FogFactorsAndLightsComeFromTheEnvironmentDrawnLast) {
  auto* environ = Make<Rnd::Environ>("env");
  environ->SetFog({.start = 10, .end = 110, .color = {1, 0.5f, 0, 1}, .mode = Rnd::Environ::FogMode::PixelExp2});
  environ->DrawShowing();
  // The scale is -255 / (110 - 10) = -2.55 and the offset 255 * 110 / 100 = 280.5. The factor is
  // thus 255 at depth 10, no fog, and 0 at depth 110, full fog.
  EXPECT_FLOAT_EQ(Rnd::PsEnviron::FogScale(), -2.55f);
  EXPECT_FLOAT_EQ(Rnd::PsEnviron::FogOffset(), 280.5f);
  // Red is the low byte: 1 gives 0xFF, 0.5 gives 127.5 cut to 0x7F, and blue is 0.
  EXPECT_EQ(mPs.CachedReg(Reg::FogCol) & 0xFFFFFF, 0x7FFFu);
  environ->SetFog({.start = 5, .end = 5, .mode = Rnd::Environ::FogMode::None});
  environ->DrawShowing();
  EXPECT_FALSE(Rnd::PsEnviron::FogOn());
  // Start equals end here, a range of 0 that cannot be divided by. Without fog the scale is 0 and
  // the offset 255, so the factor is 255 at any depth.
  EXPECT_EQ(Rnd::PsEnviron::FogScale(), 0);
  EXPECT_EQ(Rnd::PsEnviron::FogOffset(), 255);

  auto* point = Make<Rnd::Light>("point");
  point->SetType(Rnd::Light::Type::Point);
  point->SetRange(10);
  point->SetLocalPos({20, 0, 0});
  point->UpdateWorldXfm();
  auto* spot = Make<Rnd::Light>("spot");
  spot->SetType(Rnd::Light::Type::Spot);
  environ->AddLight(spot);
  environ->AddLight(point);
  environ->DrawShowing();
  Rnd::PsEnviron::LightRecords records;
  const Sphere sphere{{}, 5};
  // The light is 20 away, its range is 10 and the sphere's radius 5. As 20 > 10 + 5 the result is
  // 0, yet the point light's record is written all the same. The spot light gets no record in
  // either list.
  EXPECT_EQ(Rnd::PsEnviron::TransformLights(records, {}, &sphere), 0);
  EXPECT_EQ(records.directional.size(), 0u);
  ASSERT_EQ(records.point.size(), 1u);
  EXPECT_EQ(records.point[0].localPosition.w, 10);
  // Moved to x = 5, the sphere is 15 from the light, exactly 10 + 5: touching counts as reached.
  EXPECT_EQ(Rnd::PsEnviron::TransformLights(records, {Matrix3{}, {5, 0, 0}}, &sphere), 1);

  auto* mat = Make<Rnd::Mat>("lit");
  // SelectLight depends on the selected material as well as on the lights, so a lit one has to be
  // current before it is called.
  Rnd::PsMat::Select(*mat);
  gfx::Vector light, ambient{1, 1, 1, 1}, diffuse{1, 1, 1, 1};
  EXPECT_EQ(Rnd::PsEnviron::SelectLight(light, ambient, diffuse, {}, &sphere), gfx::program::kEmissive);
  EXPECT_EQ(Rnd::PsEnviron::SelectLight(light, ambient, diffuse, {Matrix3{}, {5, 0, 0}}, &sphere),
            gfx::program::kPoint);
  // The light's position in the object's space, 20 - 5 = 15, with the range in w.
  EXPECT_EQ(light, (gfx::Vector{15, 0, 0, 10}));

  auto* sun = Make<Rnd::Light>("sun");
  sun->SetColors({0.5f, 0.5f, 0.5f, 1}, {1, 0, 0, 1}, {});
  sun->UpdateWorldXfm();
  environ->AddLight(sun);
  environ->AddLight(Make<Rnd::Light>("moon"));
  environ->DrawShowing();
  // Set anew because SelectLight multiplies the light's colour into it: 0.5 grey times the sun's
  // {1, 0, 0} gives {0.5, 0, 0}, and alpha stays 0.75. The moon, added after the sun, changes
  // neither direction nor colour.
  diffuse = {0.5f, 0.5f, 0.5f, 0.75f};
  EXPECT_EQ(Rnd::PsEnviron::SelectLight(light, ambient, diffuse, {}, nullptr), gfx::program::kDirectional);
  EXPECT_EQ(light, (gfx::Vector{0, -1, 0, 0}));  // towards the light, which shines along +y
  EXPECT_EQ(diffuse, (gfx::Vector{0.5f, 0, 0, 0.75f}));
  mat->SetLighting({.enable = false});
  Rnd::PsMat::Reset();
  Rnd::PsMat::Select(*mat);
  EXPECT_EQ(Rnd::PsEnviron::SelectLight(light, ambient, diffuse, {}, nullptr), gfx::program::kUnlit);
}

TEST_F(ConsoleState, MeshAndLineBlocksCarryThePassInTheirTagsAndScales) {
  const struct {
    bool textured, flat, alphaBlend, fog;
    // The low three bits are the shape (3 triangle, 5 fan, 1 line); 8 is smooth shading, 0x10
    // texture, 0x20 fog, 0x40 blending and 0x80 antialiasing. So 0x73 = 3 + 0x10 + 0x20 + 0x40 is
    // flat, and the line's 0xA1 = 1 + 0x20 + 0x80 takes fog from the state but neither texture nor
    // blending.
    uint64_t trianglePrim, fanPrim;
    int triangleRegisters;
    // Read from the low digit up: 2 is texture coordinates, 1 colour, 4 position with fog. An
    // untextured triangle lists 1 and 4 three times, six registers. An untextured fan keeps three
    // per corner and puts F, which writes nothing, in place of the coordinates.
    uint64_t triangleRegs, fanRegs;
    // A modulating texture counts 128 as 1.0, so colours are scaled to 127 with a texture and to
    // 254 without. Alpha is scaled by 128 in both cases.
    float colourScale;
    uint64_t linePrim;
  } cases[] = {{false, false, false, false, 0x0B, 0x0D, 6, 0x414141, 0x41F, 254, 0x81},
               {true, true, true, true, 0x73, 0x75, 9, 0x412412412, 0x412, 127, 0xA1}};
  auto* environ = Make<Rnd::Environ>("env");
  for (const auto& c : cases) {
    // A frame starts with the default camera, environment and material state.
    mPs.SwapBuffers();
    mPs.BeginFrame();
    environ->SetFog(
        {.start = 10, .end = 110, .mode = c.fog ? Rnd::Environ::FogMode::PixelExp2 : Rnd::Environ::FogMode::None});
    environ->DrawShowing();
    Rnd::PsMat::Reset();
    // Filled in by hand instead of by Select, and after Reset, which would put the defaults back.
    Rnd::PsMat::State& state = Rnd::PsMat::GetState();
    state.textured = c.textured;
    state.flat = c.flat;
    state.alphaBlend = c.alphaBlend;

    // Append(0) adds nothing and gives the place where the next block begins, so it is taken right
    // before the write. Element 0 carries the transfer command, and element 1 + n is quadword n of
    // the block.
    const gfx::Quadword* mesh = mPs.Append(0).data();
    EXPECT_EQ(Rnd::PsCam::WriteMeshBlock({}, {{}, 1}), gfx::program::kUnlit);
    const gfx::Quadword* line = mPs.Append(0).data();
    Rnd::PsCam::WriteLineBlock({}, {1, 0.5f, 0, 1});
    EXPECT_EQ(mesh[0].word[3], 0x6C128000u) << "UNPACK V4-32 of 18 quadwords at 0, relative";
    const gfx::GifTag triangles = gfx::GifTag::Decode(mesh[1 + 11]), fan = gfx::GifTag::Decode(mesh[1 + 12]);
    EXPECT_EQ(triangles.prim, c.trianglePrim);
    EXPECT_EQ(triangles.nreg, c.triangleRegisters);
    EXPECT_EQ(triangles.regs, c.triangleRegs);
    EXPECT_TRUE(triangles.eop && triangles.pre);
    EXPECT_EQ(fan.prim, c.fanPrim);
    EXPECT_EQ(fan.nreg, 3);
    EXPECT_EQ(fan.regs, c.fanRegs);
    EXPECT_THAT(mesh[1 + 5].word,
                testing::ElementsAre(std::bit_cast<uint32_t>(c.colourScale), std::bit_cast<uint32_t>(c.colourScale),
                                     std::bit_cast<uint32_t>(c.colourScale), std::bit_cast<uint32_t>(128.0f)));
    EXPECT_EQ(line[0].word[3], 0x6C088000u);
    EXPECT_EQ(gfx::GifTag::Decode(line[1 + 4]).prim, c.linePrim);
    EXPECT_THAT(line[1 + 7].word, testing::ElementsAre(255, 127, 0, 128));
    mPs.CloseTags();
    mPs.EndFrame(false);
  }
}

TEST_F(ConsoleState, StoppingTheBackEndMakesPlainCamerasAndLeavesNoneCurrent) {
  EXPECT_NE(dynamic_cast<Rnd::PsCam*>(FullScreenCamera()), nullptr);
  mPs.Deinit();
  EXPECT_EQ(Rnd::Cam::Current(), nullptr);
  // The same class name now makes a plain Cam, as the back end that supplied PsCam has been
  // stopped.
  Rnd::Object* made = Rnd::Manager::CreateObject("Cam", "plain");
  EXPECT_NE(dynamic_cast<Rnd::Cam*>(made), nullptr);
  EXPECT_EQ(dynamic_cast<Rnd::PsCam*>(made), nullptr);
  mPs.Init(640, 448, 32, std::make_unique<Rnd::ConsoleBackEnd>());
}

TEST_F(ConsoleState, AFullScreenCameraSetsTheGuardBandScissorAndScreen) {
  Rnd::Cam* cam = FullScreenCamera();
  const Rnd::PsCam::Shared& shared = Rnd::PsCam::GetShared();
  // 6.2745 * 320 and 8.9636 * 224 both come to about 2007.8 pixels from the centre at 2048, which
  // stays inside the 0 to 4096 range of window coordinates.
  EXPECT_NEAR(shared.guardScale.x, 6.2745f, 1e-4);
  EXPECT_NEAR(shared.guardScale.y, 8.9636f, 1e-4);
  EXPECT_EQ(mPs.CachedReg(Reg::Scissor_1), Pack(gfx::Scissor{0, 639, 0, 447}));
  // Sixteenths of a pixel around 2048, with inclusive ends: (2048 - 320) * 16 = 27648 and (2048 +
  // 319) * 16 = 37872, then the same for y with 224 and 223.
  EXPECT_THAT(shared.windowRect, testing::ElementsAre(27648, 37872, 29184, 36336));
  // 32767.5 is the middle of the 16-bit depth range and 31129.125 is 95% of it, leaving 1638.375
  // unused at either end. The bias of 16.38 is a hundredth of that margin.
  EXPECT_FLOAT_EQ(shared.viewportScreen.scale.z, -31129.125f);
  EXPECT_FLOAT_EQ(shared.viewportScreen.offset.z, 32767.5f);
  EXPECT_NEAR(shared.biasScreen.offset.z - shared.viewportScreen.offset.z, 16.38f, 0.01f);
  EXPECT_EQ(cam->ViewportToPixels({0.5f, 0.5f}), (Vector2{320, 224}));
  EXPECT_EQ(Rnd::Cam::Current(), cam);

  // A point on the axis lands in the middle of the window with Q = 1 / depth.
  const Rnd::Mesh::Vert vert{.p = {0, 8, 0}};
  Rnd::XformedVert record;
  Rnd::PsMat::Reset();
  Rnd::PsCam::TransformVerts({&record, 1}, {}, {&vert, 1}, true, nullptr);
  EXPECT_EQ(record.xyzf.Int(0), 2048 * 16);
  EXPECT_EQ(record.xyzf.Int(1), 2048 * 16);
  EXPECT_FLOAT_EQ(record.st.Float(2), 0.125f);
  EXPECT_EQ(record.Flags(), 0);
  EXPECT_THAT(record.rgba.word, testing::ElementsAre(255, 255, 255, 128));

  const Rnd::PsCam* fallback = Rnd::PsCam::DefaultCam();
  ASSERT_TRUE(fallback);
  EXPECT_EQ(fallback->Name(), "[default cam]");
  EXPECT_TRUE(fallback->Internal());
  EXPECT_EQ(fallback->WorldXfm().pos, (Vector3{0, -150, 0}));
}

TEST_F(ConsoleState, ATriangleCutByTheNearPlaneAndAllFourWindowEdgesKeepsItsEightCorners) {
  FullScreenCamera();
  const Rnd::PsCam::Shared& shared = Rnd::PsCam::GetShared();
  const float nearClip = shared.nearClip;
  // Corners by their offset from the window's centre in pixels and their depth w. Cut at the near plane, the triangle
  // leaves a four-sided shape with one corner beyond each edge of the 640 x 448 window, so each edge adds one corner.
  const auto record = [&](float dx, float dy, float w, int flags) {
    Rnd::XformedVert v;
    v.st = gfx::Quadword::OfFloats(0, 0, 1 / w, 0);
    v.rgba = gfx::Quadword::OfInts(255, 255, 255, 128);
    v.xyzf = gfx::Quadword::OfInts(static_cast<int>((2048 + dx) * 16), static_cast<int>((2048 + dy) * 16), 0, 0);
    v.SetFlags(flags);
    return v;
  };
  std::array<Rnd::XformedVert, 3 + 8> records{};
  // At the near plane w = nearClip, a third of the way from corner 0, the two cut edges pass
  // through (136.7, 232) and (402, 0). With (-398, 0) and (0, -348) that makes four corners, one
  // past each of the limits 224, 320, -320 and -224. Each limit replaces one corner by two: 4 + 4
  // = 8.
  records[0] = record(1206, 696, nearClip / 2, Rnd::PsCam::kBeforeNear);
  records[1] = record(-398, 0, 2 * nearClip, 0);
  records[2] = record(0, -348, 2 * nearClip, 0);
  int used = 3;
  const int splitBefore = mPs.FrameStats().splitTris;
  Rnd::PsCam::ClipTriangle(0, 1, 2, records, used);
  EXPECT_EQ(mPs.FrameStats().splitTris, splitBefore + 1);
  // The new corners go behind the three originals and fill the array exactly. The loop below
  // indexes up to used, so a wrong count has to end the test here.
  ASSERT_EQ(used, 11);
  const auto& window = shared.windowRect;
  for (int i = 3; i < used; ++i) {
    // One unit is a sixteenth of a pixel, the slack left for rounding.
    EXPECT_THAT(records[i].xyzf.Int(0), testing::AllOf(testing::Ge(window[0] - 1), testing::Le(window[1] + 1))) << i;
    EXPECT_THAT(records[i].xyzf.Int(1), testing::AllOf(testing::Ge(window[2] - 1), testing::Le(window[3] + 1))) << i;
  }
}

}  // namespace
}  // namespace test
