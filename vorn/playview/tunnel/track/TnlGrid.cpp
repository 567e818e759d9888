/*
 * Keeps copied line meshes moving along one track: the constructor copies and places them, and
 * Update sends a line that has passed two bars further on. Place stores the tick even when it
 * cannot position the mesh, so a later MoveTo still finds where the line belongs. If the view is
 * missing, the list stays empty and the loops have nothing to do.
 */
#include "vorn/playview/tunnel/track/TnlGrid.h"

#include <algorithm>
#include <cmath>

#include "vorn/core/Console.h"
#include "vorn/playview/AnimFilters.h"
#include "vorn/playview/SongTicks.h"
#include "vorn/playview/tunnel/AppTunnel.h"
#include "vorn/playview/tunnel/TnlShared.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/tunnel/Tunnel.h"

namespace {

constexpr float kLineTicks = kBeatTicks / 2;
constexpr float kAheadTicks = 2 * kBarTicks;
constexpr float kPassedTicks = 480;
constexpr float kMaxAlpha = 0.8f;
constexpr float kLineScale = 0.97f;
constexpr float kAcross = 0.5f;

}  // namespace

TnlGrid::TnlGrid(AppTunnel& tunnel, int camera) : mTunnel(tunnel) {
  Rnd::View* view = Rnd::View::Find(MakeString("grid%d.view", camera));
  if (!view) return;
  Rnd::Mesh* beat = Rnd::Mesh::Find("grid4");
  Rnd::Mesh* halfBeat = Rnd::Mesh::Find("grid8");
  view->ClearDraws();
  mLines.resize(kLines);
  for (int k = 0; k < kLines; ++k) {
    const float t = kLineTicks * static_cast<float>(k);
    // Even lines fall on beats and take the beat mesh, odd ones the half beat mesh. The choice
    // holds for good, because recycling moves a line by whole bars.
    const bool onBeat = std::fmod(t, kBarTicks) == 0 || std::fmod(t, kBeatTicks) == 0;
    Rnd::Mesh* source = onBeat ? beat : halfBeat;
    mLines[k].tick = t;
    mLines[k].mMesh = TnlMakeMeshCopy(source, *view);
    if (mLines[k].mMesh) Place(mLines[k], t);
  }
}

TnlGrid::~TnlGrid() = default;

void TnlGrid::Place(TnlGridLine& line, float tick) {
  line.tick = tick;
  const Rnd::Tunnel* tunnel = TheTunnel();
  if (!line.mMesh || !tunnel || mTrack == -1) return;
  line.mMesh->SetLocalXfm(tunnel->ScaledRingXfm(mTrack, tick, kAcross, kLineScale));
  line.mMesh->UpdateWorldXfm();
}

void TnlGrid::MoveTo(int track) {
  mTrack = track;
  for (TnlGridLine& line : mLines) Place(line, std::trunc(line.tick));
}

void TnlGrid::Update(float now) {
  for (TnlGridLine& line : mLines) {
    if (!line.mMesh) continue;
    if (now - line.tick > kPassedTicks) Place(line, line.tick + kAheadTicks);
    // A line two bars ahead gets alpha 0, one and a half bars ahead 0.5, and from 1.2 bars inwards
    // it stays at 0.8.
    const float alpha = std::min((kAheadTicks - line.tick + now) / kBarTicks, kMaxAlpha);
    line.mMesh->SetVertColors({1, 1, 1, alpha});
    const int bar = static_cast<int>(line.tick) / static_cast<int>(kBarTicks);
    line.mMesh->SetShowing(mTrack != -1 && !mTunnel.GridHidden(mTrack, bar));
  }
}
