/*
 * Exercises meshes and the objects built on them: vertex and face sharing, copying, saving,
 * culling, collision, optimizing, blurs, multi-meshes, strings, mesh animations and cameras. Tests
 * make named objects through the scenery fixture, drive them by their public methods and read back
 * vertices, faces and owners. What is drawn is caught in two ways: DrawLog, set as a mesh's
 * callback, copies the state at the moment of a draw, while Watch and mDrawn tell which meshes
 * were drawn. Tests that move a mesh update its world transform before they draw it, and those
 * that draw strings set a current camera first.
 */
#include <cmath>

#include "tests/vorn/render/core/Scenery.h"
#include "vorn/render/objects/camera/Cam.h"
#include "vorn/render/objects/effects/Blur.h"
#include "vorn/render/objects/effects/String.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/material/Tex.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/mesh/MeshAnim.h"
#include "vorn/render/objects/mesh/MultiMesh.h"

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

  /// A string of its own name, laid out as line pairs or a ribbon, with or without caps, asked for `points` points.
  static String* StringOf(bool linePairs, bool caps, int points) {
    // The count runs on for the whole test program, so two strings made in one test do not take
    // the same name.
    static int made = 0;
    auto* string = Make<String>(("string" + std::to_string(made++)).c_str());
    string->SetLinePairs(linePairs);
    string->SetHasCaps(caps);
    string->SetNumPoints(points);
    return string;
  }

  // Saves the one object to memory and counts the bytes, so that two objects can be compared by
  // how much they write.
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
    // The order 3, 5, 4 makes both faces turn the same way: with `corner` at (1, 1, 0) both
    // normals point along +z. Vertices 3 and 4 repeat 1 and 2, so a full weld goes from six
    // vertices to four.
    mesh->AddFace(3, 5, 4);
    return mesh;
  }
};

/// Notes, at each draw of a mesh, where it stands, the alpha of its material, its depth mode and its minScreen.
class DrawLog : public Callback {
 public:
  struct Entry {
    float x;
    float alpha;
    Mesh::ZMode zMode;
    float minScreen;
  };

  // Copies the values at once, because a blur or a multi-mesh puts them back when it has finished.
  // Drawables that are not meshes leave no entry, and an alpha of -1 stands for a mesh without a
  // material.
  bool Draw(Drawable* drawable) override {
    const auto* mesh = dynamic_cast<Mesh*>(drawable);
    if (mesh)
      entries.push_back(
          {mesh->WorldXfm().pos.x, mesh->GetMat() ? mesh->GetMat()->Alpha() : -1, mesh->GetZMode(), mesh->MinScreen()});
    return Callback::Draw(drawable);
  }

  std::vector<Entry> entries;
};

TEST_F(Meshes, CountAtMostTheirVertexLimit) {
  auto* mesh = Make<Mesh>("mesh");
  mesh->Verts().resize(10);
  // -1 sets no limit. Otherwise the smaller of the limit and the vertex count holds: 12 on ten
  // vertices gives 10, and 0 gives none.
  const struct { int maxVerts, drawn; } cases[] = {{-1, 10}, {4, 4}, {12, 10}, {0, 0}};
  for (const auto& c : cases) {
    mesh->SetMaxVerts(c.maxVerts);
    EXPECT_EQ(mesh->NumVerts(), c.drawn) << c.maxVerts;
  }
  auto* sharer = Make<Mesh>("sharer");
  sharer->SetVertsOwner(mesh);
  sharer->SetMaxVerts(4);
  EXPECT_EQ(sharer->NumVerts(), 4) << "the limit is the sharer's own, the vertices its owner's";
}

TEST_F(Meshes, BlursDrawFadingCopiesWhereTheSourceStoodAndPutEverythingBack) {
  auto* mesh = Make<Mesh>("mesh");
  mesh->SetMat(Make<Mat>("mat"));
  mesh->SetZMode(Mesh::ZMode::ZReadWrite, Mesh::ZFunc::LessEqual);
  DrawLog log;
  mesh->SetCallback(&log);
  auto* blur = Make<Blur>("blur");
  blur->SetMesh(mesh);
  blur->SetLength(2);
  blur->SetFalloff(0.5f);

  // Moves the source to `x`, draws the blur and returns a copy of the log, so the clear at the
  // next call leaves earlier results alone.
  const auto drawAt = [&](float x) {
    log.entries.clear();
    mesh->SetLocalPos({x, 0, 0});
    mesh->UpdateWorldXfm();
    blur->Draw();
    EXPECT_EQ(mesh->WorldXfm().pos.x, x) << "the source is put back";
    EXPECT_EQ(mesh->LocalXfm().pos.x, x);
    EXPECT_EQ(mesh->GetMat()->Alpha(), 1) << "and so is its alpha";
    EXPECT_EQ(mesh->GetZMode(), Mesh::ZMode::ZReadWrite);
    EXPECT_EQ(mesh->GetZFunc(), Mesh::ZFunc::LessEqual);
    return log.entries;
  };
  // A failed ASSERT_EQ leaves only this lambda, which has to return nothing for that; it also
  // keeps the loop from reading past the end of `drawn`.
  const auto expectDraws = [](const std::vector<DrawLog::Entry>& drawn,
                              std::initializer_list<std::pair<float, float>> expected, const char* when) {
    ASSERT_EQ(drawn.size(), expected.size()) << when;
    size_t index = 0;
    for (const auto& [x, alpha] : expected) {
      EXPECT_EQ(drawn[index].x, x) << when << " " << index;
      EXPECT_FLOAT_EQ(drawn[index].alpha, alpha) << when << " " << index;
      const Mesh::ZMode zMode = index == 0 ? Mesh::ZMode::ZReadWrite : Mesh::ZMode::ZReadOnly;
      EXPECT_EQ(drawn[index].zMode, zMode) << when << " " << index << ": copies test depth without writing it";
      ++index;
    }
  };

  expectDraws(drawAt(0), {{0, 1}}, "the first draw has no trail yet");
  expectDraws(drawAt(1), {{1, 1}, {0, 0.25f}}, "one sample");
  expectDraws(drawAt(2), {{2, 1}, {1, 0.25f}, {0, 0}}, "a full trail");
  // The trail now holds the places 2 and 1. The copy at 2 is not drawn but keeps its place in the
  // fading, so the copy at 1 is still the second of two and has alpha 0, not 0.25.
  expectDraws(drawAt(2), {{2, 1}, {1, 0}}, "a copy where the source stands is left out, the oldest gave way");
  expectDraws(drawAt(3), {{3, 1}, {2, 0.25f}, {2, 0}}, "a source that stood still was sampled twice");

  // At two draws a sample the trail grows every second draw, up to its length.
  blur->SetRate(2);
  blur->SetLength(3);
  size_t longest = 0;
  // The source stands somewhere new at each draw, from 10 to 21, so no copy is left out because
  // the source stood still. The one taken off the size is the source's own draw.
  for (int draw = 0; draw < 12; ++draw) longest = std::max(longest, drawAt(static_cast<float>(10 + draw)).size() - 1);
  EXPECT_EQ(longest, 3u);
  blur->SetLength(0);
  EXPECT_EQ(drawAt(30).size(), 1u) << "without a length only the source is drawn";
}

TEST_F(Meshes, MultiMeshesDrawTheirMeshAtEachPlaceAtFullDetail) {
  auto* mesh = Make<Mesh>("mesh");
  auto* coarse = Make<Mesh>("coarse");
  // The threshold of 5 differs from the 0 expected during the draws, so the checks can tell a
  // lowered threshold from the mesh's own, and see that it comes back.
  mesh->SetNext(coarse, 5);
  mesh->SetLocalPos({7, 0, 0});
  mesh->UpdateWorldXfm();
  DrawLog log;
  mesh->SetCallback(&log);
  auto* multi = Make<MultiMesh>("multi");
  EXPECT_TRUE(multi->DrawShowing()) << "without a mesh there is nothing to draw";
  multi->SetMesh(mesh);
  EXPECT_TRUE(multi->DrawShowing());
  EXPECT_TRUE(log.entries.empty()) << "an empty list draws nothing";

  for (const float x : {1.0f, 2.0f, 3.0f}) multi->Transforms().push_back({{}, {x, 0, 0}});
  multi->Draw();
  ASSERT_EQ(log.entries.size(), 3u);
  for (size_t index = 0; index < 3; ++index) {
    EXPECT_EQ(log.entries[index].x, static_cast<float>(index + 1)) << index;
    EXPECT_EQ(log.entries[index].minScreen, 0) << "no coarser mesh stands in";
  }
  EXPECT_EQ(mesh->MinScreen(), 5);
  EXPECT_EQ(mesh->Next(), coarse);
  EXPECT_EQ(mesh->WorldXfm().pos.x, 7);
  EXPECT_EQ(mesh->LocalXfm().pos.x, 7);
}

TEST_F(Meshes, ShareVerticesUntilTheirOwnerGoes) {
  auto* owner = Make<Mesh>("a");
  owner->MakeBox(1);
  auto* sharer = Make<Mesh>("b");
  sharer->SetVertsOwner(owner);
  const size_t sharedSize = RecordSize(*sharer);
  // Its name is as long as the sharer's, so a name in the record cannot make the sizes differ.
  auto* empty = Make<Mesh>("e");
  EXPECT_EQ(sharedSize, RecordSize(*empty)) << "a sharer writes no vertices of its own";

  const host::Bytes file = SaveAll();
  Manager::DeleteAll();
  ASSERT_TRUE(Load(file));
  // DeleteAll destroyed the meshes made above, so the old pointers are stale and the loaded ones
  // have to be looked up by name.
  sharer = Mesh::Find("b");
  EXPECT_EQ(sharer->VertsOwner(), Mesh::Find("a"));
  // The owner's vertices pass to the sharer as it goes: the sharer then owns all eight corners of
  // the box, the last of them (1, 1, 1).
  delete Mesh::Find("a");
  EXPECT_EQ(sharer->VertsOwner(), sharer);
  ASSERT_EQ(sharer->Verts().size(), 8u);
  EXPECT_TRUE(Near(sharer->Verts()[7].p, {1, 1, 1}));

  // An owner that the file names but does not hold leaves the mesh its own owner.
  auto* unsaved = Make<Mesh>("u");
  unsaved->MakeBox(1);
  // An internal mesh is not written by SaveAll and outlives DeleteAll. That is why the test
  // deletes it by hand, before the load, so that the name "u" leads to nothing.
  unsaved->SetInternal(true);
  Mesh::Find("b")->SetVertsOwner(unsaved);
  const host::Bytes lost = SaveAll();
  Manager::DeleteAll();
  delete unsaved;
  ASSERT_TRUE(Load(lost));
  EXPECT_EQ(Mesh::Find("b")->VertsOwner(), Mesh::Find("b"));
  EXPECT_TRUE(Mesh::Find("b")->Verts().empty());

  // A faces owner that goes leaves its users the faces but not the edges.
  auto* faces = Make<Mesh>("f");
  faces->MakeBox(1);
  auto* user = Make<Mesh>("g");
  user->SetFacesOwner(faces);
  // A box has six sides of two triangles each, so 12 faces, and 12 edges. The user sees both
  // through its faces owner until that is deleted.
  ASSERT_EQ(user->Edges().size(), 12u);
  delete faces;
  EXPECT_EQ(user->FacesOwner(), user);
  EXPECT_EQ(user->Faces().size(), 12u);
  EXPECT_TRUE(user->Edges().empty());
}

TEST_F(Meshes, CopiesShareWhatTheirFlagsSayAndOwnTheRest) {
  auto* source = Make<Mesh>("source");
  source->MakeBox(1);
  // The source is its own first transform owner but has another object as its second. A copy that
  // does not share transforms takes itself in place of the source, while the reference to `place`
  // is carried over whatever the flags say.
  source->SetTrans1Owner(source);
  View* place = Make("place");
  source->SetTrans2Owner(place);
  const struct {
    int flags;
    bool sharesVerts, sharesFaces, sharesTrans;
  } cases[] = {{0, false, false, false},
               {Mesh::kCopyShareVerts, true, false, false},
               {Mesh::kCopyShareFaces | Mesh::kCopyShareTrans, false, true, true}};
  for (const auto& c : cases) {
    // Each round makes its copy under the same name, so the one from the round before goes first.
    delete Mesh::Find("copy");
    auto* copy = Make<Mesh>("copy");
    copy->Copy(source, c.flags);
    EXPECT_EQ(copy->VertsOwner(), c.sharesVerts ? source : copy) << c.flags;
    EXPECT_EQ(copy->Verts().size(), 8u) << c.flags;
    EXPECT_EQ(copy->FacesOwner(), c.sharesFaces ? source : copy) << c.flags;
    EXPECT_EQ(copy->Edges().size(), 12u) << c.flags;
    Transformable* own = c.sharesTrans ? static_cast<Transformable*>(source) : copy;
    EXPECT_EQ(copy->TransOwner(), own) << c.flags;
    EXPECT_EQ(copy->Trans1Owner(), own) << c.flags;
    EXPECT_EQ(copy->Trans2Owner(), static_cast<Transformable*>(place)) << c.flags;
  }
  // A copy of a mesh that uses another's vertices uses them too.
  auto* sharer = Make<Mesh>("sharer");
  sharer->SetVertsOwner(source);
  auto* second = Make<Mesh>("second");
  second->Copy(sharer, 0);
  EXPECT_EQ(second->VertsOwner(), source);

  auto* anim = Make<MeshAnim>("anim");
  anim->PointKeys() = {{{{1, 2, 3}}, 0}};
  auto* shared = Make<MeshAnim>("shared");
  shared->Copy(anim, MeshAnim::kCopyShareKeys);
  auto* owned = Make<MeshAnim>("owned");
  owned->Copy(anim, 0);
  EXPECT_EQ(shared->KeysOwner(), anim);
  EXPECT_EQ(owned->KeysOwner(), owned);
  EXPECT_EQ(owned->PointKeys().size(), 1u);
  // The shared animation becomes its own keys owner and takes the keys over, as a mesh does with
  // vertices.
  delete anim;
  EXPECT_EQ(shared->KeysOwner(), shared);
  EXPECT_EQ(shared->PointKeys().size(), 1u) << "the keys outlive their owner";
}

TEST_F(Meshes, AnimationsMoveTheirVertices) {
  auto* mesh = Make<Mesh>("mesh");
  mesh->Verts().resize(2);
  auto* anim = Make<MeshAnim>("anim");
  anim->SetMesh(mesh);
  // Frame 2.5 lies a quarter of the way from 0 to 10, so the first vertex gets x = 0 + 0.25 * 10 =
  // 2.5. The second vertex has a value in the later key only, so there is nothing to blend and it
  // stays where it was.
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
  // The call returns whether the mesh itself is to be drawn; a coarser one is drawn within the
  // call. Measured against the view's width, a sphere of radius 1 spans about 1 / depth: 0.67
  // passes the fine mesh's 0.5, 0.33 passes only the coarse mesh's 0.2, and 0.1 passes neither. At
  // -10 it lies behind the camera.
  for (const auto& [depth, drawn, drawnCoarser] :
       {std::tuple{1.5f, true, ""}, {3.0f, false, "coarse "}, {10.0f, false, ""}, {-10.0f, false, ""}}) {
    fine->SetSphere({{0, depth, 0}, 1});
    coarse->SetSphere(fine->GetSphere());
    EXPECT_EQ(fine->CullAndLod(world), drawn) << depth;
    // The exchange empties the list as it reads it, so each depth is judged by its own draws.
    EXPECT_EQ(Names(std::exchange(mDrawn, {})), drawnCoarser) << depth;
  }

  // The near plane comes out as 1, not 0.5: it is raised to a thousandth of the far plane.
  cam->SetFrustum(0.5f, 1000, 1);
  EXPECT_EQ(cam->NearPlane(), 1.0f);
  // Projecting would divide by a depth of 0 here; the middle of the screen is the answer instead.
  const Vector2 eye = cam->WorldToScreen({});
  EXPECT_TRUE(eye.x == 0.5f && eye.y == 0.5f) << "the eye itself has no depth";

  // A chain that loops back is walked once.
  coarse->SetNext(fine, 0.2f);
  // Both meshes are too small at depth 10, so the walk gets as far as the link back to the fine
  // mesh and must end there rather than go round for ever.
  EXPECT_EQ(fine->Chain().size(), 2u);
  fine->SetSphere({{0, 10, 0}, 1});
  EXPECT_FALSE(fine->CullAndLod(world));
}

TEST_F(Meshes, AnswerSegmentsFaceByFace) {
  auto* box = Make<Mesh>("box");
  box->MakeBox(1);
  // The segment crosses the box's sides at y = -1 and y = 1. With x and z unequal it misses the
  // diagonals on which the two triangles of a side meet, so it hits one face for each side.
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
  // The hits lie at (5 - 1) / 10 = 0.4 and (5 + 1) / 10 = 0.6 of the segment. Their sum is 1 in
  // whichever order the faces report them.
  EXPECT_NEAR(hits[0].value + hits[1].value, 1.0f, 1e-5f);

  box->SetShowing(false);
  hits.clear();
  box->Collide(through, hits);
  EXPECT_TRUE(hits.empty());

  auto* empty = Make<Mesh>("empty");
  // With no vertices to measure, both corners of the box are at the origin.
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
  // Under a flat material a face takes its look from its first vertex, so faces in different
  // planes must not have the same one.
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
      // The folded faces still share two corners, but each starts from a different one. Turning a
      // face's corners round is enough for that, so four vertices do for both.
      EXPECT_NE(mesh->Faces()[0].v1, mesh->Faces()[1].v1);
    }
  }
}

TEST_F(Meshes, StringsBuildRibbonsThatFoldAtARightAngle) {
  DefaultCamera();
  auto* string = Make<String>("string");
  string->SetNumPoints(3);
  // A column is two vertices. Three points and two caps make five columns, so 10 vertices, and the
  // four gaps between them take two faces each, so 8. Across the texture, the caps lie at 0 and 1
  // and the points at 0.5.
  EXPECT_EQ(string->GetMesh()->Verts().size(), 10u);
  EXPECT_EQ(string->GetMesh()->Faces().size(), 8u);
  std::vector<float> us;
  for (const Mesh::Vert& vert : string->GetMesh()->Verts()) us.push_back(vert.t1.x);
  EXPECT_EQ(us, (std::vector<float>{0, 0, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 1, 1}));

  // The last point's column lies left or right of it, by whether the ribbon has folded over.
  const auto lastColumnSide = [&](float degrees, String* drawn) {
    const float turn = degrees * kPi / 180;
    drawn->SetPointPos(0, {0, 10, 0});
    drawn->SetPointPos(1, {1, 10, 0});
    drawn->SetPointPos(2, {1 + std::cos(turn), 10, std::sin(turn)});
    drawn->Draw();
    return drawn->GetMesh()->Verts()[6].p.x - (1 + std::cos(turn));
  };
  const float straightOn = lastColumnSide(89, string);
  const float rightAngle = lastColumnSide(90, string);
  // A negative product means opposite signs: the ribbon has changed sides between 89 and 90
  // degrees.
  EXPECT_LT(straightOn * rightAngle, 0) << straightOn << " " << rightAngle;

  // A fold angle set later is weighed by its sine, so 60 degrees folds turns above 30; a copy makes its mesh anew and
  // weighs the same angle by its cosine, folding only turns above 60.
  string->SetFoldAngle(kPi / 3);
  EXPECT_EQ(string->FoldAngle(), kPi / 3);
  // In cosines, the string folds where the turn's falls below sin 60 = 0.87, and the copy where it
  // falls below cos 60 = 0.5. So 25 degrees (0.91) stays, 45 (0.71) folds the string but not the
  // copy, and 75 (0.26) folds the copy.
  EXPECT_GT(lastColumnSide(25, string) * straightOn, 0);
  EXPECT_LT(lastColumnSide(45, string) * straightOn, 0);
  auto* copy = Make<String>("copy");
  copy->Copy(string, 0);
  EXPECT_GT(lastColumnSide(45, copy) * straightOn, 0);
  EXPECT_LT(lastColumnSide(75, copy) * straightOn, 0);
  // A negative number of points is taken as none.
  string->SetNumPoints(-4);
  EXPECT_EQ(string->NumPoints(), 0);
}

TEST_F(Meshes, StringsKeepTheirWidthMitreTheirCornersAndClipToTheNearPlane) {
  DefaultCamera();
  auto* string = Make<String>("string");
  // Without caps the column of point n starts at vertex 2n, which `column` relies on.
  string->SetHasCaps(false);
  string->SetNumPoints(3);
  // The middle of a point's column is where the point lies in view space, its first vertex `-offset` from there.
  const auto column = [&](int point) {
    const std::vector<Mesh::Vert>& verts = string->GetMesh()->Verts();
    return std::pair(verts[2 * point].p, verts[2 * point + 1].p);
  };
  // The third case turns by 60 degrees. The corner's column lies along the half angle, 30 degrees
  // off the upright, and is longer by 1 / cos 30, which puts its ends tan 30 = 0.58 to either side
  // and keeps the ribbon 1 wide on each side of both segments.
  const float cos60 = std::cos(kPi / 3), sin60 = std::sin(kPi / 3), tan30 = std::tan(kPi / 6);
  const struct {
    Vector3 points[3];
    int point;
    Vector3 first, second;
  } cases[] = {
      {{{0, 10, 0}, {1, 10, 0}, {2, 10, 0}}, 1, {1, 10, -1}, {1, 10, 1}},
      {{{0, 10, 0}, {1, 10, 0}, {2, 10, 0}}, 2, {2, 10, -1}, {2, 10, 1}},
      {{{0, 10, 0}, {1, 10, 0}, {1 + cos60, 10, sin60}}, 1, {1 + tan30, 10, -1}, {1 - tan30, 10, 1}},
  };
  for (const auto& c : cases) {
    for (int index = 0; index < 3; ++index) string->SetPointPos(index, c.points[index]);
    string->Draw();
    const auto [first, second] = column(c.point);
    EXPECT_TRUE(Near(first, c.first)) << c.point << ": " << first.x << " " << first.z;
    EXPECT_TRUE(Near(second, c.second)) << c.point << ": " << second.x << " " << second.z;
  }

  // Behind the camera, the middle point moves to just before the near plane, towards the next point.
  string->SetPointPos(1, {0.5f, -5, 0});
  string->Draw();
  const auto [first, second] = column(1);
  // The last case's points are still set, so the next point has y = 10. From -5 to 10 is 15, and y
  // = 1.01 is reached after 6.01 of it: t is about 0.4.
  const float t = (1.01f + 5) / 15;
  // The two vertices lie equally far on either side of the point, so their average is the point
  // itself, whatever the width and the mitre.
  EXPECT_TRUE(Near((first + second) * 0.5f, {(1 + cos60) * t + 0.5f * (1 - t), 1.01f, sin60 * t}));
}

TEST_F(Meshes, StringsInLinePairsGiveAnOddLastPointNoVertices) {
  DefaultCamera();
  auto* string = Make<String>("pairs");
  string->SetLinePairs(true);
  string->SetNumPoints(5);
  // Two lines of two points and two caps each make eight columns, so 16 vertices. Each line has
  // three gaps of two faces, 12 in all, and the fifth point adds nothing.
  EXPECT_EQ(string->GetMesh()->Verts().size(), 16u);
  const std::vector<Mesh::Face>& faces = string->GetMesh()->Faces();
  ASSERT_EQ(faces.size(), 12u);
  // The second line's six faces must stay within its own eight vertices, or they would join the
  // two lines.
  for (size_t face = 6; face < faces.size(); ++face) {
    for (const int corner : faces[face].Corners()) EXPECT_TRUE(corner >= 8 && corner < 16) << face;
  }
  EXPECT_EQ(string->PointVerts(4).count, 0);
  string->SetPointColor(4, {1, 0, 0, 1});
  for (int index = 0; index < 5; ++index) string->SetPointPos(index, {static_cast<float>(index), 10, 0});
  // This point ends the first line, so it has no next point of its own line to be clipped towards.
  // The vertices still have to come out finite.
  string->SetPointPos(1, {1, -5, 0});
  string->Draw();
  for (const Mesh::Vert& vert : string->GetMesh()->Verts()) {
    EXPECT_TRUE(std::isfinite(vert.p.x) && std::isfinite(vert.p.z));
  }
}

TEST_F(Meshes, StringsLayOutAColumnForEveryPointAndACapAtEveryEnd) {
  // The gap between columns k and k + 1 takes the faces (2k, 2k+2, 2k+1) and (2k+1, 2k+2, 2k+3). A
  // lone point without caps has one column and so no face, and in line pairs no faces join
  // vertices 2 and 3 to 4 and 5.
  const struct {
    bool linePairs, caps;
    int points;
    size_t verts;
    std::vector<Mesh::Face> faces;
  } cases[] = {
      {false, false, 1, 2, {}},
      {false, true, 1, 6, {{0, 2, 1}, {1, 2, 3}, {2, 4, 3}, {3, 4, 5}}},
      {false, false, 3, 6, {{0, 2, 1}, {1, 2, 3}, {2, 4, 3}, {3, 4, 5}}},
      {true, false, 4, 8, {{0, 2, 1}, {1, 2, 3}, {4, 6, 5}, {5, 6, 7}}},
      // An unpaired last point keeps its column; the faces then pair the points from point 1 on.
      {true, false, 3, 6, {{0, 0, 0}, {2, 4, 3}, {3, 4, 5}}},
  };
  for (const auto& c : cases) {
    const String* string = StringOf(c.linePairs, c.caps, c.points);
    EXPECT_EQ(string->GetMesh()->Verts().size(), c.verts) << c.linePairs << c.caps << c.points;
    EXPECT_EQ(string->GetMesh()->Faces(), c.faces) << c.linePairs << c.caps << c.points;
    const std::vector<Mesh::Vert>& verts = string->GetMesh()->Verts();
    if (!c.caps) {
      EXPECT_EQ(verts.back().t1, (Vector2{0.5f, 0})) << "the last point's own column";
    }
  }
}

TEST_F(Meshes, AStringKeepsEveryPointAndDrawsAsManyAsItsLayoutCanIndex) {
  // The drawn counts come from room for 65536 vertices. A strip with caps needs 2 * (n + 2), which
  // gives 32766 points, and without caps 2 * n, which gives 32768. Line pairs with caps need eight
  // vertices for every two points, which gives 16384.
  const struct {
    bool linePairs, caps;
    int asked, drawn;
  } cases[] = {
      {false, true, 20000, 20000}, {false, true, 40000, 32766}, {false, false, 40000, 32768},
      {true, false, 40000, 32768}, {true, true, 20000, 16384},
  };
  for (const auto& c : cases) {
    String* string = StringOf(c.linePairs, c.caps, c.asked);
    EXPECT_EQ(string->NumPoints(), c.asked) << c.linePairs << c.caps << c.asked;
    EXPECT_EQ(string->DrawnPoints(), c.drawn) << c.linePairs << c.caps << c.asked;
    EXPECT_LE(string->GetMesh()->Verts().size(), Mesh::kMaxVerts) << c.linePairs << c.caps << c.asked;
    // A point past the drawn ones still takes its colour, and the mesh is left as it is.
    string->SetPointColor(c.asked - 1, {1, 0, 0, 1});
    EXPECT_EQ(string->PointColorAt(c.asked - 1), (Vector4{1, 0, 0, 1}));
  }
}

TEST_F(Meshes, OptimizeMergesByPlaceTextureAndColourAndDropsWhatRepeats) {
  const auto mesh = [](const char* name, std::vector<Mesh::Vert> verts) {
    Mesh* made = Make<Mesh>(name);
    made->Verts() = std::move(verts);
    return made;
  };
  const Vector4 red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};

  // A textured material keeps vertices apart that differ in texture coordinates.
  auto* textured = Make<Mat>("textured");
  textured->AddStage();
  // Vertices 0 and 3 are in the same place but differ in t1, so all four stay.
  Mesh* seam = mesh("seam", {{.p = {0, 0, 0}}, {.p = {1, 0, 0}}, {.p = {0, 1, 0}}, {.p = {0, 0, 0}, .t1 = {1, 0}}});
  seam->AddFace(0, 1, 2);
  seam->AddFace(3, 1, 2);
  seam->SetMat(textured);
  seam->Optimize(false);
  EXPECT_EQ(seam->Verts().size(), 4u);

  // A vertex used by edges alone joins a face's vertex of another colour; a face made degenerate by merging, and
  // one repeated the other way round, go.
  Mesh* messy = mesh(
      "messy", {{.p = {0, 0, 0}}, {.p = {1, 0, 0}}, {.p = {0, 1, 0}}, {.p = {1, 0, 0}, .c = red}, {.p = {1, 0, 0}}});
  // Vertex 4 merges into 1, which turns (0, 4, 1) into (0, 1, 1), a face without area. (2, 1, 0)
  // has the corners of the first face in reverse.
  messy->AddFace(0, 1, 2);
  messy->AddFace(0, 4, 1);
  messy->AddFace(2, 1, 0);
  // Only this edge uses the red vertex 3, so its colour does not matter: it merges into 1 and the
  // edge becomes (1, 0).
  messy->Edges().push_back({3, 0});
  messy->Optimize(false);
  EXPECT_EQ(messy->Verts().size(), 3u);
  EXPECT_EQ(messy->Faces(), (std::vector<Mesh::Face>{{0, 1, 2}}));
  EXPECT_EQ(messy->Edges(), (std::vector<Mesh::Edge>{{1, 0}}));

  // Under a flat material a face takes the average of its corners, or its first corner's colour.
  auto* flat = Make<Mat>("flat");
  flat->SetFlat(true);
  for (const bool average : {true, false}) {
    Mesh* face = mesh(average ? "averaged" : "first",
                      {{.p = {0, 0, 0}, .c = red}, {.p = {1, 0, 0}, .c = green}, {.p = {0, 1, 0}, .c = blue}});
    face->AddFace(0, 1, 2);
    face->SetMat(flat);
    face->Optimize(average);
    // Looked up through the face, because optimizing may reorder vertices and turn a face's
    // corners round.
    const Vector4& first = face->Verts()[face->Faces()[0].v1].c;
    if (average) {
      EXPECT_EQ(std::tuple(first.x, first.y, first.z), std::tuple(0.33333334f, 0.33333334f, 0.33333334f));
    } else {
      EXPECT_EQ(std::tuple(first.x, first.y, first.z), std::tuple(1.0f, 0.0f, 0.0f));
    }
  }
}

TEST_F(Meshes, OptimizeKeepsAnimationsInStepAndDropsTheirStillKeys) {
  Mesh* mesh = TwoTriangles("animated", {1, 1, 0});
  auto* anim = Make<MeshAnim>("anim");
  anim->SetMesh(mesh);
  std::vector<Vector3> points;
  std::vector<Vector4> colors;
  for (const Mesh::Vert& vert : mesh->Verts()) {
    points.push_back(vert.p);
    // The colour comes from the position, so vertices that repeat each other also have equal
    // colours in the key, and welding them loses nothing.
    colors.push_back({vert.p.x, vert.p.y, 0, 1});
  }
  anim->PointKeys() = {{points, 0}, {points, 10}};
  // The second key has six zero colours, so the colours do change between the keys, which keeps
  // both. The point keys are the same at 0 and 10 and match the mesh, so they go.
  anim->ColorKeys() = {{colors, 0}, {std::vector<Vector4>(6), 10}};
  mesh->Optimize(false);
  EXPECT_EQ(mesh->Verts().size(), 4u);
  EXPECT_TRUE(anim->PointKeys().empty()) << "keys that never move the vertices";
  ASSERT_EQ(anim->ColorKeys().size(), 2u);
  // Each key shrinks with the mesh, from six values to four, so that value n still belongs to
  // vertex n.
  for (const auto& key : anim->ColorKeys()) EXPECT_EQ(key.value.size(), 4u);
  EXPECT_EQ(anim->ColorKeys()[0].value[3].x, 1) << "the last vertex kept is (1, 1, 0)";
}

TEST_F(Meshes, BoxesAndNormalsFollowTheirLayout) {
  auto* box = Make<Mesh>("box");
  box->MakeBox(1);
  ASSERT_EQ(box->Verts().size(), 8u);
  EXPECT_TRUE(Near(box->Verts()[0].p, {-1, 1, -1}));
  EXPECT_TRUE(Near(box->Verts()[6].p, {1, -1, 1}));
  ASSERT_EQ(box->Faces().size(), 12u);
  EXPECT_EQ(box->Faces().front(), (Mesh::Face{0, 3, 1}));
  EXPECT_EQ(box->Faces().back(), (Mesh::Face{0, 7, 3}));
  ASSERT_EQ(box->Edges().size(), 12u);
  EXPECT_EQ(box->Edges().back(), (Mesh::Edge{3, 7}));

  Mesh* plain = TwoTriangles("plain", {1, 1, 0});
  plain->ComputeNormals(false);
  // Held by value, since the second ComputeNormals writes over the vertex's normal.
  const Vector3 up = plain->Verts()[0].n;
  EXPECT_TRUE(Near(up, {0, 0, 1}));
  // Negating one axis gives the transform a determinant of -1, which makes it a mirror and not a
  // turn.
  plain->SetLocalXfm({{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {}});
  plain->UpdateWorldXfm();
  plain->ComputeNormals(false);
  EXPECT_TRUE(Near(plain->Verts()[0].n, up * -1)) << "a mirrored mesh turns its normals round";
}

TEST_F(Meshes, CamerasProjectToTheirViewportAndFollowTheirTarget) {
  Cam* cam = DefaultCamera();
  // At depth 1 the default view reaches 1 to the right and 0.75 up. Screen coordinates run from 0
  // to 1, with y = 0 at the top.
  EXPECT_NEAR(cam->WorldToScreen({1, 1, 0}).x, 1, 1e-3f) << "the right edge";
  EXPECT_NEAR(cam->WorldToScreen({0, 1, 0.75f}).y, 0, 1e-3f) << "the top edge";
  // The near plane is held to at least a thousandth of the far one: 2 is above 1000 / 1000 and
  // stays, while 0.05 is below 100 / 1000 and becomes 0.1.
  for (const auto& [nearPlane, farPlane, stored] : {std::tuple{2.0f, 1000.0f, 2.0f}, {0.05f, 100.0f, 0.1f}}) {
    cam->SetFrustum(nearPlane, farPlane, 1);
    EXPECT_FLOAT_EQ(cam->NearPlane(), stored);
  }

  auto* target = Make<Tex>("target");
  target->SetImage(512, 256, 32, "", 0, 0);
  target->Reload();
  cam->SetTargetTex(target);
  // The ratio is the target's height over its width, 256 / 512. Deleting the texture clears the
  // camera's pointer to it but leaves the ratio.
  EXPECT_EQ(cam->YRatio(), 0.5f);
  delete target;
  EXPECT_EQ(cam->TargetTex(), nullptr);
  EXPECT_EQ(cam->YRatio(), 0.5f);

  // The screen rectangle's edge is outside it; a hidden camera is never hit.
  cam->SetScreenRect({0.25f, 0.25f, 0.5f, 0.5f});
  HitList hits;
  // The rectangle is a corner and a size, so it runs from 0.25 to 0.75. The first point has x =
  // 0.25, right on the edge, and only the second is hit.
  for (const Vector2& point : {Vector2{0.25f, 0.5f}, Vector2{0.5f, 0.5f}}) cam->CollideScreen(point, hits);
  EXPECT_EQ(hits.size(), 1u);
  cam->SetShowing(false);
  cam->CollideScreen({0.5f, 0.5f}, hits);
  EXPECT_EQ(hits.size(), 1u);

  // The camera deleted here is the current one, and it must not stay behind as a stale pointer.
  delete cam;
  EXPECT_EQ(Cam::Current(), nullptr);
}

}  // namespace
}  // namespace test
