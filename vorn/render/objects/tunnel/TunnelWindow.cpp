// How a tunnel's window of rings follows the frame, and how it is drawn.

#include <algorithm>
#include <cmath>

#include "host/base/Float.h"
#include "vorn/render/core/Reentry.h"
#include "vorn/render/core/anim/TransAnim.h"
#include "vorn/render/objects/tunnel/PanelGroup.h"

namespace Rnd {
namespace {

using Row = std::span<Mesh::Vert>;

/// Draws both ends of a panel's edge inwards, each by a share of the segment next to it.
void PullEnds(Row edge, float share) {
  edge.front().p = Blend(edge.front().p, edge[1].p, share);
  edge.back().p = Blend(edge.back().p, edge[edge.size() - 2].p, share);
}

/// One side's edge of its panel: row 0 starts at its own corner, and row 1 ends at the next.
Row PanelEdge(Mesh& panel, int row) {
  const size_t columns = panel.Verts().size() / 2;
  return Row(panel.Verts()).subspan(row * columns, columns);
}

}  // namespace

int Tunnel::RingAt(float ticks) { return host::ToInt(std::floor(ticks * (1 / kRingTicks))); }

Transform Tunnel::PathTransform(float frame) const { return mPath ? mPath->MakeTransform(frame) : Transform{}; }

Transform Tunnel::RingXfm(int side, float frame, float t) const {
  if (!mPath) return {};
  return Transform{mSideFrames[Wrap(side, NumSides())].rot, SidePoint(side, t)} * PathTransform(frame);
}

Transform Tunnel::ScaledRingXfm(int side, float frame, float t, float scale) const {
  if (!mPath) return {};
  const Vector3& corner = mSideFrames[Wrap(side, NumSides())].pos;
  const Vector3& next = mSideFrames[Wrap(int64_t{side} + 1, NumSides())].pos;
  const Vector3 pos = corner * scale * (1 - t) + next * scale * t;
  return Transform{mSideFrames[Wrap(side, NumSides())].rot, pos} * PathTransform(frame);
}

void Tunnel::SetPath(TransAnim* path) {
  mPath = path;
  if (!mRingTable.empty()) ForgetRings();
}

void Tunnel::ForgetRings() {
  mRingTable.assign(NumRings(), kNoRing);
  mBuildRing = kNoRing;
}

void Tunnel::UpdateFrame(float frame) {
  float rearmost = 0;
  for (const auto& group : mPanelGroups) rearmost = std::min(rearmost, group->mSettings.transOffset);
  mFirstRing = std::clamp(RingAt(frame + rearmost), 0, kNoRing - NumRings());

  UpdateRings();
  if (!mPath) return;
  for (const auto& group : mPanelGroups) group->Place(frame);
}

void Tunnel::UpdateRings() {
  for (int ring = mFirstRing; ring < mFirstRing + std::ssize(mRingTable); ++ring) {
    if (IsRingBuilt(ring)) continue;
    BuildRingStep(ring);
    return;
  }
}

void Tunnel::BuildRingStep(int ring) {
  const int segments = LayoutOf(mShape).segments;
  if (ring != mBuildRing) {
    mRingTable[Slot(ring)] = kNoRing;
    mBuildRing = ring;
    mBuildColumn = segments;
    mBuildTick = RingStart(ring);
  }
  BuildRingColumn();
  if (mBuildColumn > 0) {
    --mBuildColumn;
    mBuildTick += kRingTicks / static_cast<float>(segments);
    return;
  }
  mRingTable[Slot(ring)] = std::exchange(mBuildRing, kNoRing);
}

void Tunnel::BuildRingColumn() {
  const Transform xfm = PathTransform(mBuildTick);
  for (int side = 0; side < NumSides(); ++side) BuildColumn(side, xfm);
  if (mBuildColumn > 0) return;

  for (int side = 0; side < NumSides(); ++side) CloseCorner(side);
  LatticeMesh(mBuildRing)->SyncAll();
  for (int side = 0; side < NumSides(); ++side) GridCell(side, mBuildRing)->SyncAll();
}

void Tunnel::BuildColumn(int side, const Transform& xfm) {
  const Layout layout = LayoutOf(mShape);
  const CornerProfile& corner = mCornerProfiles[side];
  std::vector<Mesh::Vert>& lattice = LatticeMesh(mBuildRing)->Verts();
  for (int row = 0; row < Layout::kRows; ++row) {
    Mesh::Vert& vert = lattice[layout.Row(side, row) + mBuildColumn];
    vert.p = corner.points[(row + 1) / 2] * xfm;
    vert.n = corner.normals[row / 2] * xfm.rot;
  }
  PanelEdge(*GridCell(side, mBuildRing), 0)[mBuildColumn].p = corner.points.back() * xfm;
  PanelEdge(*GridCell(side - 1, mBuildRing), 1)[mBuildColumn].p = corner.points.front() * xfm;
}

/// Opens the gaps at both ends of the two panel edges that meet a corner, and stretches the end quads over them.
void Tunnel::CloseCorner(int side) {
  const Layout layout = LayoutOf(mShape);
  const Row lattice = LatticeMesh(mBuildRing)->Verts();
  const auto rowOf = [&](int row) { return lattice.subspan(layout.Row(side, row), layout.Columns()); };
  const Row crest = rowOf(2);

  for (int edgeIndex : {0, 1}) {
    const int panel = side - edgeIndex;
    const Row edge = PanelEdge(*GridCell(panel, mBuildRing), edgeIndex);
    const Row rim = rowOf(edgeIndex == 0 ? Layout::kRows - 1 : 0);
    PullEnds(edge, mShape.gap * static_cast<float>(layout.segments));

    const auto setPair = [&](int quad, const Vector3& further, const Vector3& nearer, const Vector3& normal) {
      const Row pair = lattice.subspan(quad + 2 * edgeIndex, 2);
      pair[0].p = further;
      pair[1].p = nearer;
      pair[0].n = pair[1].n = normal;
    };
    setPair(layout.FarQuad(panel), rim.front().p, edge.front().p, crest.front().n);
    setPair(layout.NearQuad(panel), edge.back().p, rim.back().p, crest.back().n);
  }
}

bool Tunnel::DrawShowing() {
  const Reentry reentry(mDrawing);
  if (reentry.Nested()) return false;
  const int slots = static_cast<int>(mRingTable.size());
  // Fewer than no hidden rings draw rings beyond the window, with the lattice of the slot that each maps to; the walk
  // goes at most one more window further.
  const int farthest = static_cast<int>(
      std::min(int64_t{mFirstRing} + slots - mHiddenRings, int64_t{mFirstRing} + 2 * int64_t{slots}) - 1);
  const auto distance = [this](int ring) { return RingStart(ring) - FilteredFrame(); };

  // A lattice that still holds an older ring goes on being drawn, where it is.
  for (int ring = farthest; mShowLattice && ring >= mFirstRing; --ring) {
    if (mRingTable[Slot(ring)] != kNoRing) mLattice[Slot(ring)].Draw(distance(ring));
  }
  for (int ring = farthest; mShowPanels && ring >= mFirstRing; --ring) {
    if (!IsRingBuilt(ring)) continue;
    for (int side = 0; side < NumSides(); ++side) Panel(side, ring).Draw(distance(ring));
    for (const auto& group : mPanelGroups) group->DrawAtRing(ring, distance(ring));
  }
  for (const auto& group : mPanelGroups) group->DrawMesh();
  return true;
}

}  // namespace Rnd
