/*
 * Shows one ring mesh per track and hides those on which players stand. SetTrack only records the
 * track during the count-in; the first Update past its end applies the records, straightens the
 * ring and ends the count-in for good. From then on SetTrack refreshes at once and Rotate does
 * nothing.
 */
#include "vorn/playview/tunnel/track/TnlNowRing.h"

#include <cmath>

#include "vorn/core/Console.h"
#include "vorn/playview/SongTicks.h"
#include "vorn/playview/tunnel/TnlShared.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/mesh/Mesh.h"

namespace {

constexpr float kDegreesPerTrack = 45;
constexpr float kLastBar = -kBarTicks;

}  // namespace

TnlNowRing::TnlNowRing(int tracks, int players) : mTrackOf(players, 0) {
  for (int track = 0; track < tracks; ++track) {
    Rnd::Mesh* mesh = Rnd::Mesh::Find(MakeString("nowmesh%d", track));
    if (mesh) mesh->SetShowing(true);
    // A missing mesh is kept as null, so that the index stays the track number.
    mMeshes.push_back(mesh);
  }
  mView = Rnd::View::Find("nowring.view");
  mRotView = Rnd::View::Find("nowring rot.view");
}

void TnlNowRing::Refresh() const {
  // Everything is shown before anything is hidden, so a track that was left reappears and two
  // players may share one.
  for (Rnd::Mesh* mesh : mMeshes) {
    if (mesh) mesh->SetShowing(true);
  }
  for (int track : mTrackOf) {
    if (track >= 0 && track < static_cast<int>(mMeshes.size()) && mMeshes[track]) mMeshes[track]->SetShowing(false);
  }
}

void TnlNowRing::SetTrack(int player, int track) {
  if (player < 0 || player >= static_cast<int>(mTrackOf.size())) return;
  mTrackOf[player] = track;
  if (!mIntro) Refresh();
}

void TnlNowRing::Rotate(int track) const {
  if (!mIntro || !mRotView) return;
  // Track 2 turns the ring by -90 degrees.
  mRotView->SetLocalRot(TnlAxisTurn(Radians(-static_cast<float>(track) * kDegreesPerTrack)));
}

void TnlNowRing::Update(float now) {
  if (!mIntro || now <= kLastBar) return;
  Refresh();
  if (mRotView) mRotView->SetLocalRot(Matrix3{});
  mIntro = false;
}

void TnlNowRing::SetShowing(bool on) const {
  if (mView) mView->SetShowing(on);
}
