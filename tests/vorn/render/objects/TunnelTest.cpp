/*
 * Moves a tunnel of rings along a path and checks what it builds, draws, saves and refuses. The
 * rings sit in a window of numRings slots that travels with the frame, and ring numbers wrap round
 * into it: with three slots, ring 10 sits in slot 1. SetFrame builds a little at a time, so it is
 * called several times, even for the same frame, before meshes are drawn or compared. The fixture
 * saves and reloads its scene, so the tests begin with a loaded tunnel.
 */
#include "tests/support/Damage.h"
#include "tests/vorn/render/core/Scenery.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/tunnel/PanelGroup.h"

namespace test {
namespace {

using namespace Rnd;

/// Four sides and three rings, loaded from a file, along a straight path on which a tick is a unit.
class Tunnels : public SceneryTest {
 protected:
  // DeleteAll ends the life of what is made here, so the tunnel is found again by name in the
  // reloaded scene.
  Tunnels() {
    auto* made = Make<Tunnel>("t");
    made->SetShape({.numSides = 4, .numRings = 3, .numLods = 2, .radius = 10});
    made->SetPath(MakePath("path", {0, 1e5f, 0}, 1e5f));
    made->SetLodDistances({1000, 3000, 5000});
    made->SetNumPanelGroups(1);
    made->GetPanelGroup(0)->SetTrans(Make("eye"));
    made->GridCell(1, 2)->SetMatChain(Make<Mat>("mat"));
    made->AddEvent(Make("gem"), 7, 1, 100);
    mFile = SaveAll();
    Manager::DeleteAll();
    Load(mFile);
    mTunnel = Tunnel::Find("t");
  }

  // Nine calls build the three rings of the fixture, three calls for each.
  void Step(int calls, float frame) {
    while (calls-- > 0) mTunnel->SetFrame(frame);
  }

  // Watches the objects whose names contain `part` and answers which of them the tunnel drew, in
  // drawing order. Taking the log out empties it for the next call.
  std::string Drawn(const char* part) {
    for (const auto& [name, object] : Manager::Objects()) {
      if (name.Find(part) >= 0) Watch(object);
    }
    mTunnel->Draw();
    return Names(std::exchange(mDrawn, {}));
  }

  host::Bytes mFile;
  Tunnel* mTunnel;
};

TEST_F(Tunnels, BuildARingInThreeFramesAndDrawFarToNear) {
  Step(2, 0);
  EXPECT_EQ(Drawn("_lat"), "");
  Step(7, 0);
  EXPECT_EQ(Drawn("_lat"), "[t_lat002.1] [t_lat001.1] [t_lat000.0] ");

  const auto& panel = mTunnel->GridCell(0, 1)->Verts();
  const auto& lattice = mTunnel->LatticeMesh(1)->Verts();
  ASSERT_EQ(lattice.size(), 4u * 26);
  // Ring 1 runs from 1920 to 3840, with its middle at 2880. The corners of a side lie at 10 * cos
  // 45 = 7.071 and the panel reaches 0.8 of that, 5.657. Lengthwise it stops 19.2 short of the
  // end, a hundredth of the ring.
  EXPECT_TRUE(Near(panel[1].p, {-5.657f, 2880, -7.071f}));
  EXPECT_TRUE(Near(panel[3].p, {5.657f, 3840 - 19.2f, -7.071f}));
  const Vector3 endQuads[] = {lattice[15].p, panel[0].p,    lattice[26].p, panel[3].p,
                              panel[2].p,    lattice[17].p, panel[5].p,    lattice[28].p};
  // Side 0 has six rows of three vertices, 0 to 17, then the eight of its two end quads, 18 to 25.
  // Vertex 26 already belongs to side 1.
  for (int index = 0; index < 8; ++index) EXPECT_EQ(lattice[18 + index].p, endQuads[index]) << index;
  EXPECT_TRUE(Near(mTunnel->RingXfm(-3, 50, 0.5f).pos, {7.071f, 50, 0}));
}

TEST_F(Tunnels, LeaveTheirHiddenRingsUndrawnAndDrawRingsBeyondTheWindowForFewerThanNone) {
  Step(9, 0);
  // A count hides that many of the farthest rings. Below zero, rings past the window are drawn
  // with the meshes of the slots they wrap to: with -1, ring 3 falls in slot 0 and so comes as
  // lat000 ahead of the rest.
  const std::pair<int, const char*> cases[] = {
      {0, "[t_lat002.1] [t_lat001.1] [t_lat000.0] "},
      {1, "[t_lat001.1] [t_lat000.0] "},
      {3, ""},
      {4, ""},
      {INT32_MAX, ""},
      {-1, "[t_lat000.1] [t_lat002.1] [t_lat001.1] [t_lat000.0] "},
      {-3, "[t_lat002.1] [t_lat001.1] [t_lat000.1] [t_lat002.1] [t_lat001.1] [t_lat000.0] "},
      // A damaged count walks no further than one more window.
      {INT32_MIN, "[t_lat002.1] [t_lat001.1] [t_lat000.1] [t_lat002.1] [t_lat001.1] [t_lat000.0] "},
  };
  for (const auto& [hidden, drawn] : cases) {
    mTunnel->SetHiddenRings(hidden);
    EXPECT_EQ(Drawn("_lat"), drawn) << hidden;
  }
}

TEST_F(Tunnels, OverlayThreeRingsAtMost) {
  Tunnel::PanelGroup* group = mTunnel->GetPanelGroup(0);
  group->SetRange(10, 5, 1);
  EXPECT_EQ(group->Count(), 3);
  // The window now holds rings 10, 11 and 12 in slots 1, 2 and 0, so drawing far to near gives
  // overlays 0, 2 and 1.
  Step(9, Tunnel::RingStart(10) + 600);
  EXPECT_EQ(Drawn("_seek"), "[[t_seek0.0].1] [[t_seek0.2].1] [[t_seek0.1].0] ");
  const auto& first = Mesh::Find("[[t_seek0.1].0]")->Verts();
  EXPECT_EQ(first[1].p, mTunnel->GridCell(1, 10)->Verts()[1].p);
  EXPECT_EQ(first[2].t1, (Vector2{0, 0}));
  EXPECT_EQ(first[3].t1, (Vector2{1, 0.5f}));
}

TEST_F(Tunnels, OverlayOneRingFromStartToEndAndColourItOnceItIsDrawn) {
  Tunnel::PanelGroup* group = mTunnel->GetPanelGroup(0);
  group->SetRange(10, 1, 2);
  Step(9, Tunnel::RingStart(10) + 600);
  EXPECT_EQ(Drawn("_seek"), "[[t_seek0.1].0] ");
  const std::vector<Mesh::Vert>& verts = Mesh::Find("[[t_seek0.1].0]")->Verts();
  const Vector2 coords[] = {{0, 1}, {0, 0.5f}, {0, 0}, {1, 1}, {1, 0.5f}, {1, 0}};
  for (int index = 0; index < 6; ++index) EXPECT_EQ(verts[index].t1, coords[index]) << index;

  group->SetColor({1, 0, 0, 1});
  EXPECT_EQ(verts[4].c, (Vector4{1, 0, 0, 1})) << "a drawn overlay takes a colour at once";
  // Setting even the same range makes the overlay stale, so the next colour waits until it is
  // drawn.
  group->SetRange(10, 1, 2);
  group->SetColor({0, 1, 0, 1});
  EXPECT_EQ(verts[4].c, (Vector4{1, 0, 0, 1})) << "a stale one when it is drawn";
  Drawn("_seek");
  EXPECT_EQ(verts[4].c, (Vector4{0, 1, 0, 1}));
}

TEST_F(Tunnels, TurnTheEyeTheShorterWayRound) {
  Tunnel::PanelGroup* group = mTunnel->GetPanelGroup(0);
  group->SetSide(3);
  Step(1, 240);
  // From side 0 to side 3 of four is one step back rather than three on, and 240 is halfway to -1.
  // Once the turn is done, the answer is 3 and not -1.
  EXPECT_EQ(group->CurrentSide(), -0.5f);
  Step(1, 1000);
  EXPECT_EQ(group->CurrentSide(), 3);
  const Transform& eye = View::Find("eye")->LocalXfm();
  EXPECT_TRUE(Near(eye.pos, {0, 500, 0}));
  EXPECT_TRUE(Near(eye.rot.row1, Normalize({-10, 500, 0})));
}

TEST_F(Tunnels, KeepTheirLookAndEventsAndRefuseImpossibleShapes) {
  EXPECT_EQ(SaveAll(), mFile);
  mTunnel->SetShape({.numSides = 0});
  mTunnel->SetShape({.numSides = 8, .numLods = 13});
  mTunnel->SetShape({.numSides = 8, .numRings = 1 << 20, .numLods = 6});
  EXPECT_EQ(mTunnel->NumSides(), 4);
  // A long tunnel of many levels is built, all its lattices together far beyond one mesh.
  mTunnel->SetShape({.numSides = 8, .numRings = 160, .numLods = 6});
  EXPECT_EQ(mTunnel->NumRings(), 160);
  mTunnel->SetShape({.numSides = 4, .numRings = 3, .numLods = 2, .radius = 10});
  EXPECT_EQ(mTunnel->GridCell(1, 2)->GetMat(), Mat::Find("mat"));
  Step(1, 0);
  // A new shape keeps each group's material, and the colour of its first vertex on all of them.
  mTunnel->SetLatticeSideColor(-1, 0, {1, 0, 0, 1});
  mTunnel->SetShape({.numSides = 4, .numRings = 3, .numLods = 1});
  Step(2, 0);
  EXPECT_TRUE(mTunnel->IsRingBuilt(0));
  EXPECT_EQ(mTunnel->GridCell(1, 2)->GetMat(), Mat::Find("mat"));
  EXPECT_EQ(mTunnel->GridCell(1, 1)->GetMat(), nullptr);
  EXPECT_EQ(mTunnel->LatticeSideColor(2, 0), (Vector4{1, 0, 0, 1}));
  EXPECT_EQ(mTunnel->LatticeSideColor(2, 1), (Vector4{1, 1, 1, 1}));

  // A null `from` stands for the events without a drawable.
  mTunnel->AddEvent(nullptr, 8, 0, 50);
  mTunnel->AddEvent(nullptr, 9, 0, 60);
  mTunnel->Replace(nullptr, Make("spark"));
  EXPECT_EQ(mTunnel->FindEvent(8), View::Find("spark"));
  EXPECT_EQ(mTunnel->FindEvent(9), View::Find("spark"));
  mTunnel->AddEvent(nullptr, 10, 0, 70);
  // Replacing null by null drops the events without a drawable, so event 10 is already gone.
  mTunnel->Replace(nullptr, nullptr);
  EXPECT_FALSE(mTunnel->RemoveEvent(10));
  // The end of the range is left out: the events at 50 and 60 go, and the gem's at 100 stays.
  EXPECT_EQ(mTunnel->RemoveEvents(0, 100), 2);

  auto* copy = Make<Tunnel>("copy");
  copy->Copy(mTunnel, 0);
  delete mTunnel;
  EXPECT_TRUE(copy->MoveEvent(7, 300));
  EXPECT_EQ(copy->RemoveEvents(0, 300), 0);
  delete copy->FindEvent(7);
  EXPECT_TRUE(copy->Events().empty());
}

TEST_F(Tunnels, LayTheirCrossSectionAndLevels) {
  EXPECT_EQ(mTunnel->GridCell(0, 0)->Verts().size(), 6u) << "two rows of three columns";
  EXPECT_EQ(mTunnel->LatticeMesh(0)->Verts().size(), 4u * 26);
  const Mesh& panel = *mTunnel->GridCell(0, 0);
  EXPECT_EQ(panel.Faces().size(), 4u);
  ASSERT_TRUE(panel.Next());
  EXPECT_EQ(panel.Next()->Faces().size(), 2u);

  mTunnel->SetShape({.numSides = 3, .numRings = 1, .numLods = 1, .radius = 1});
  // With three sides and a radius of 1, the corners of the bottom side lie at sin 60 = 0.866 to
  // the left and right and cos 60 = 0.5 below the middle.
  EXPECT_TRUE(Near(mTunnel->SidePoint(0, 0), {-0.8660254f, 0, -0.5f}));
  EXPECT_TRUE(Near(mTunnel->SidePoint(1, 0), {0.8660254f, 0, -0.5f}));
  EXPECT_TRUE(Near(mTunnel->SidePoint(-1, 0.5f), mTunnel->SidePoint(2, 0.5f)));
}

TEST_F(Tunnels, WithoutRingsHoldNothingToHitOrOverlay) {
  // Without rings there is no slot to wrap a number into, so lookups answer null, and the calls
  // below have to cope with any ring number.
  mTunnel->SetShape({.numSides = 4, .numRings = 0, .numLods = 2, .radius = 10});
  EXPECT_EQ(mTunnel->GridCell(0, 0), nullptr);
  EXPECT_EQ(mTunnel->LatticeMesh(-3), nullptr);
  mTunnel->SetNumPanelGroups(2);
  mTunnel->GetPanelGroup(1)->SetRange(-5, 3, -1);
  EXPECT_EQ(mTunnel->GetPanelGroup(-1), nullptr);
  mTunnel->SetLatticeSideColor(-1, -7, {1, 0, 0, 1});
  Step(3, 5);
  mTunnel->Draw();
  HitList hits;
  mTunnel->Collide({{0, 5, -20}, {0, 5, 20}}, hits);
  EXPECT_TRUE(hits.empty());
}

TEST_F(Tunnels, BuildThePlainLatticeBesideTheirOwn) {
  // Three sides of S = 3 vertices: four rows and two end quads each.
  auto* plain = Make<Tunnel>("p");
  plain->SetShape({.numSides = 3, .numRings = 2, .numLods = 2, .radius = 1});
  const std::vector<LodGroup> groups = plain->BuildPlainLattice("old_lat");
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[1].First().Name().View(), "[old_lat001.0]");
  EXPECT_EQ(plain->LatticeMesh(1)->Name().View(), "[p_lat001.0]") << "the tunnel's own lattice stays";
  const std::vector<Mesh::Vert>& verts = groups[0].First().Verts();
  ASSERT_EQ(verts.size(), 3u * (4 * 3 + 8));
  EXPECT_TRUE(std::ranges::all_of(verts, [](const Mesh::Vert& vert) { return vert.c == Vector4{1, 1, 1, 1}; }));
  const struct {
    int vert;
    Vector2 t;
  } coords[] = {{0, {0, 0}},  {5, {1.0f / 3, 1}}, {20 + 9, {1, 0}}, {12, {0.666f, 0}},
                {15, {1, 1}}, {16, {0.333f, 0}},  {19, {0.666f, 1}}};
  // The rows use exact thirds but the end quads 0.333 and 0.666, and the tolerance of 1e-6 tells
  // them apart. Vertex 20 + 9 starts the fourth row of side 1, as a side has 20 vertices.
  for (const auto& [vert, t] : coords) {
    EXPECT_NEAR(verts[vert].t1.x, t.x, 1e-6f) << vert;
    EXPECT_NEAR(verts[vert].t1.y, t.y, 1e-6f) << vert;
  }
  // That is 12 triangles in the strips and 4 in the end quads of a side, 48 for the ring.
  EXPECT_EQ(groups[0][0].Faces().size(), 3u * (3 * 2 * 2 + 4)) << "three strips of two quads, and the end quads";
  EXPECT_EQ(groups[0][1].Faces().size(), 3u * (3 * 2 + 4));
  EXPECT_EQ(groups[1][1].Faces().size(), groups[0][1].Faces().size()) << "the faces are shared";
  EXPECT_EQ(groups[0][0].Faces()[1], (Mesh::Face{3, 1, 4}));
}

TEST_F(Tunnels, KeepTheFirstRingOfTheirRecord) {
  Rnd::MemStream fresh;
  Make<Tunnel>("fresh")->Save(fresh);
  const struct { int32_t stored, kept; } cases[] = {{-5, -5}, {7, 7}, {0x7FFFFFFF, 99999999}};
  for (const auto& [stored, kept] : cases) {
    // A tunnel without rings, groups or events ends with its first ring, its hidden rings and two counts of looks.
    host::Bytes record(fresh.Bytes().begin(), fresh.Bytes().end());
    // The record closes with four words of four bytes, so the first ring starts 16 bytes before
    // its end.
    std::memcpy(record.data() + record.size() - 16, &stored, sizeof stored);
    Rnd::BufStream in(record);
    mTunnel->Load(in);
    Rnd::MemStream out;
    mTunnel->Save(out);
    int32_t saved = 0;
    std::memcpy(&saved, out.Bytes().data() + out.Bytes().size() - 16, sizeof saved);
    EXPECT_EQ(saved, kept) << stored;
    mTunnel->Draw();
  }
}

TEST_F(Tunnels, SurviveDamagedFiles) {
  // The test expects no particular result, only that loading, building and drawing come to an end.
  // DeleteAll also destroys mTunnel, so the tunnel is looked up for each copy, and a copy that
  // yields none skips the frames.
  FeedDamagedCopies(mFile, [](host::ByteView copy) {
    Manager::DeleteAll();
    Load(copy);
    Tunnel* tunnel = Tunnel::Find("t");
    for (int frame = 0; tunnel && frame < 4; ++frame) {
      tunnel->SetFrame(1e9f);
      tunnel->Draw();
    }
  });
}

}  // namespace
}  // namespace test
