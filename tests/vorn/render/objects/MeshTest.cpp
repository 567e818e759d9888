#include <cmath>

#include "tests/vorn/render/core/Scenery.h"
#include "vorn/render/objects/camera/Cam.h"
#include "vorn/render/objects/effects/String.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/mesh/MeshAnim.h"

namespace test {
namespace {

using namespace Rnd;

class Meshes : public SceneryTest {
 protected:
  /// A camera at the origin with the default frustum, which looks along +y.
  static Cam* DefaultCamera() {
    auto* cam = Make<Cam>("cam");
    Cam::SetCurrent(cam);
    cam->UpdateWorldXfm();
    return cam;
  }

  static size_t RecordSize(const Object& object) {
    MemStream out;
    object.Save(out);
    return out.Bytes().size();
  }

  /// Six vertices: the triangles (0,0,0) (1,0,0) (0,1,0) and (1,0,0) (0,1,0) `corner`.
  static Mesh* TwoTriangles(const char* name, const Vector3& corner) {
    auto* mesh = Make<Mesh>(name);
    for (const Vector3& p : {Vector3{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, corner}) {
      mesh->Verts().push_back({.p = p});
    }
    mesh->AddFace(0, 1, 2);
    mesh->AddFace(3, 5, 4);
    return mesh;
  }
};

TEST_F(Meshes, ShareVerticesUntilTheirOwnerGoes) {
  auto* owner = Make<Mesh>("a");
  owner->MakeBox(1);
  auto* sharer = Make<Mesh>("b");
  sharer->SetVertsOwner(owner);
  const size_t sharedSize = RecordSize(*sharer);
  auto* empty = Make<Mesh>("e");
  EXPECT_EQ(sharedSize, RecordSize(*empty)) << "a sharer writes no vertices of its own";

  const host::Bytes file = SaveAll();
  Manager::DeleteAll();
  ASSERT_TRUE(Load(file));
  sharer = Mesh::Find("b");
  EXPECT_EQ(sharer->VertsOwner(), Mesh::Find("a"));
  delete Mesh::Find("a");
  EXPECT_EQ(sharer->VertsOwner(), sharer);
  ASSERT_EQ(sharer->Verts().size(), 8u);
  EXPECT_TRUE(Near(sharer->Verts()[7].p, {1, 1, 1}));

  // An owner that the file names but does not hold leaves the mesh its own owner.
  auto* unsaved = Make<Mesh>("u");
  unsaved->MakeBox(1);
  unsaved->SetInternal(true);
  Mesh::Find("b")->SetVertsOwner(unsaved);
  const host::Bytes lost = SaveAll();
  Manager::DeleteAll();
  delete unsaved;
  ASSERT_TRUE(Load(lost));
  EXPECT_EQ(Mesh::Find("b")->VertsOwner(), Mesh::Find("b"));
  EXPECT_TRUE(Mesh::Find("b")->Verts().empty());
}

TEST_F(Meshes, AnimationsMoveTheirVertices) {
  auto* mesh = Make<Mesh>("mesh");
  mesh->Verts().resize(2);
  auto* anim = Make<MeshAnim>("anim");
  anim->SetMesh(mesh);
  anim->PointKeys() = {{{{0, 0, 0}}, 0}, {{{10, 0, 0}, {1, 1, 1}}, 10}};
  anim->SetFrame(2.5f);
  EXPECT_TRUE(Near(mesh->Verts()[0].p, {2.5f, 0, 0}));
  EXPECT_TRUE(Near(mesh->Verts()[1].p, {})) << "a key with fewer values leaves the rest alone";
  EXPECT_EQ(anim->EndFrame(), 10);
}

TEST_F(Meshes, AreCulledAndGiveWayToCoarserOnesWithDistance) {
  Mesh* fine = Make<Mesh>("fine");
  Mesh* coarse = Make<Mesh>("coarse");
  for (Mesh* mesh : {fine, coarse}) mesh->MakeBox(1);
  fine->SetNext(coarse, 0.5f);
  coarse->SetNext(nullptr, 0.2f);
  Watch(fine);
  Watch(coarse);

  Sphere world;
  fine->SetSphere({{0, 10, 0}, 1});
  EXPECT_TRUE(fine->CullAndLod(world)) << "without a camera nothing is culled";
  EXPECT_TRUE(Near(world.centre, {0, 10, 0}));

  Cam* cam = DefaultCamera();
  for (const auto& [depth, drawn, drawnCoarser] :
       {std::tuple{1.5f, true, ""}, {3.0f, false, "coarse "}, {10.0f, false, ""}, {-10.0f, false, ""}}) {
    fine->SetSphere({{0, depth, 0}, 1});
    coarse->SetSphere(fine->GetSphere());
    EXPECT_EQ(fine->CullAndLod(world), drawn) << depth;
    EXPECT_EQ(Names(std::exchange(mDrawn, {})), drawnCoarser) << depth;
  }

  cam->SetFrustum(0.5f, 1000, 1);
  EXPECT_EQ(cam->NearPlane(), 1.0f);
  const Vector2 eye = cam->WorldToScreen({});
  EXPECT_TRUE(eye.x == 0.5f && eye.y == 0.5f) << "the eye itself has no depth";

  // A chain that loops back is walked once.
  coarse->SetNext(fine, 0.2f);
  EXPECT_EQ(fine->Chain().size(), 2u);
  fine->SetSphere({{0, 10, 0}, 1});
  EXPECT_FALSE(fine->CullAndLod(world));
}

TEST_F(Meshes, AnswerSegmentsFaceByFace) {
  auto* box = Make<Mesh>("box");
  box->MakeBox(1);
  const Segment through{{0.3f, -5, 0.2f}, {0.3f, 5, 0.2f}};
  HitList hits;
  box->Collide(through, hits);
  EXPECT_EQ(hits.size(), 1u) << "without a material only front faces are hit";

  auto* mat = Make<Mat>("mat");
  mat->SetCull(Mat::Cull::NoCull);
  box->SetMat(mat);
  // A face whose corners do not exist is passed over.
  box->AddFace(0, 1, 99);
  hits.clear();
  box->Collide(through, hits);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_NEAR(hits[0].value + hits[1].value, 1.0f, 1e-5f);

  box->SetShowing(false);
  hits.clear();
  box->Collide(through, hits);
  EXPECT_TRUE(hits.empty());

  auto* empty = Make<Mesh>("empty");
  const Box bounds = empty->BoundingBox();
  EXPECT_TRUE(Near(bounds.min, {}) && Near(bounds.max, {}));
}

TEST_F(Meshes, OptimizeWeldsDuplicatesAndGivesFlatFacesTheirOwnFirstVertex) {
  Mesh* smooth = TwoTriangles("smooth", {1, 1, 0});
  smooth->Optimize(false);
  EXPECT_EQ(smooth->Verts().size(), 4u);
  ASSERT_EQ(smooth->Faces().size(), 2u);
  for (const Mesh::Face& face : smooth->Faces()) EXPECT_TRUE(face.Fits(4));

  auto* flat = Make<Mat>("flat");
  flat->SetFlat(true);
  for (const Vector3& corner : {Vector3{1, 1, 0}, {1, 1, 1}}) {
    Mesh* mesh = TwoTriangles(corner.z == 0 ? "coplanar" : "folded", corner);
    mesh->SetMat(flat);
    mesh->Optimize(false);
    ASSERT_EQ(mesh->Faces().size(), 2u);
    EXPECT_EQ(mesh->Verts().size(), 4u) << "the matching needs no copies";
    if (corner.z == 0) {
      EXPECT_EQ(mesh->Faces()[0].v1, mesh->Faces()[1].v1) << "one plane is one group";
    } else {
      EXPECT_NE(mesh->Faces()[0].v1, mesh->Faces()[1].v1);
    }
  }
}

TEST_F(Meshes, StringsBuildRibbonsThatFoldAtARightAngle) {
  DefaultCamera();
  auto* string = Make<String>("string");
  string->SetNumPoints(3);
  EXPECT_EQ(string->GetMesh()->Verts().size(), 10u);
  EXPECT_EQ(string->GetMesh()->Faces().size(), 8u);
  std::vector<float> us;
  for (const Mesh::Vert& vert : string->GetMesh()->Verts()) us.push_back(vert.t1.x);
  EXPECT_EQ(us, (std::vector<float>{0, 0, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 1, 1}));

  // The last point's column lies left or right of it, by whether the ribbon has folded over.
  const auto lastColumnSide = [&](float degrees) {
    const float turn = degrees * kPi / 180;
    string->SetPointPos(0, {0, 10, 0});
    string->SetPointPos(1, {1, 10, 0});
    string->SetPointPos(2, {1 + std::cos(turn), 10, std::sin(turn)});
    string->Draw();
    return string->GetMesh()->Verts()[6].p.x - (1 + std::cos(turn));
  };
  const float straightOn = lastColumnSide(89);
  const float rightAngle = lastColumnSide(90);
  EXPECT_LT(straightOn * rightAngle, 0) << straightOn << " " << rightAngle;
  string->SetNumPoints(-4);
  EXPECT_EQ(string->NumPoints(), 0);
}

TEST_F(Meshes, StringsInLinePairsGiveAnOddLastPointNoVertices) {
  DefaultCamera();
  auto* string = Make<String>("pairs");
  string->SetLinePairs(true);
  string->SetNumPoints(5);
  EXPECT_EQ(string->GetMesh()->Verts().size(), 16u);
  EXPECT_EQ(string->PointVerts(4).count, 0);
  string->SetPointColor(4, {1, 0, 0, 1});
  for (int index = 0; index < 5; ++index) string->SetPointPos(index, {static_cast<float>(index), 10, 0});
  string->SetPointPos(1, {1, -5, 0});
  string->Draw();
  for (const Mesh::Vert& vert : string->GetMesh()->Verts()) {
    EXPECT_TRUE(std::isfinite(vert.p.x) && std::isfinite(vert.p.z));
  }
}

}  // namespace
}  // namespace test
