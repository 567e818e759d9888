/*
 * Draws small scenes through the console back end and judges them by the pixels captured from the
 * screen. Scenes are built with the fixture's helpers and queued on the camera, and PixelOf turns
 * a point in the scene into the pixel to look at. Two tests draw the same scene inside a frame and
 * straight to the GS; the last one also hooks the vector unit to see how the work is split into
 * batches.
 */
#include <gmock/gmock.h>

#include "host/gfx/StandardProgram.h"
#include "host/gfx/VectorUnit.h"
#include "tests/vorn/render/backend/ConsoleScene.h"
#include "vorn/render/backend/PsMesh.h"
#include "vorn/render/objects/camera/Environ.h"
#include "vorn/render/objects/mesh/MultiMesh.h"
#include "vorn/render/objects/particles/ParticleSys.h"

namespace test {
namespace {

namespace gfx = host::gfx;

// Red sits in the lowest byte and blue in the third, the order Channel and Near work with.
constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000, kGreen = 0x00FF00, kWhite = 0xFFFFFF;

using ConsoleDrawing = ConsoleScene;

TEST_F(ConsoleDrawing, ATexturedMeshLooksAlikeInsideAndOutsideAFrame) {
  Rnd::Mat* mat = PlainMat("checkered", Checker("checker", 64, 8, kRed, kBlue));
  const struct {
    const char* name;
    Vector3 centre;
    float half;
    bool lying;  ///< on the floor, reaching behind the camera
  } cases[] = {{"facing", {-2, 12, 1}, 6, false}, {"floor", {0, 10, -2}, 14, true}};
  for (const auto& c : cases) {
    Rnd::Mesh* mesh = Square(c.name, c.centre, c.half, mat);
    if (c.lying) {
      // Lays the square flat by turning height into depth. With its centre at depth 10 and a half
      // size of 14, it runs from y = -4 to y = 24, so it crosses the camera's plane and has to be
      // clipped.
      for (Rnd::Mesh::Vert& vert : mesh->Verts()) vert.p = {vert.p.x, c.centre.y + vert.p.z - c.centre.z, c.centre.z};
      mesh->SetSphere(mesh->ComputeSphere());
    }
    // Leaves only this case's mesh in the picture.
    mCam->ClearDraws();
    mCam->AddDraw(mesh);
    const gfx::Picture inFrame = Draw(true, c.name), direct = Draw(false, c.name);
    const auto [covered, different] = Compare(inFrame, direct);
    // Two black pictures would also look alike, so enough covered pixels are required before the
    // differences count.
    EXPECT_GT(covered, 20'000) << c.name;
    EXPECT_LT(different, covered / 100) << c.name;
    // Both colours of the texture show.
    EXPECT_THAT(inFrame.pixels, testing::Contains(testing::Truly([](uint32_t p) { return Near(p, 0x0000FE); })));
    EXPECT_THAT(inFrame.pixels, testing::Contains(testing::Truly([](uint32_t p) { return Near(p, 0xFE0000); })));
  }
}

TEST_F(ConsoleDrawing, FogGrowsWithDepthAndNearerFacesHideFartherOnes) {
  auto* environ = Make<Rnd::Environ>("env");
  // Fog runs from none at depth 10 to full at depth 110, the depths of the next two squares: the
  // near one must stay white and the far one turn fully red.
  environ->SetFog({.start = 10, .end = 110, .color = {1, 0, 0, 1}, .mode = Rnd::Environ::FogMode::VertLinear});
  mCam->AddDraw(environ);
  Rnd::Mat* mat = PlainMat("plain");
  mCam->AddDraw(Square("near", {-4, 10, 0}, 2, mat));
  mCam->AddDraw(Square("far", {44, 110, 0}, 22, mat));
  // One pair drawn far first, the other near first.
  mCam->AddDraw(Square("back1", {-7, 30, -12}, 5, mat, {0, 0, 1, 1}));
  // Seen from the camera, the middle of each front square also lies within its back square, so the
  // depth test alone decides which colour shows there, whichever is drawn first.
  mCam->AddDraw(Square("front1", {-3, 20, -8}, 2, mat, {0, 1, 0, 1}));
  mCam->AddDraw(Square("front2", {3, 20, -8}, 2, mat, {0, 1, 0, 1}));
  mCam->AddDraw(Square("back2", {7, 30, -12}, 5, mat, {0, 0, 1, 1}));
  for (const bool inFrame : {true, false}) {
    const gfx::Picture picture = Draw(inFrame, "fog");
    const auto at = [&](const Vector3& p) {
      const auto [x, y] = PixelOf(p);
      return picture.At(x, y);
    };
    EXPECT_TRUE(Near(at({-4, 10, 0}), kWhite, 4)) << std::hex << at({-4, 10, 0});
    EXPECT_TRUE(Near(at({44, 110, 0}), kRed, 4)) << std::hex << at({44, 110, 0});
    for (const float x : {-3.0f, 3.0f}) {
      const uint32_t front = at({x, 20, -8});
      // At depth 20 the fog is (20 - 10) / 100, a tenth, so green stays near 230 of 255. A high
      // blue value would mean that the farther square won.
      EXPECT_GT(Channel(front, 8), 150) << inFrame << " " << x << std::hex << " " << front;
      EXPECT_LT(Channel(front, 16), 40) << inFrame << " " << x;
    }
  }
}

/// Records the count of every batch that a start or continue of `entry` draws, read at an address of its half.
class BatchRecorder {
 public:
  // Loads a routine that notes the count and then runs the standard one, so drawing goes on as
  // usual. The routine holds `this`, so the recorder must stay in place and alive while anything
  // is drawn.
  BatchRecorder(int entry, std::function<int(gfx::VectorUnit&)> address) {
    gfx::GetVectorUnit().Load(entry, [this, address, routine = gfx::StandardRoutine(entry)](gfx::VectorUnit& unit) {
      // A continued batch does not work the address out again but uses the one from the last
      // start.
      if (!unit.Continued()) mAddress = address(unit);
      counts.push_back(unit[unit.Top() + mAddress].Int(0));
      routine(unit);
    });
  }

  std::vector<int> counts;

 private:
  int mAddress = 0;
};

TEST_F(ConsoleDrawing, SpritesAndInstancesGoOutInBatchesAndAllAppear) {
  // Sprites keep their count at a fixed place, while for instances the place depends on a value in
  // the batch itself.
  BatchRecorder sprites(gfx::program::kSprites, [](gfx::VectorUnit&) { return 9; });
  BatchRecorder instances(gfx::program::kInstances,
                          [](gfx::VectorUnit& unit) { return 16 + unit[unit.Top() + 15].Int(3); });
  Rnd::Mat* mat = PlainMat("plain");

  auto* sparks = Make<Rnd::ParticleSys>("sparks");
  sparks->SetMode(Rnd::ParticleSys::Mode::Sprite);
  sparks->SetNumParticles(400);
  sparks->SetMat(mat);
  std::vector<Vector3> places;
  for (int row = 0; row < 20; ++row) {
    for (int column = 0; column < 20; ++column) {
      Rnd::Particle* particle = sparks->AllocParticle();
      ASSERT_TRUE(particle);
      // Sprites fill the upper half of the screen and the instances below fill the lower, so
      // neither can hide the other.
      particle->pos = {-47.5f + 5 * column, 60, 2 + 1.6f * row};
      particle->size = 1;
      particle->col = {1, 1, 1, 1};
      places.push_back(particle->pos);
    }
  }
  mCam->AddDraw(sparks);

  // Ten vertices and twelve triangles: a strip and four more across it.
  auto* shape = Make<Rnd::Mesh>("shape");
  for (int i = 0; i < 10; ++i) {
    Rnd::Mesh::Vert vert;
    // Integer division and remainder make five columns of two vertices: vertex 7 gets x = 0.25 * 3
    // - 0.5 = 0.25 and z = 0.5.
    vert.p = {0.25f * static_cast<float>(i / 2) - 0.5f, 0, static_cast<float>(i % 2) - 0.5f};
    vert.c = {0, 1, 0, 1};
    shape->Verts().push_back(vert);
  }
  for (int i = 0; i < 8; ++i) shape->AddFace(i, i + 1, i + 2);
  for (const auto& [a, b, c] : {std::tuple{0, 2, 4}, {4, 6, 8}, {1, 3, 5}, {5, 7, 9}}) shape->AddFace(a, b, c);
  shape->FacesChanged();
  shape->SetMat(mat);
  auto* many = Make<Rnd::MultiMesh>("many");
  many->SetMesh(shape);
  std::vector<Vector3> placed;
  for (int row = 0; row < 10; ++row) {
    for (int column = 0; column < 10; ++column) {
      Transform xfm;
      xfm.pos = {-27 + 6 * static_cast<float>(column), 40, -3 - 1.8f * static_cast<float>(row)};
      many->Transforms().push_back(xfm);
      placed.push_back(xfm.pos);
    }
  }
  mCam->AddDraw(many);

  const gfx::Picture picture = Draw(true, "batches");
  // 162 + 162 + 76 make the 400 sprites, and 63 + 37 the 100 instances, so none is lost or sent
  // twice between batches.
  EXPECT_THAT(sprites.counts, testing::ElementsAre(162, 162, 76));
  EXPECT_THAT(instances.counts, testing::ElementsAre(63, 37));
  EXPECT_EQ(mPs.FrameStats().sprites, 400);
  for (const Vector3& place : places) {
    const auto [x, y] = PixelOf(place);
    // A full channel is read back from the screen as 0xFE.
    EXPECT_EQ(picture.At(x, y), 0xFEFEFEu) << place.x << " " << place.z;
  }
  for (const Vector3& place : placed) {
    const auto [x, y] = PixelOf(place);
    EXPECT_EQ(picture.At(x, y), 0x00FE00u) << place.x << " " << place.z;
  }
}

}  // namespace
}  // namespace test
