/*
 * Carries one panel change to the tunnel's grid cell and lattice, at once through Apply or over
 * time through Step. Step waits for the start tick, chooses an animation by kind and owner, plays
 * it on the cell and finishes with Apply; a false result tells the caller that the record is done.
 * Cell and material are looked up at construction.
 */
#include "vorn/playview/tunnel/TnlPanelAnim.h"

#include "vorn/core/Console.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/players/Player.h"
#include "vorn/playview/AnimFilters.h"
#include "vorn/playview/tunnel/AppTunnel.h"
#include "vorn/playview/tunnel/TnlColours.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/mesh/MeshAnim.h"
#include "vorn/render/objects/tunnel/Tunnel.h"

namespace {

constexpr float kAnimTicks = 480;
constexpr float kEraseTicks = 200;
constexpr int kSlotMaterials = 4;

bool Unowned(const Player* owner) { return !owner || owner->IsNull(); }

}  // namespace

TnlPanelAnim::TnlPanelAnim(int track, int bar, Player* owner, int powerup, Kind kind, bool enabled, int slot)
    : mTrack(track), mBar(bar), mOwner(owner), mPowerup(powerup), mKind(kind), mEnabled(enabled), mSlot(slot) {
  if (const Rnd::Tunnel* tunnel = TheTunnel()) mCell = tunnel->GridCell(track, bar);
  PickMaterial();
}

void TnlPanelAnim::PickMaterial() {
  // Slots share four materials: slot 6 uses "tunnel mat2", or "powerbar mat2" when the panel has a
  // powerup (−1 means none).
  const int s = mSlot % kSlotMaterials;
  mMat = Rnd::Mat::Find(MakeString(mPowerup == -1 ? "tunnel mat%d" : "powerbar mat%d", s));
  mColour = {1, 1, 1, 1};
  switch (mKind) {
    case Kind::Axe:
      mMat = Rnd::Mat::Find("panel axe mat");
      mColour = {1, 1, 1, 0.75f};
      break;
    case Kind::Scratch:
      mMat = Rnd::Mat::Find("panel scratch mat");
      mColour = {1, 1, 1, 0.75f};
      break;
    case Kind::Vocal:
      mMat = Rnd::Mat::Find("panel vox mat");
      mColour = {1, 1, 1, 0.5f};
      break;
    case Kind::Ordinary:
      break;
  }
}

void TnlPanelAnim::Apply() const {
  bool shown = mEnabled;
  // In this game kind an ordinary panel without an owner stays hidden even when enabled;
  // instrument panels do not depend on an owner.
  if (TheApp().GetGameKind() == static_cast<int>(GameKind::Game) && mKind == Kind::Ordinary && Unowned(mOwner)) {
    shown = false;
  }
  if (mCell) {
    mCell->SetShowing(shown);
    if (shown) {
      mCell->SetMatChain(mMat);
      mCell->SetVertColors(mColour);
    }
  }
  if (Rnd::Tunnel* tunnel = TheTunnel()) {
    // The lattice is coloured even when the cell is hidden.
    tunnel->SetLatticeSideColor(
        mTrack, mBar, TnlPanelColourFromName(mOwner ? mOwner->GetName() : ZuStr("null"), AppTunnel::ColourGain()));
  }
}

bool TnlPanelAnim::Step(float now, AppTunnel& tunnel) {
  // A duration of 0 means not started, so this choice is made once.
  if (mStartTick <= now && mDuration == 0) {
    if (mKind != Kind::Ordinary) {
      // Must be read before Apply, which changes it. Only a panel going from hidden to shown plays
      // the animation; the others are finished here.
      const bool wasShown = mCell && mCell->Showing();
      Apply();
      if (!mEnabled || wasShown) return false;
      mAnim = Rnd::MeshAnim::Find("panel show.msnm");
      mDuration = kAnimTicks;
    } else if (Unowned(mOwner)) {
      mAnim = nullptr;
      mDuration = kEraseTicks;
      if (TheApp().GetPlayMode() == static_cast<int>(PlayMode::Solo)) tunnel.StartTrackFx(mTrack, mBar, false);
    } else {
      mAnim = Rnd::MeshAnim::Find("panel erase.msnm");
      mDuration = kAnimTicks;
    }
  }
  if (mDuration == 0) return true;
  const float elapsed = now - mStartTick;
  if (mAnim && mCell) {
    // The animation is found by name and shared between panels, so it is pointed at this cell
    // before each frame.
    mAnim->SetMesh(mCell);
    mAnim->SetFrame(elapsed);
  }
  if (elapsed > mDuration) {
    Apply();
    return false;
  }
  return true;
}
