/*
 * Plays one erase effect at a time on a mesh of its own that borrows the shape of a tunnel panel.
 * Start copies the panel and enters FlyIn; Update then steps through Flash and Fade back to Idle,
 * each state measuring its progress from mStartTick. Start takes no time of its own, so Update has
 * to run while idle to keep that tick current. Call Start only when IsFree: it does not check the
 * state or reset the tick.
 */
#include "vorn/playview/tunnel/track/TnlTrackFx.h"

#include <algorithm>

#include "vorn/core/Console.h"
#include "vorn/playview/AnimFilters.h"
#include "vorn/playview/SongTicks.h"
#include "vorn/playview/tunnel/TnlShared.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/tunnel/Tunnel.h"

namespace {

constexpr float kFlyTicks = 200;
constexpr float kFlashTicks = 400;
constexpr float kFadeTicks = 200;

}  // namespace

TnlTrackFx::TnlTrackFx(int index) : mTrack(index) {
  mMesh = Rnd::Create<Rnd::Mesh>(MakeString("pnl%s", TnlMakeObjectName().c_str()));
  mView = Rnd::View::Find("tnl transparent");
  mMesh->SetZMode(Rnd::Mesh::ZMode::ZReadOnly, Rnd::Mesh::ZFunc::Less);
  mMesh->SetShowing(false);
  if (mView) mView->AddDraw(mMesh.get());
  const ZuStr name = MakeString("tunnel erase%d", index);
  mMat = Rnd::Mat::Find(name);
  if (!mMat) {
    // When this is missing too, the material stays null and SetLook does nothing.
    if (const Rnd::Mat* first = Rnd::Mat::Find("tunnel erase0")) {
      mOwnMat = Rnd::Create<Rnd::Mat>(name);
      mOwnMat->Copy(first, 0);
      mMat = mOwnMat.get();
    }
  }
}

TnlTrackFx::~TnlTrackFx() {
  // The view holds a plain pointer, so the mesh leaves it before the member is destroyed.
  if (mView) mView->RemoveDraw(mMesh.get());
}

void TnlTrackFx::SetLook(float alpha, bool add) const {
  if (!mMat) return;
  if (!mMat->Stages().empty()) {
    mMat->Stages().front().blend = add ? Rnd::Mat::Blend::SrcAlphaAdd : Rnd::Mat::Blend::SrcAlpha;
    mMat->StageChanged(0);
  }
  mMat->SetAlpha(alpha);
}

void TnlTrackFx::Start(int track, int bar, bool forward) {
  const Rnd::Tunnel* tunnel = TheTunnel();
  Rnd::Mesh* cell = tunnel ? tunnel->GridCell(track, bar) : nullptr;
  // Without a panel the state stays Idle, and the effect remains free for another bar.
  if (!cell) return;
  mDir = forward ? 1.0f : -1.0f;
  SetLook(0, false);
  // The faces are shared with the panel, while the vertices are copied.
  mMesh->SetFacesOwner(cell);
  mMesh->Verts() = cell->Verts();
  mMesh->SyncAll();
  mMesh->SetMat(mMat);
  const float mid = static_cast<float>(bar) * kBarTicks + kBarTicks / 2;
  // This is the vector from the tunnel's centre path to the middle of the panel, the direction in
  // which the copy is displaced.
  mOffset = tunnel->RingXfm(track, mid, 0.5f).pos - tunnel->PathTransform(mid).pos;
  mMesh->SetShowing(true);
  mState = State::FlyIn;
}

void TnlTrackFx::Update(float now) {
  switch (mState) {
    case State::Idle:
      mStartTick = now;
      break;
    case State::FlyIn: {
      const float p = std::min((now - mStartTick) / kFlyTicks, 1.0f);
      // After 50 ticks p is 0.25: the copy is still three quarters of the offset away, at alpha
      // 0.5. It is opaque from half way and arrives with no offset.
      mMesh->SetOrigin(mOffset * ((1 - p) * mDir));
      mMesh->UpdateWorldXfm();
      SetLook(std::min(2 * p, 1.0f), false);
      if (p >= 1) {
        mState = State::Flash;
        mStartTick = now;
      }
      break;
    }
    case State::Flash: {
      const float p = std::min((now - mStartTick) / kFlashTicks, 1.0f);
      // Additive blending runs from full to nothing; Fade then starts again from full alpha with
      // normal blending.
      SetLook(std::max(1 - p, 0.0f), true);
      if (p >= 1) {
        mState = State::Fade;
        mStartTick = now;
      }
      break;
    }
    case State::Fade: {
      const float p = std::min((now - mStartTick) / kFadeTicks, 1.0f);
      SetLook(std::max(1 - p, 0.0f), false);
      if (p >= 1) {
        // The mesh owns its faces again, which ends the tie to the tunnel's panel.
        mMesh->SetFacesOwner(mMesh.get());
        mMesh->SetShowing(false);
        mState = State::Idle;
      }
      break;
    }
  }
}
