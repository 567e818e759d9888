/*
 * Moves and lights the marker that a player steers around the tunnel, with the lane targets and
 * instrument pairs it carries. Select stores the new track, stack place and target angle; Update
 * then turns and stacks a little on each call, and the ghosts of the new track wait until both
 * have arrived. Stacking, blinking and the intro run on ticks, while the catcher and the pointer
 * get milliseconds. The scene objects are looked up by name and not owned.
 */
#include "vorn/playview/tunnel/TnlActivator.h"

#include <cmath>

#include "vorn/core/Console.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/GrooveWorld.h"
#include "vorn/music/level/TrackData.h"
#include "vorn/playview/AnimFilters.h"
#include "vorn/playview/SongTicks.h"
#include "vorn/playview/tunnel/AppTunnel.h"
#include "vorn/playview/tunnel/TnlPlayerView.h"
#include "vorn/playview/tunnel/TnlShared.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/material/Tex.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/particles/ParticleSys.h"
#include "vorn/render/objects/tunnel/PanelGroup.h"
#include "vorn/render/objects/tunnel/Tunnel.h"

namespace {

constexpr float kTurnStep = 0.15f;
constexpr int kStrikeFrames = 10;
constexpr float kStackTicks = 480;
constexpr float kStackSpan = -225;
constexpr float kAxeMoveMs = 60;
constexpr float kAxeTravel = 0.1f;
constexpr float kAutoReleaseMs = 300;
constexpr float kBlinkTicks = 240;
constexpr float kBlinkOff = 121;
constexpr float kLastBar = -kBarTicks;

char Letter(const ZuStr& colourName) { return colourName.Length() > 0 ? colourName[0] : '?'; }

Rnd::Tunnel::PanelGroup* Group(int index) {
  Rnd::Tunnel* tunnel = TheTunnel();
  return tunnel ? tunnel->GetPanelGroup(index) : nullptr;
}

bool Shows(int mode, TrackMode a) { return mode == static_cast<int>(a); }

}  // namespace

TnlCatcher::TnlCatcher(const ZuStr& colourName) {
  const char c = Letter(colourName);
  mView = Rnd::View::Find(MakeString("catcher_%c", c));
  for (int lane = 0; lane < kLanes; ++lane)
    mLaneMeshes[lane] = Rnd::Mesh::Find(MakeString("act_%ctar%d.mesh", c, lane));
  mUpMat = Rnd::Mat::Find(MakeString("act_%c tar up.mat", c));
  mDownMat = Rnd::Mat::Find(MakeString("act_%c tar dn.mat", c));
  mMat = Rnd::Mat::Find(MakeString("act_%c.mat", c));
  mOffTex = Rnd::Tex::Find(MakeString("act_%c.bmp", c));
  mOnTex = Rnd::Tex::Find(MakeString("act_mult_%c.tex", c));
  mMultAnim = Rnd::Manager::Find<Rnd::Animatable>(MakeString("act_mult_%c.mov", c));
  SetLit(false);
  ResetMats();
}

void TnlCatcher::SetLit(bool on) {
  mLit = on;
  if (!mMat || mMat->Stages().empty()) return;
  mMat->Stages().front().SetTex(on ? mOnTex : mOffTex);
  mMat->StageChanged(0);
}

void TnlCatcher::ResetMats() const {
  for (Rnd::Mesh* mesh : mLaneMeshes) {
    if (mesh && mUpMat) mesh->SetMat(mUpMat);
  }
}

void TnlCatcher::Strike(int lane) {
  // Lanes come from the gameplay objects and from packets alike.
  if (!mView || !mView->Showing() || lane < 0 || lane >= kLanes) return;
  // Puts up the lane struck before, which would stay lit if another is struck within the ten
  // frames, as the counter starts again.
  ResetMats();
  if (mLaneMeshes[lane] && mDownMat) mLaneMeshes[lane]->SetMat(mDownMat);
  mLane = lane;
  mLaneFrames = 0;
}

void TnlCatcher::SetAlpha(float alpha) const {
  if (mMat) mMat->SetAlpha(alpha);
}

void TnlCatcher::Update(float nowMs) {
  if (mLit && mMultAnim) mMultAnim->SetFrame(nowMs);
  // Tests for equality, so the reset runs once per strike. The counter starts out far beyond ten,
  // so a catcher not yet struck resets nothing here.
  if (++mLaneFrames == kStrikeFrames) ResetMats();
  if (nowMs >= 0 && mView) {
    // Each lane has 100 frames of the view, played at double speed and then held at the last. For
    // lane 1 the tenth update after the strike gives 100 + 20 = 120; from the fiftieth on it rests
    // at 200.
    const int played = mLaneFrames < kLaneFrames / 2 ? 2 * mLaneFrames : kLaneFrames;
    mView->SetFrame(static_cast<float>(mLane * kLaneFrames + played));
  }
}

TnlPointer::TnlPointer(const ZuStr& colourName) {
  const ZuStr p = MakeString("ptr_%c", Letter(colourName));
  mView = Rnd::View::Find(p);
  mSpinView = Rnd::View::Find(MakeString("%s_spin.view", p.c_str()));
  // The order matters, as SetMode picks the pairs by index: 0 axe, 1 scratch, 2 vocal.
  const char* parts[][2] = {{"axe", "plate"}, {"scratch", "plate"}, {"vox", "tgt"}};
  for (const auto& part : parts) {
    const ZuStr first = MakeString("%s_%s.mesh", p.c_str(), part[0]);
    const ZuStr second = MakeString("%s_%s.mesh", p.c_str(), part[1]);
    mPairs.push_back(TnlMeshPair::Find(first.c_str(), second.c_str()));
  }
  mAxeRamp.SetRange(kAxeTravel, 0, kAxeMoveMs);
  AxeOff();
}

void TnlPointer::SetMode(int mode) {
  for (const TnlMeshPair& pair : mPairs) pair.SetShowing(false);
  if (Shows(mode, TrackMode::Axe)) mPairs[0].SetShowing(true);
  if (Shows(mode, TrackMode::Scratch)) mPairs[1].SetShowing(true);
  if (Shows(mode, TrackMode::Vocal)) mPairs[2].SetShowing(true);
  AxeOff();
}

void TnlPointer::AxeOn(bool autoRelease) {
  if (!mView || !mView->Showing()) return;
  if (autoRelease) mReleaseMs = kReleaseAtNext;
  mAxeRamp.SetTargetNear(1);
  mSpinning = true;
}

void TnlPointer::AxeOff() {
  mAxeRamp.SetTarget(0);
  mSpinning = false;
  mReleaseMs = kNoRelease;
}

// Maps 0 to 0.25, 0.5 to 0 and 1 to -0.25; Update uses the result as the sideways position.
void TnlPointer::SetNowBar(float x) { mNowBar = static_cast<float>((static_cast<double>(x) - 0.5) * -0.5); }

void TnlPointer::SetAlpha(float alpha) const {
  for (const TnlMeshPair& pair : mPairs) pair.SetAlpha(alpha);
}

void TnlPointer::Update(float nowMs) {
  mAxeRamp.Update(nowMs);
  // AxeOn knows no time, so it leaves a marker that is replaced here. This has to come before the
  // release test, which would take -1e9 for a press long past and let go at once. A press first
  // seen at 5000 ms is released by the first Update after 5300.
  if (mReleaseMs == kReleaseAtNext) mReleaseMs = nowMs;
  if (nowMs - mReleaseMs > kAutoReleaseMs) AxeOff();
  if (mSpinView) mSpinView->SetLocalPos({mNowBar, 0, mAxeRamp.Value()});
  const float dt = nowMs - mLastMs;
  // Kept up to date while not spinning too, so that a new spin goes on from mSpinMs without
  // jumping over the pause.
  mLastMs = nowMs;
  if (mSpinning) {
    mSpinMs += dt;
    if (mView) mView->SetFrame(mSpinMs);
  }
}

TnlActivator::TnlActivator(int index, const ZuStr& colourName, TnlPlayerView* owner)
    : mIndex(index), mView(owner), mPointer(colourName), mCatcher(colourName) {
  mRotView = Rnd::View::Find(MakeString("activator rot%d", index));
  mMesh = Rnd::Mesh::Find(MakeString("activator%d", index));
  mIntroView = Rnd::View::Find(MakeString("act_%c intro.view", Letter(colourName)));
  mFxView = Rnd::View::Find(MakeString("activator fx%d", index));
  mLeader = Rnd::ParticleSys::Find("leader.ps");
  ShowRot(true);
  const GrooveWorld* world = TheApp().GetWorld();
  mBaseOffset = world && world->GetNumLocalPlayers() >= 2 ? -550.0f : -500.0f;
  // During the count-in the local view draws the marker and the panel mesh stays hidden; Update
  // swaps the two when the last bar before tick 0 begins.
  if (mView->Cam() && mView->LocalView() && mRotView) mView->LocalView()->AddDraw(mRotView);
  if (mMesh) mMesh->SetShowing(false);
  mGhostView = Rnd::View::Find(MakeString("ghost%d.view", mView->CamNumber()));
  if (mGhostView) mGhostView->ClearDraws();
  Rnd::Tunnel::PanelGroup* group = Group(mIndex);
  if (group) group->SetMesh(mMesh);
  if (mFxView) {
    mFxView->ClearTrans();
    mFxView->ClearDraws();
    for (Rnd::View* part : {mCatcher.View(), Rnd::View::Find(MakeString("ptr_%c", Letter(colourName)))}) {
      if (!part) continue;
      mFxView->AddTrans(part);
      mFxView->AddDraw(part);
    }
  }
  if (group) group->SetLevel(0);
  mStackRamp.SetRange(0, kStackSpan, kStackTicks);
  mStackRamp.SetTargetNear(0);
  SetLeader(false);
}

TnlActivator::~TnlActivator() {
  if (mIntroView) mIntroView->SetShowing(false);
  if (mMesh) mMesh->SetShowing(false);
  ShowRot(false);
  if (mView->LocalView() && mRotView) mView->LocalView()->RemoveDraw(mRotView);
}

void TnlActivator::ShowRot(bool on) const {
  if (mRotView) mRotView->SetShowing(on);
}

void TnlActivator::SetLeader(bool on) const {
  if (!mLeader) return;
  if (mFxView) {
    mFxView->RemoveTrans(mLeader);
    if (on) mFxView->AddTrans(mLeader);
  }
  mLeader->SetShowing(on);
}

void TnlActivator::SetGhost(bool on) {
  mGhost = on;
  if (mStackPlace != 0 || !mGhostView || mTrack == -1) return;
  if (on) {
    mView->Tunnel()->GhostOn(mTrack, mGhostView);
  } else {
    mView->Tunnel()->GhostOff(mTrack);
  }
}

void TnlActivator::SetPlayback(bool on) {
  ShowRot(!on);
  mPlayback = on;
  // SetGhost overwrites mGhost, so the setting is kept aside and restored; it decides whether the
  // ghosts return when playback ends.
  const bool ghost = mGhost;
  SetGhost(on ? false : ghost);
  mGhost = ghost;
}

void TnlActivator::Select(int track, int stackPlace, int mode) {
  // Needs the old track and stack place, so it must run before they are overwritten. While a
  // change is pending, ShowGhosts has not yet run for the old track.
  if (!mGhostPending && mStackPlace == 0 && mGhost && !mPlayback && mTrack != -1) mView->Tunnel()->GhostOff(mTrack);
  mGhostPending = true;
  mStackPlace = stackPlace;
  mTrack = track;
  if (track == -1) ShowRot(false);
  // Tracks lie an eighth of a turn apart, counted backwards: track 0 is at a full turn, track 2 at
  // three quarters of one.
  mTargetAngle = (1.0f - static_cast<float>(track) * 0.125f) * kFullTurn;
  mStackRamp.SetTarget(static_cast<float>(stackPlace) / 3.0f);
  mPointer.SetMode(mode);
  if (mCatcher.View()) {
    mCatcher.View()->SetShowing(Shows(mode, TrackMode::Pitch) || Shows(mode, TrackMode::Catch));
  }
}

bool TnlActivator::Turn() {
  if (mAngle == mTargetAngle) return true;
  // Finds the shorter way round. From 0.1 to 6.1 the plain difference is 6.0, but d becomes about
  // -0.28, so the marker turns back through zero. fmod keeps the sign of its argument, hence the
  // added full turn.
  float d = std::fmod(mTargetAngle - mAngle + kPi, kFullTurn);
  if (d < 0) d += kFullTurn;
  d -= kPi;
  const float step = d > 0 ? kTurnStep : -kTurnStep;
  // The last step lands exactly on the target, which the equality test above relies on. That call
  // still returns false; the next one reports the arrival.
  mAngle = std::abs(d) < std::abs(step) ? mTargetAngle : mAngle + step;
  if (mRotView) mRotView->SetLocalRot(TnlAxisTurn(mAngle));
  return false;
}

bool TnlActivator::Stack(float now) {
  if (!mStackRamp.Update(now)) return true;
  const float v = mStackRamp.Value();
  if (Rnd::Tunnel::PanelGroup* group = Group(mIndex)) {
    group->SetLevel(v);
    group->SetTransOffset(mBaseOffset + v * 0.5f);
    group->SetAimOffset(v * 0.5f);
  }
  return false;
}

void TnlActivator::ShowGhosts() const {
  if (mGhostView && mStackPlace == 0 && mGhost && !mPlayback && mTrack != -1) {
    mView->Tunnel()->GhostOn(mTrack, mGhostView);
  }
}

void TnlActivator::Update(float now, float nowMs) {
  // Both results are kept in variables so that both steps run; joined directly with &&, an
  // unfinished turn would hold up the stacking.
  const bool turned = Turn();
  const bool stacked = Stack(now);
  if (mGhostPending && turned && stacked) {
    mGhostPending = false;
    ShowGhosts();
  }
  if (!AppTunnel::Tutorial()) {
    // In each 240 ticks the first 121 are bright and the rest dim: tick 370 leaves 130 and dims.
    // Negative ticks leave a remainder of 0 or less, so nothing blinks in the count-in.
    const bool dim = mLowJuice && std::fmod(std::trunc(now), kBlinkTicks) >= kBlinkOff;
    const float alpha = dim ? 0.5f : 1.0f;
    mPointer.SetAlpha(alpha);
    mCatcher.SetAlpha(alpha);
  }
  switch (mIntroState) {
    case Intro::CountIn:
      if (mIntroView) {
        mIntroView->SetFrame(now);
        mIntroView->SetShowing(true);
      }
      if (now > kLastBar) {
        if (mMesh) mMesh->SetShowing(true);
        if (mView->Cam() && mView->LocalView() && mRotView) mView->LocalView()->RemoveDraw(mRotView);
        mIntroState = Intro::LastBar;
      }
      break;
    case Intro::LastBar:
      if (mIntroView) mIntroView->SetFrame(now);
      if (now > 0) {
        if (mIntroView) mIntroView->SetShowing(false);
        mIntroState = Intro::Playing;
      }
      break;
    case Intro::Playing:
      break;
  }
  mCatcher.Update(nowMs);
  mPointer.Update(nowMs);
}
