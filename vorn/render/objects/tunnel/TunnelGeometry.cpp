// How a tunnel's shape becomes meshes. Their vertices get their places later, ring by ring.

#include <algorithm>
#include <cmath>

#include "vorn/core/Console.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/tunnel/Grid.h"
#include "vorn/render/objects/tunnel/PanelGroup.h"

namespace Rnd {
namespace {

/// One more level would overrun a mesh's indices with a single side.
constexpr int kMaxLods = 14;
/// For all lattices together: far beyond any tunnel, and still within what memory gives.
constexpr int64_t kMaxLatticeVerts = 1 << 24;

/// The first rows of a corner's three strips.
constexpr int kLeadingStrip = 0;
// Each strip has two rows of its own, 0-1, 2-3 and 4-5, so colours can change sharply at the edge
// where two strips meet.
constexpr int kCrestStrip = 2;
constexpr int kTrailingStrip = 4;

/// `layVerts` runs on every group's vertices; `layFaces` on each level of the first group, whose faces all share.
std::vector<LodGroup> MakeGroups(const ZuStr& prefix, int count, int levels, auto layVerts, auto layFaces) {
  std::vector<LodGroup> groups;
  for (int index = 0; index < count; ++index) {
    LoadCallback();
    LodGroup& group = groups.emplace_back(FormatZuStr("%s%03d", prefix.c_str(), index), levels);
    layVerts(group.First());
    // The first group has to be complete before the others can share its faces. With 6 sides and
    // 16 rings, 95 of the 96 panel groups do so.
    if (index > 0) {
      LoadCallback();
      group.ShareFaces(groups.front());
      continue;
    }
    for (int level = 0; level < levels; ++level) {
      LoadCallback();
      layFaces(group[level], level);
      // Announced for the panels too, so that a tunnel of a single ring still gets the drawing batches of its faces.
      group[level].FacesChanged();
    }
  }
  return groups;
}

std::vector<LodGroup::Look> LooksOf(const std::vector<LodGroup>& groups) {
  std::vector<LodGroup::Look> looks;
  for (const LodGroup& group : groups) looks.push_back(group.GetLook());
  return looks;
}

void RestoreLooks(std::vector<LodGroup>& groups, const std::vector<LodGroup::Look>& looks) {
  for (size_t index = 0; index < std::min(groups.size(), looks.size()); ++index) groups[index].SetLook(looks[index]);
}

void Paint(Mesh& mesh, int first, int count, const Vector4& color) {
  for (Mesh::Vert& vert : std::span(mesh.Verts()).subspan(first, count)) vert.c = color;
}

}  // namespace

// The levels are checked before LayoutOf shifts by their number less one. The default shape has 3
// columns, so a side takes 6 * 3 + 8 = 26 vertices and a lattice 78. A tunnel without rings is
// accepted.
bool Tunnel::AcceptShape(const Shape& shape) const {
  if (shape.numSides >= 1 && shape.numRings >= 0 && shape.numLods >= 1 && shape.numLods <= kMaxLods) {
    const int64_t verts = int64_t{shape.numSides} * LayoutOf(shape).BlockSize();
    if (std::cmp_less_equal(verts, Mesh::kMaxVerts) && verts * shape.numRings <= kMaxLatticeVerts) return true;
  }
  DebugNotify(TheDebug, "%s can't have %d sides, %d rings and %d levels\n", Name().c_str(), shape.numSides,
              shape.numRings, shape.numLods);
  return false;
}

void Tunnel::SetShape(const Shape& shape) {
  if (!AcceptShape(shape)) return;
  Rebuild(shape);
}

// The caller answers for the shape, which is not checked again here. The overlays come second
// because they take their faces and distances from the first panel.
void Tunnel::Rebuild(const Shape& shape) {
  BuildGeometry(shape);
  AttachPanelGroups();
}

void Tunnel::BuildGeometry(const Shape& shape) {
  // A new shape keeps the look that the play view gave the old one, group by group, as far as both have groups.
  // After a load or a copy nothing is left to keep: the record brings its own.
  const auto panelLooks = LooksOf(mPanels), latticeLooks = LooksOf(mLattice);
  // This destroys the meshes, so the looks are taken before it. The three build steps below read
  // mShape and have to follow its assignment.
  ClearGeometry();
  mShape = shape;
  BuildCrossSection();
  BuildLattice();
  BuildPanels();
  // Gives the kept distances to the new meshes. The parameter is a copy, so the member can be
  // passed to its own setter.
  SetLodDistances(mLodDistances);
  RestoreLooks(mPanels, panelLooks);
  RestoreLooks(mLattice, latticeLooks);
  ForgetRings();
}

// The ring table goes first, so that IsRingBuilt denies every ring. The overlays have to go before
// the panels whose faces they share.
void Tunnel::ClearGeometry() {
  mRingTable.clear();
  for (const auto& group : mPanelGroups) group->Detach();
  // The owners of the faces go last, or every other group would take a copy of them.
  while (!mPanels.empty()) mPanels.pop_back();
  while (!mLattice.empty()) mLattice.pop_back();
}

void Tunnel::BuildCrossSection() {
  const float halfSide = kPi / static_cast<float>(NumSides());
  float angle = 0;
  mSideFrames.resize(NumSides());
  for (Transform& frame : mSideFrames) {
    frame.rot = {{std::cos(angle), 0, std::sin(angle)}, {0, 1, 0}, {-std::sin(angle), 0, std::cos(angle)}};
    // A corner lies half a side before the middle of its side. With four sides and radius 1, side
    // 0 runs from (-0.707, 0, -0.707) to (0.707, 0, -0.707), and its unturned frame has X along it
    // and Z towards the axis.
    frame.pos = Vector3{std::sin(angle - halfSide), 0, -std::cos(angle - halfSide)} * mShape.radius;
    angle += 2 * halfSide;
  }

  mCornerProfiles.resize(NumSides());
  for (int side = 0; side < NumSides(); ++side) {
    auto& [points, normals] = mCornerProfiles[side];
    // Needs the frames of both neighbouring sides, hence the second loop. With four sides, radius
    // 1 and the default bevel, corner 0 goes from (-0.707, 0, -0.566) to (-0.566, 0, -0.707).
    const Vector3 before = SidePoint(side - 1, 1 - mShape.bevel), after = SidePoint(side, mShape.bevel);
    const Vector3 inset = mSideFrames[side].pos * (1 - mShape.cornerInset);
    points = {before, Blend(inset, before, mShape.bevelBlend), Blend(inset, after, mShape.bevelBlend), after};
    for (size_t strip = 0; strip < normals.size(); ++strip) {
      const Vector3 across = points[strip + 1] - points[strip];
      // A quarter turn makes the normal point into the tube: (1, 0, 0) along side 0 gives (0, 0,
      // 1).
      normals[strip] = Normalize({-across.z, 0, across.x});
    }
  }
}

void Tunnel::BuildLattice() {
  const Layout layout = LayoutOf(mShape);
  const auto layVerts = [&](Mesh& mesh) {
    mesh.Verts().resize(layout.sides * layout.BlockSize());
    for (int side = 0; side < layout.sides; ++side) {
      for (int row = 0; row < Layout::kRows; row += 2) GridTexCoords(mesh, layout.Row(side, row), 2, layout.Columns());
      for (int quad : {layout.FarQuad(side), layout.NearQuad(side)}) GridTexCoordsTransposed(mesh, quad, 2, 2);
    }
  };
  const auto layFaces = [&](Mesh& mesh, int level) {
    // The coarsest level cuts straight across the bevel.
    const int rowsPerStrip = level == mShape.numLods - 1 ? Layout::kRows : 2;
    for (int side = 0; side < layout.sides; ++side) {
      // Finer levels stop at rows 0, 2 and 4 and draw each strip between its own two rows. The
      // coarsest steps by 6, so it runs once and joins row 0 to row 5.
      for (int row = 0; row < Layout::kRows; row += rowsPerStrip) {
        // Levels differ in the columns they use. Three levels have 5 columns, and steps of 1, 2
        // and 4 take all of them, then 0, 2 and 4, then 0 and 4, so every level reaches both ends.
        QuadStrip(mesh, layout.Row(side, row), layout.Row(side, row + rowsPerStrip - 1), layout.Columns(), 1 << level);
      }
      for (int quad : {layout.FarQuad(side), layout.NearQuad(side)}) AddQuad(mesh, quad, quad + 1, quad + 2, quad + 3);
    }
  };
  mLattice = MakeGroups(Name() + "_lat", NumRings(), mShape.numLods, layVerts, layFaces);
}

std::vector<LodGroup> Tunnel::BuildPlainLattice(const ZuStr& prefix) const {
  constexpr int kRows = 4;
  const int columns = LayoutOf(mShape).Columns();
  // Neighbouring strips share a row here, so four rows make three strips. The default shape takes
  // 4 * 3 + 8 = 20 vertices a side, fewer than the 26 that AcceptShape counts.
  const int quads = kRows * columns, block = quads + 2 * Layout::kQuadVerts;
  const auto layVerts = [&](Mesh& mesh) {
    mesh.Verts().resize(NumSides() * block);
    for (Mesh::Vert& vert : mesh.Verts()) vert.c = {1, 1, 1, 1};
    for (int side = 0; side < NumSides(); ++side) {
      GridTexCoords(mesh, side * block, kRows, columns);
      GridTexCoords(mesh, side * block + quads, 2, 2, {0.666f, 0}, {1, 1});
      GridTexCoords(mesh, side * block + quads + Layout::kQuadVerts, 2, 2, {0.333f, 0}, {0.666f, 1});
    }
  };
  const auto layFaces = [&](Mesh& mesh, int level) {
    for (int side = 0; side < NumSides(); ++side) {
      const int base = side * block;
      for (int row = 0; row + 1 < kRows; ++row) {
        QuadStrip(mesh, base + row * columns, base + (row + 1) * columns, columns, 1 << level);
      }
      for (int quad : {base + quads, base + quads + Layout::kQuadVerts})
        AddQuad(mesh, quad, quad + 1, quad + 2, quad + 3);
    }
  };
  return MakeGroups(prefix, NumRings(), mShape.numLods, layVerts, layFaces);
}

void Tunnel::BuildPanels() {
  const int columns = LayoutOf(mShape).Columns();
  const auto layVerts = [&](Mesh& mesh) {
    mesh.Verts().resize(2 * columns);
    GridTexCoords(mesh, 0, 2, columns);
  };
  const auto layFaces = [&](Mesh& mesh, int level) { QuadStrip(mesh, 0, columns, columns, 1 << level); };
  // Panel() finds a group at slot times sides plus side: with 3 sides, slot 2 and side 1 give
  // group 7.
  mPanels = MakeGroups(Name() + "_pan", NumSides() * NumRings(), mShape.numLods, layVerts, layFaces);
}

void Tunnel::SetLodDistances(std::vector<float> distances) {
  mLodDistances = std::move(distances);
  for (LodGroup& group : mPanels) group.SetDistances(mLodDistances);
  for (LodGroup& group : mLattice) group.SetDistances(mLodDistances);
}

Vector3 Tunnel::SidePoint(int side, float t) const {
  const Vector3& corner = mSideFrames[Wrap(side, NumSides())].pos;
  return corner + (mSideFrames[Wrap(int64_t{side} + 1, NumSides())].pos - corner) * t;
}

// The test for empty comes first, because wrapping a ring among no slots would divide by zero.
Mesh* Tunnel::GridCell(int side, int ring) const { return mPanels.empty() ? nullptr : &Panel(side, ring).First(); }

Mesh* Tunnel::LatticeMesh(int ring) const { return mLattice.empty() ? nullptr : &mLattice[Slot(ring)].First(); }

Vector4 Tunnel::LatticeColor() const {
  const Mesh* mesh = LatticeMesh(0);
  return mesh ? mesh->Verts()[LayoutOf(mShape).Row(0, kCrestStrip)].c : Vector4{};
}

void Tunnel::SetLatticeColor(const Vector4& color) {
  const Layout layout = LayoutOf(mShape);
  for (const LodGroup& group : mLattice) {
    for (int side = 0; side < NumSides(); ++side) {
      Paint(group.First(), layout.Row(side, kCrestStrip), 2 * layout.Columns(), color);
      Paint(group.First(), layout.NearQuad(side), Layout::kQuadVerts, color);
    }
    group.First().Sync(Mesh::kSyncColors);
  }
}

Vector4 Tunnel::LatticeSideColor(int side, int ring) const {
  const Mesh* mesh = LatticeMesh(ring);
  return mesh ? mesh->Verts()[LayoutOf(mShape).Row(side, kTrailingStrip)].c : Vector4{};
}

void Tunnel::SetLatticeSideColor(int side, int ring, const Vector4& color) {
  Mesh* mesh = LatticeMesh(ring);
  if (!mesh) return;
  const Layout layout = LayoutOf(mShape);
  // A panel lies between the trailing strip of its own corner and the leading strip of the next,
  // which after the last side is corner 0. The crests and near quads are left to SetLatticeColor,
  // so neither call paints over the other.
  Paint(*mesh, layout.Row(side, kTrailingStrip), 2 * layout.Columns(), color);
  Paint(*mesh, layout.Row(int64_t{side} + 1, kLeadingStrip), 2 * layout.Columns(), color);
  Paint(*mesh, layout.FarQuad(side), Layout::kQuadVerts, color);
  mesh->Sync(Mesh::kSyncColors);
}

// The meshes in all slots are asked, whether or not their ring is built.
void Tunnel::Collide(const Segment& segment, HitList& hits) {
  for (const LodGroup& group : mPanels) {
    for (int level = 0; level < group.NumLevels(); ++level) group[level].Collide(segment, hits);
  }
}

}  // namespace Rnd
