/*
 * Checks how meshes are cut into batches and copied, then draws meshes, multi-meshes and particles
 * and looks at the captured pixels. Most drawing tests run the same scene inside a frame and
 * outside one, since the two paths have different limits and abilities. Where a path has a fixed
 * capacity, the test goes one past it and expects the message of the halt.
 */
#include <gmock/gmock.h>

#include "tests/vorn/render/backend/ConsoleScene.h"
#include "vorn/render/backend/PsMesh.h"
#include "vorn/render/core/Light.h"
#include "vorn/render/objects/camera/Environ.h"
#include "vorn/render/objects/mesh/MultiMesh.h"
#include "vorn/render/objects/particles/ParticleSys.h"

namespace test {
namespace {

namespace gfx = host::gfx;

using ConsoleMesh = ConsoleScene;

TEST_F(ConsoleMesh, BatchesKeepFacesWholeAndWithinTheirBudget) {
  // The cases vary how far faces share vertices. With 3 vertices and 300 faces the vertex cost is
  // tiny, but the limit of 255 triangles still forces a second batch.
  const struct { int verts, faces; } cases[] = {{80, 100}, {3, 300}, {300, 300}};
  for (const auto& c : cases) {
    auto* mesh = Make<Rnd::Mesh>(MakeString("m%d_%d", c.verts, c.faces));
    mesh->Verts().resize(c.verts);
    // The remainders keep every index within the mesh while spreading the corners: with 80
    // vertices, face 10 uses 10, 71 and 52.
    for (int f = 0; f < c.faces; ++f) mesh->AddFace(f % c.verts, (f * 7 + 1) % c.verts, (f * 13 + 2) % c.verts);
    mesh->FacesChanged();
    // The reference cast throws if the back end did not supply its own mesh class.
    const auto& batches = dynamic_cast<Rnd::PsMesh&>(*mesh).FaceBatches();
    int triangles = 0;
    // Runs on across batches, so the faces must come out in their original order with none
    // skipped.
    size_t face = 0;
    for (const Rnd::PsMesh::Batch& batch : batches) {
      const int count = static_cast<int>(batch.vertIndices.size()), t = batch.numIndices / 3;
      // Each vertex of a batch costs four units of the budget and each triangle one.
      EXPECT_LE(4 * count + t, Rnd::PsMesh::kFaceBudget);
      EXPECT_LE(t, 255);
      for (int i = 0; i < t; ++i, ++face) {
        const Rnd::Mesh::Face& f = mesh->Faces()[face];
        // Entries count in fours, so dividing by 4 gives the place in the batch's vertex list.
        // Corners are stored as v2, v3, v1, a rotation that keeps the winding.
        EXPECT_EQ(batch.vertIndices[batch.Entry(3 * i) / 4], f.v2);
        EXPECT_EQ(batch.vertIndices[batch.Entry(3 * i + 1) / 4], f.v3);
        EXPECT_EQ(batch.vertIndices[batch.Entry(3 * i + 2) / 4], f.v1);
      }
      triangles += t;
    }
    EXPECT_EQ(triangles, c.faces);
    EXPECT_GT(batches.size(), 1u) << c.verts << " " << c.faces;
  }
}

TEST_F(ConsoleMesh, ACopyKeepsVertexColoursWithinRange) {
  Rnd::Mesh* source = Square("source", {}, 1, nullptr, {1.5f, -0.2f, 0.5f, 2});
  auto* copy = Make<Rnd::Mesh>("copy");
  copy->Copy(source, 0);
  ASSERT_EQ(copy->Verts().size(), 4u);
  // 1.5 and 2 are cut to 1 and -0.2 is raised to 0, while 0.5 passes unchanged.
  EXPECT_EQ(copy->Verts()[0].c, (Vector4{1, 0, 0.5f, 1}));
}

TEST_F(ConsoleMesh, BigTwoPassAndLitSheetsLookAlikeInsideAndOutsideAFrame) {
  auto* light = Make<Rnd::Light>("light");
  light->SetColors({0.2f, 0.2f, 0.2f, 1}, {0.8f, 0.8f, 0.8f, 1}, {});
  auto* environ = Make<Rnd::Environ>("env");
  environ->AddLight(light);
  // The environment goes into the list ahead of the sheets, so that its light is in force when
  // they are drawn.
  mCam->AddDraw(environ);
  // The second pass adds the texture again, moved by half a square.
  Rnd::Tex* checker = Checker("c", 32, 4, 0x2040F0, 0x606060);
  Rnd::Mat* twoPass = PlainMat("twopass", checker);
  Rnd::Mat::Stage& moved = twoPass->AddStage();
  moved.SetTex(checker);
  moved.blend = Rnd::Mat::Blend::SrcAlphaAdd;
  moved.useXfm = true;
  // 0.0625 of a 32 texel texture is 2 texels, half of a 4 texel square.
  moved.xfm.pos = {0.0625f, 0, 0};
  // 24 x 24 vertices give 2 * 23 * 23 = 1058 triangles, well past the 255 a batch may hold, so
  // this sheet has to go out in several.
  mCam->AddDraw(Sheet("textured", 24, {-6, 20, 0}, 5, twoPass));
  auto* lit = Make<Rnd::Mat>("lit");
  lit->SetLighting({.vertDiffuse = true});
  lit->SetAmbient({1, 1, 1, 1});
  lit->SetBlend(Rnd::Mat::Blend::Src);
  mCam->AddDraw(Sheet("shaded", 6, {6, 20, 0}, 5, lit));

  const struct {
    Rnd::Light::Type type;
    Transform place;
    const char* shot;
  } cases[] = {
      {Rnd::Light::Type::Directional, {Matrix3::FromEuler({Radians(-30), 0, Radians(20)}), {}}, "sheets-sun"},
      {Rnd::Light::Type::Point, {Matrix3{}, {9, 14, 3}}, "sheets-lamp"},
  };
  for (const auto& c : cases) {
    light->SetType(c.type);
    light->SetRange(12);
    // The sheets stay as they are from case to case; only the light's type and place change.
    light->SetLocalXfm(c.place);
    const gfx::Picture inFrame = Draw(true, c.shot), direct = Draw(false, c.shot);
    const auto [covered, different] = Compare(inFrame, direct);
    EXPECT_GT(covered, 40'000) << c.shot;
    EXPECT_LT(different, covered / 100) << c.shot;
    // Shows that lighting was really worked out, which two matching pictures alone would not.
    EXPECT_GT(mPs.FrameStats().litVerts, 0) << c.shot;
  }
}

TEST_F(ConsoleMesh, DepthSettingsAndEdgesAreDrawnOnBothPaths) {
  Rnd::Mat* mat = PlainMat("plain");
  Rnd::Mesh* hidden = Square("hidden", {-4, 10, 0}, 2, mat);
  // Nothing has been drawn where this square lies, so the Greater test fails against the empty
  // depth buffer and the spot stays black.
  hidden->SetZMode(Rnd::Mesh::ZMode::ZReadWrite, Rnd::Mesh::ZFunc::Greater);
  Rnd::Mesh* outline = Square("outline", {4, 10, 0}, 2, nullptr);
  outline->Faces().clear();
  // The four sides remain without any face, so the middle of the square must be black while the
  // midpoints of the top and right sides are white.
  outline->Edges() = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
  outline->FacesChanged();
  // A face that names a vertex the mesh does not have is passed over.
  Rnd::Mesh* broken = Square("broken", {0, 10, -3}, 1, mat);
  broken->AddFace(0, 2, 99);
  broken->FacesChanged();
  for (Rnd::Mesh* mesh : {hidden, outline, broken}) mCam->AddDraw(mesh);
  for (const bool inFrame : {true, false}) {
    const gfx::Picture picture = Draw(inFrame, "depth");
    const auto at = [&](const Vector3& p) {
      const auto [x, y] = PixelOf(p);
      return picture.At(x, y);
    };
    EXPECT_EQ(at({-4, 10, 0}), kBlack) << inFrame;
    EXPECT_EQ(at({4, 10, 0}), kBlack) << inFrame;
    EXPECT_TRUE(Near(at({4, 10, 2}), 0xFFFFFF)) << inFrame << std::hex << " " << at({4, 10, 2});
    EXPECT_TRUE(Near(at({6, 10, 0}), 0xFFFFFF)) << inFrame;
    // The square's two good faces must still be drawn although a third was passed over.
    EXPECT_TRUE(Near(at({0, 10, -3}), 0xFFFFFF)) << inFrame;
  }
}

TEST_F(ConsoleMesh, TheDirectPathHoldsAtMost2500Vertices) {
  Rnd::Mesh* mesh = Square("many", {0, 10, 0}, 2, PlainMat("plain"));
  // The added vertices are copies that no face uses, so the limit is on the vertices of the mesh
  // and not on its triangles.
  mesh->Verts().resize(2500, mesh->Verts()[0]);
  mCam->AddDraw(mesh);
  // An empty message means that drawing did not halt; 2500 still fits.
  EXPECT_EQ(HaltMessage([&] { Draw(false); }), "");
  mesh->Verts().resize(2501, mesh->Verts()[0]);
  EXPECT_THAT(HaltMessage([&] { Draw(false); }), testing::HasSubstr("DrawShowing vert buffer overflow... 2501"));
}

TEST_F(ConsoleMesh, AMultiMeshTooBigForInstancesIsDrawnMeshByMesh) {
  // Thirty triangles that share no corner: 72 vertices in the first batch, which a textured pass unpacks in two.
  auto* confetti = Make<Rnd::Mesh>("confetti");
  for (int i = 0; i < 30; ++i) {
    // Places the triangles in a grid of six columns and five rows, 0.3 apart.
    const float x = static_cast<float>(i % 6) * 0.3f - 0.9f, z = static_cast<float>(i / 6) * 0.3f - 0.75f;
    for (const Vector3& corner : {Vector3{x, 0, z}, {x + 0.3f, 0, z}, {x, 0, z + 0.3f}}) {
      Rnd::Mesh::Vert vert;
      vert.p = corner;
      confetti->Verts().push_back(vert);
    }
    confetti->AddFace(3 * i, 3 * i + 1, 3 * i + 2);
  }
  confetti->FacesChanged();
  confetti->SetMat(PlainMat("plain", Checker("white", 8, 4, 0xFFFFFF, 0xFFFFFF)));
  // Guards the premise: with a smaller first batch the multi-mesh might go out as instances, and
  // the drawing mesh by mesh would not be tested.
  ASSERT_GT(Rnd::PsMesh::FaceBatchesOf(*confetti).front().vertIndices.size(), 59u);
  auto* many = Make<Rnd::MultiMesh>("many");
  many->SetMesh(confetti);
  std::vector<Vector3> places;
  for (int i = 0; i < 5; ++i) {
    Transform xfm;
    xfm.pos = {-8 + 4 * static_cast<float>(i), 20, 0};
    many->Transforms().push_back(xfm);
    places.push_back(xfm.pos);
  }
  mCam->AddDraw(many);
  for (const bool inFrame : {true, false}) {
    const gfx::Picture picture = Draw(inFrame, "multimesh");
    for (const Vector3& place : places) {
      // The centre of the grid falls on the edge of a triangle. This point is 0.05 right of and
      // 0.05 above the square corner of the one starting at x = 0, z = -0.15, so it lies well
      // inside.
      const auto [x, y] = PixelOf(place + Vector3{0.05f, 0, -0.1f});
      EXPECT_NE(picture.At(x, y), kBlack) << inFrame << " " << place.x;
    }
    // Each of the five places adds a draw of its own.
    EXPECT_EQ(mPs.FrameStats().draws, 1 + 5) << inFrame;
  }
}

TEST_F(ConsoleMesh, ParticlesDrawOutsideAFrameInEveryModeAndInsideOneOnlyAsSprites) {
  auto* sparks = Make<Rnd::ParticleSys>("sparks");
  sparks->SetNumParticles(3);
  sparks->SetMat(PlainMat("plain"));
  for (int i = 0; i < 3; ++i) {
    Rnd::Particle* particle = sparks->AllocParticle();
    particle->pos = {-6 + 6 * static_cast<float>(i), 20, 0};
    // Apart from `pos`, so that a line has some length to show.
    particle->prevPos = particle->pos + Vector3{0, 0, 4};
    particle->size = 2;
    particle->col = {1, 1, 1, 1};
  }
  mCam->AddDraw(sparks);
  // Sprites appear on both paths; lines and points appear only outside a frame.
  const struct {
    Rnd::ParticleSys::Mode mode;
    bool inFrame;
    bool drawn;
  } cases[] = {{Rnd::ParticleSys::Mode::Sprite, false, true}, {Rnd::ParticleSys::Mode::Sprite, true, true},
               {Rnd::ParticleSys::Mode::Line, false, true},   {Rnd::ParticleSys::Mode::Line, true, false},
               {Rnd::ParticleSys::Mode::Point, false, true},  {Rnd::ParticleSys::Mode::Point, true, false}};
  for (const auto& c : cases) {
    sparks->SetMode(c.mode);
    const gfx::Picture picture = Draw(c.inFrame);
    // The second of the three particles, at -6 + 6 * 1 = 0.
    const auto [x, y] = PixelOf({0, 20, 0});
    EXPECT_EQ(picture.At(x, y) != kBlack, c.drawn) << static_cast<int>(c.mode) << " " << c.inFrame;
  }
  // The message gives the number set here, 1251, though only a few particles are ever allocated,
  // so the limit is on the size asked for. The mode is still Point from the last case.
  sparks->SetNumParticles(1251);
  sparks->AllocParticle()->pos = {0, 20, 0};
  EXPECT_THAT(HaltMessage([&] { Draw(false); }), testing::HasSubstr("DrawShowing particle buffer overflow... 1251"));
}

}  // namespace
}  // namespace test
