/*
 * Moves a camera and a mesh along the tunnel's path for one player and highlights a few panels
 * with overlays. The overlays share the faces of the tunnel's first panel, so they can only be
 * made once the meshes exist. A new range just marks them stale, and DrawAtRing copies the
 * vertices when it next reaches their ring.
 */
#include "vorn/render/objects/tunnel/PanelGroup.h"

#include <algorithm>
#include <cmath>

#include "host/base/Float.h"
#include "vorn/core/Console.h"
#include "vorn/render/objects/material/Mat.h"

namespace Rnd {
namespace {

// Both the longest range and the divisor that picks an overlay, so rings 7, 8 and 9 take overlays
// 1, 2 and 0.
constexpr int kSeekPanels = 3;

/// The overlays' texture shows the start of the range, its middle and its end at these heights.
constexpr float kStartV = 0;
constexpr float kMiddleV = 0.5f;
constexpr float kEndV = 1;

}  // namespace

// Taking the frame here keeps earlier time out of the next turn. SetRange gets the range's own
// values back because a loaded count may be above three.
void Tunnel::PanelGroup::Attach(int index) {
  Detach();
  mLastFrame = mTunnel.FilteredFrame();
  SetRange(Start(), Count(), Side());
  if (mTunnel.mPanels.empty()) return;

  const LodGroup& model = mTunnel.mPanels.front();
  for (int seek = 0; seek < kSeekPanels; ++seek) {
    LodGroup lods(FormatZuStr("[%s_seek%d.%d]", mTunnel.Name().c_str(), index, seek), model.NumLevels());
    lods.ShareFaces(model);
    // The overlay has to change level at the same distances as its panel, or their triangles would
    // differ and the test for equal depth would fail.
    for (int level = 0; level < model.NumLevels(); ++level)
      lods[level].SetNext(lods[level].Next(), model[level].MinScreen());
    // An overlay shows only where it lies exactly on its panel.
    lods.First().SetZModeChain(Mesh::ZMode::ZReadOnly, Mesh::ZFunc::Equal);
    lods.First().SetMatChain(mMat);
    mSeekPanels.push_back({std::move(lods)});
  }
}

void Tunnel::PanelGroup::SetRange(int start, int count, int side) {
  mSettings.start = start;
  mSettings.count = std::min(count, kSeekPanels);
  mSettings.side = side;
  for (SeekPanel& panel : mSeekPanels) panel.stale = true;
}

void Tunnel::PanelGroup::SetColor(const Vector4& color) {
  mSettings.color = color;
  for (SeekPanel& panel : mSeekPanels) {
    if (!panel.stale) panel.lods.First().SetVertColors(color);
  }
}

void Tunnel::PanelGroup::SetMat(Mat* mat) {
  mMat = mat;
  for (SeekPanel& panel : mSeekPanels) panel.lods.First().SetMatChain(mat);
}

float Tunnel::PanelGroup::CurrentSide() {
  const float elapsed = std::abs(mTunnel.FilteredFrame() - mLastFrame);
  mLastFrame = mTunnel.FilteredFrame();
  float& current = mSettings.currentSide;
  const auto target = static_cast<float>(mSettings.targetSide);
  if (current == target) return current;

  const auto sides = static_cast<float>(mTunnel.NumSides());
  // Folds the difference into half a turn either way. With 6 sides, from 5 to 0: -5 + 3 = -2, plus
  // 6 is 4, less 3 is 1 side forward.
  float way = std::fmod(target - current + sides / 2, sides);
  way = (way < 0 ? way + sides : way) - sides / 2;
  // A longer way is covered faster: at 480 ticks a side, 48 ticks turn by 0.1 with one side left
  // and by 0.3 with three. The last step lands on the target itself.
  const float step = host::Divide(elapsed, mTunnel.SideTicks()) * std::max(std::abs(way), 1.0f);
  return current = std::abs(way) < step ? target : current + (way < 0 ? -step : step);
}

void Tunnel::PanelGroup::Place(float frame) {
  const Vector3 eye = mTunnel.PathTransform(frame + mSettings.transOffset).pos;
  const float roll = -2 * CurrentSide() * kPi / static_cast<float>(mTunnel.NumSides());
  const Transform aim =
      Transform{Matrix3::FromEuler({0, roll, 0})} * mTunnel.PathTransform(frame + mSettings.aimOffset);
  // Without a roll this points to the middle of side 0, at -Z. With 6 sides, side 1 swings it by
  // 60 degrees.
  const Vector3 target = Vector3{0, 0, -mTunnel.GetShape().radius} * aim;
  if (mTrans) mTrans->SetLocalXfm({Matrix3::LookAlong(target - eye, aim.rot.row2), eye});
  if (mMesh) {
    mMesh->SetLocalXfm(mTunnel.PathTransform(frame + mSettings.level));
    mMesh->UpdateWorldXfm();
  }
}

void Tunnel::PanelGroup::DrawAtRing(int ring, float distance) {
  if (mSeekPanels.empty() || ring < Start() || ring >= int64_t{Start()} + Count()) return;
  SeekPanel& panel = mSeekPanels[Wrap(ring, kSeekPanels)];
  if (std::exchange(panel.stale, false)) CopyPanel(panel.lods.First(), ring);
  panel.lods.Draw(distance);
}

void Tunnel::PanelGroup::CopyPanel(Mesh& overlay, int ring) const {
  std::vector<Mesh::Vert>& verts = overlay.Verts();
  verts = mTunnel.GridCell(Side(), ring)->Verts();
  const size_t columns = verts.size() / 2;
  for (size_t index = 0; index < verts.size(); ++index) {
    // Column 0 is the far end, so the range starts at the last column of its first ring. Three
    // rings run from 0 to 0.5, stay there, and go on to 1.
    const bool atStart = ring == Start() && index % columns == columns - 1;
    const bool atEnd = ring - Start() == Count() - 1 && index % columns == 0;
    verts[index].t1 = {index < columns ? 0.0f : 1.0f, atStart ? kStartV : atEnd ? kEndV : kMiddleV};
    verts[index].c = Color();
  }
  overlay.SyncAll();
}

void Tunnel::PanelGroup::DrawMesh() const {
  if (mMesh) mMesh->Draw();
}

void Tunnel::PanelGroup::Save(Stream& out) const {
  const Settings& s = mSettings;
  out << mTrans << s.targetSide << mMesh << s.flag << s.currentSide << s.level << s.transOffset << s.aimOffset;
  out << s.start << s.count << s.side << mMat << s.color;
}

void Tunnel::PanelGroup::Load(Stream& in, int tunnelRevision) {
  Settings& s = mSettings;
  in >> mTrans >> s.targetSide >> mMesh >> s.flag >> s.currentSide;
  if (tunnelRevision >= 34) in >> s.level >> s.transOffset >> s.aimOffset;
  in >> s.start >> s.count >> s.side >> mMat >> s.color;
}

void Tunnel::PanelGroup::Copy(const PanelGroup& source) {
  mSettings = source.mSettings;
  mTrans = source.mTrans;
  mMesh = source.mMesh;
  mMat = source.mMat;
}

void Tunnel::PanelGroup::Replace(Object* from, Object* to) { ReplaceRefs(from, to, mTrans, mMesh, mMat); }

}  // namespace Rnd
