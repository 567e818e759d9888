/*
 * Drives the tunnel's effects from the music position handed to each Update. A Start call sets an
 * effect up and shows it or restarts its particles; later updates move it along its path, stop it
 * and put it back to idle, so updates have to keep coming until then. Most scene objects are found
 * by name, belong to the scene and may be missing, hence the null checks; the freestyle string and
 * its head are created and owned here. Destructors undo what was changed in borrowed objects.
 */
#include "vorn/playview/tunnel/TnlEffects.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "vorn/core/Console.h"
#include "vorn/core/Random.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/GrooveWorld.h"
#include "vorn/game/players/ForceFeedbackMgr.h"
#include "vorn/music/synth/SoundEffects.h"
#include "vorn/playview/AnimFilters.h"
#include "vorn/playview/SongTicks.h"
#include "vorn/playview/tunnel/TnlColours.h"
#include "vorn/playview/tunnel/TnlPlayerView.h"
#include "vorn/playview/tunnel/TnlShared.h"
#include "vorn/render/core/Generator.h"
#include "vorn/render/core/View.h"
#include "vorn/render/core/anim/TransAnim.h"
#include "vorn/render/core/math/Quat.h"
#include "vorn/render/objects/effects/String.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/particles/ParticleSys.h"
#include "vorn/render/objects/tunnel/Tunnel.h"

namespace {

constexpr float kFirePathSpeed = 4;
constexpr float kBumpReach = 800;
constexpr float kBumpEmits = 500;
constexpr float kBumpShows = 1500;
constexpr float kCripOut = 6;
constexpr float kCripBack = -3;
constexpr float kCripTurn = 6500;
// A distance along the tunnel, not a playing time: at four ticks a tick the head covers 11520
// ticks in 2880 ticks of music.
constexpr float kFreestyleRun = 11520;
constexpr float kFreestyleSpeed = 4;
constexpr int kFreestyleSpacing = 100;
constexpr float kGlintChance = 0.2;
constexpr float kGlowFade = 0.15f;
// Both arms limits count from the start: emission ends at 7680 and the view goes at 9600, which
// leaves the last particles 1920 ticks to die out.
constexpr float kArmsEmit = 7680;
constexpr float kArmsShow = 9600;

}  // namespace

TnlMultFx::TnlMultFx() : mFx(TnlFind<Rnd::ParticleSys>("multfx.ps")), mFxA(TnlFind<Rnd::ParticleSys>("multfxa.ps")) {
  mPlay.SetAnim(TnlFind<Rnd::Animatable>("multfx.path"));
}

void TnlMultFx::Start(float from, float to) {
  mPlay.Play(from, to);
  mFx.Restart();
  mFxA.Restart();
  mActive = true;
}

void TnlMultFx::Update(float now) {
  if (mFx.System()) mFx.System()->SetFrame(now);
  // The flag makes the stop happen once, not on every update after the animation has ended.
  if (!mPlay.Update(now) && mActive) {
    mFx.Stop();
    mFxA.Stop();
    mActive = false;
  }
}

TnlFire::TnlFire(const ZuStr& name, int id)
    : mFx(TnlFind<Rnd::ParticleSys>(MakeString("%s.ps", name.c_str()))),
      mFxA(TnlFind<Rnd::ParticleSys>(MakeString("%sa.ps", name.c_str()))),
      mId(id) {
  mPath = TnlFind<Rnd::TransAnim>("fx.path");
  mView = TnlFind<Rnd::View>(MakeString("%s.view", name.c_str()));
}

bool TnlFire::Start(int id, int track, float from, float to, const Vector4& colour, const Vector4& colour2) {
  if (mActive || id != mId) return false;
  // Start is not told the current tick, so it leaves this mark for the next Update to replace.
  mStartTick = kArmed;
  mTo = to;
  mFrom = from;
  mFx.SetColour(colour);
  mFxA.SetColour(colour2);
  // Tracks lie an eighth of a turn apart: track 2 gives −4 · π/8, a quarter turn backwards.
  const Matrix3 turn = TnlAxisTurn(static_cast<float>(-2 * track) * kPi * 0.125f);
  for (const TnlPsHolder* holder : {&mFx, &mFxA}) {
    if (holder->System()) holder->System()->SetLocalRot(turn);
  }
  const Rnd::Tunnel* tunnel = TheTunnel();
  Matrix3 aim;
  Matrix3::Multiply(turn, tunnel ? tunnel->PathTransform(from).rot : Matrix3{}, aim);
  mFx.Aim(aim);
  mFxA.Aim(aim);
  mFx.Restart();
  mFxA.Restart();
  mActive = true;
  return true;
}

void TnlFire::Update(float now, float ms) {
  if (mView) mView->SetFrame(ms);
  // Taking the tick here makes the path begin exactly at mFrom, however long after Start the first
  // update comes.
  if (mStartTick == kArmed) mStartTick = now;
  if (!mActive) return;
  // With mFrom 1000 and mTo 3000 the fire covers 2000 path frames and ends after 500 ticks.
  const float frame = mFrom + (now - mStartTick) * kFirePathSpeed;
  if (mPath) {
    // The path object is shared by all fires, so it must be pointed at this view before its frame
    // is set; otherwise it would move the view of the fire that used it last.
    mPath->SetTrans(mView);
    mPath->SetFrame(frame);
  }
  if (frame > mTo) {
    mFx.Stop();
    mFxA.Stop();
    mActive = false;
  }
}

TnlBumpFx::TnlBumpFx(int index) {
  mGen = TnlFind<Rnd::Generator>(MakeString("bumpfx%d.mgen", index));
  mMat = TnlFind<Rnd::Mat>(MakeString("bumpfx%d.mat", index));
  mPath = TnlFind<Rnd::TransAnim>(MakeString("bumpfx%d.tnm", index));
  if (!mGen) return;
  // The low end alone is remembered, and both ends are later set to it.
  mSavedRate = mGen->GetRateGen().low;
  mGen->SetRateGen(kNoBirths, kNoBirths);
  mGen->SetShowing(false);
}

TnlBumpFx::~TnlBumpFx() {
  // The generator outlives this object. Left at kNoBirths, it would hand that value to the next
  // TnlBumpFx as its saved rate.
  if (mGen) mGen->SetRateGen(mSavedRate, mSavedRate);
}

void TnlBumpFx::Start(int track, const ZuStr& colourName, bool forward, float pathOffset) {
  mState = State::Emitting;
  mForward = forward;
  mPathOffset = pathOffset;
  if (mGen) {
    mGen->SetRateGen(mSavedRate, mSavedRate);
    // Generator frames count from the start tick, so the next birth time left by the previous run
    // has to go back to 0 as well.
    mGen->SetNextGenFrame(0);
  }
  // A path without rotation keys cannot be turned towards the track.
  if (mPath && !mPath->RotKeys().empty()) {
    // Track 2 gives (1 − 0.25) of a full turn. Only the first key is rewritten.
    mPath->RotKeys().front().value = Quat::FromEuler({0, (1.0f - static_cast<float>(track) * 0.125f) * kFullTurn, 0});
    mPath->SortRotKeys();
  }
  if (mMat) mMat->SetEmissive(ColourFromName(colourName));
  if (mGen) mGen->SetShowing(true);
}

void TnlBumpFx::Update(float now) {
  switch (mState) {
    case State::Idle:
      // Start gets no tick either; while idle the start tick follows the music, so a run counts
      // from the last idle update.
      mStartTick = now;
      return;
    case State::Emitting: {
      const float from = now + mPathOffset;
      // The stretch of path moves with the music: at tick 1000 with offset 200 it runs from 1200
      // to 2000 forwards, or from 1200 to 400 backwards.
      if (mGen) mGen->SetPath(mGen->GetPath(), from, mForward ? from + kBumpReach : from - kBumpReach);
      if (now - mStartTick > kBumpEmits) {
        mState = State::Fading;
        if (mGen) mGen->SetRateGen(kNoBirths, kNoBirths);
      }
      break;
    }
    case State::Fading:
      if (now - mStartTick > kBumpShows) {
        mState = State::Idle;
        if (mGen) mGen->SetShowing(false);
      }
      break;
  }
  if (mGen) mGen->SetFrame(now - mStartTick);
}

TnlCripFx::TnlCripFx(int index, float msPerTick) : mMsPerTick(msPerTick) {
  mView = TnlFind<Rnd::View>(MakeString("cripfx%d.view", index));
  mPath = TnlFind<Rnd::TransAnim>(MakeString("cripfx%d.path", index));
  mSystem = TnlFind<Rnd::ParticleSys>(MakeString("cripfx%d.ps", index));
  if (mView) mView->SetShowing(false);
}

void TnlCripFx::Start(const std::vector<TnlPlayerView*>& victims, float start) {
  mState = State::Outward;
  // The pointers are kept for the whole flight and used at the hit, so the views must live until
  // then.
  mVictims = victims;
  if (mPath) {
    SetAnimSpeed(*mPath, kCripOut * mMsPerTick);
    // The offset makes path frame and music equal at `start`. At 0.5 ms a tick the speed is 3, and
    // a start of 1000 gives −2000: tick 1000 is frame 1000, tick 1100 is frame 1300.
    SetAnimOffset(*mPath, start - start * kCripOut * mMsPerTick);
  }
  if (mView) mView->SetShowing(true);
}

void TnlCripFx::Update(float now) {
  if (mView) mView->SetFrame(now * mMsPerTick);
  if (mState == State::Idle) return;
  float frame = now;
  if (mPath) {
    mPath->SetFrame(now);
    frame = mPath->FilteredFrame();
  }
  switch (mState) {
    case State::Outward:
      // The way out ends once the path is more than 6500 ticks ahead of the music.
      if (now + kCripTurn < frame) {
        if (mPath) SetAnimSpeed(*mPath, kCripBack * mMsPerTick);
        mState = State::Returning;
      }
      break;
    case State::Returning:
      // The projectile is back when the music has overtaken its path frame.
      if (frame < now) {
        const GrooveWorld* world = TheApp().GetWorld();
        for (TnlPlayerView* victim : mVictims) {
          PlaySound("SND_CRIPPLER_HIT");
          victim->SetCripStart(now);
          if (world && world->GetForceFeedback()) {
            world->GetForceFeedback()->PlayerPattern2(victim->GetPlayer());
          }
        }
        mHitTick = now;
        mState = State::Hit;
      }
      break;
    case State::Hit:
      // Hit lasts from one update to the next, so a caller that reads the state in between can see
      // it; the victims were already struck on entering it.
      mState = State::Idle;
      if (mView) mView->SetShowing(false);
      if (mSystem) mSystem->FreeAllParticles();
      break;
    case State::Idle:
      break;
  }
}

TnlFreestyleFx::TnlFreestyleFx() {
  mString = Rnd::Create<Rnd::String>(TnlMakeObjectName());
  mHead = Rnd::Create<Rnd::Mesh>(TnlMakeObjectName());
  mView = TnlFind<Rnd::View>("tnl transparent");
  // No tick has a point yet, so that the first update places every one.
  mPointTicks.fill(INT_MIN);
  mString->SetMat(TnlFind<Rnd::Mat>("snake.mat"));
  mString->SetNumPoints(kPoints);
  mString->SetWidth(0.2f);
  mString->SetShowing(false);
  if (mView) mView->AddDraw(mString.get());
  if (const Rnd::Mesh* head = TnlFind<Rnd::Mesh>("snake head.mesh")) mHead->Copy(head, 0);
  mString->AddDraw(mHead.get());
}

TnlFreestyleFx::~TnlFreestyleFx() {
  // The view and the string hold plain pointers to what the unique_ptrs are about to free, so both
  // must be taken out of the draw lists first.
  if (mView) mView->RemoveDraw(mString.get());
  mString->RemoveDraw(mHead.get());
}

void TnlFreestyleFx::Start(int track, const Vector4& colour, float now, float phase, float direction) {
  mString->SetShowing(true);
  mTrack = track;
  mStartTick = now;
  mEndTick = now + kFreestyleRun;
  mColour = colour;
  mPhase = phase;
  mDirection = direction;
  for (int k = 0; k < kPoints; ++k) mString->SetPointColor(k, colour);
}

// Ring positions are computed only for ticks that no point holds yet; otherwise the position is
// copied from the point that has it.
void TnlFreestyleFx::PlacePoint(int tick, int point) {
  if (mPointTicks[point] == tick) return;
  const auto same = std::find(mPointTicks.begin(), mPointTicks.end(), tick);
  if (same != mPointTicks.end()) {
    mString->SetPointPos(point, mString->PointAt(static_cast<int>(same - mPointTicks.begin())).pos);
  } else {
    // One bar is a full circle. With phase 0 and direction 1, tick 0 gives lane 0.5 and scale
    // 0.95, and a quarter bar later lane 1 and scale 0.75.
    const float a = static_cast<float>(tick) * kPi / (kBarTicks / 2);
    const float lane = static_cast<float>(std::sin(mPhase + a) * 0.5 + 0.5);
    const float scale = static_cast<float>(std::cos(mPhase + a) * (mDirection * 0.2f) + 0.75);
    const Rnd::Tunnel* tunnel = TheTunnel();
    if (tunnel) mString->SetPointPos(point, tunnel->ScaledRingXfm(mTrack, static_cast<float>(tick), lane, scale).pos);
  }
  mPointTicks[point] = tick;
}

void TnlFreestyleFx::Update(float now) {
  // A repeated tick is skipped, since each pass fades the glow and may add a glint even when the
  // music stands still.
  if (mStartTick == kIdle || now == mLastNow) return;
  const int head = static_cast<int>(mStartTick + (now - mStartTick) * kFreestyleSpeed);
  mLastNow = now;
  if (mEndTick < static_cast<float>(head)) {
    mStartTick = kIdle;
    mString->SetShowing(false);
  }
  // Runs from the tail to the head so that positions can be handed down. When the head goes from
  // 1000 to 1100, point 1 needs tick 1000 and copies it from point 0 before point 0 is
  // overwritten.
  for (int k = kPoints - 1; k >= 0; --k) {
    // Ticks snap to multiples of 100: head 1234 puts point 2 at (12 − 2) · 100 = 1000.
    PlacePoint((head / kFreestyleSpacing - k) * kFreestyleSpacing, k);
    float& glow = mGlow[k];
    glow = std::max(glow, 0.0f);
    mString->SetPointColor(
        k, {std::min(glow + mColour.x, 1.0f), std::min(glow + mColour.y, 1.0f), std::min(glow + mColour.z, 1.0f), 1});
    // The fade is per update, not per tick: a glow of 1 is visible for seven updates.
    glow = std::max(glow - kGlowFade, 0.0f);
  }
  mHead->SetLocalPos(mString->PointAt(0).pos);
  mHead->UpdateWorldXfm();
  // About one update in five lights four neighbouring points, brightest in the middle: s = 5 adds
  // 0.5, 1, 1 and 0.5 to points 5 to 8. It shows from the next update, as the colours are already
  // set.
  if (static_cast<double>(SharedRand.Unit()) < kGlintChance) {
    const int s = SharedRand.Range(0, kPoints - 3);
    mGlow[s] += 0.5f;
    mGlow[s + 1] += 1;
    mGlow[s + 2] += 1;
    mGlow[s + 3] += 0.5f;
  }
}

TnlArms::TnlArms() {
  mView = TnlFind<Rnd::View>("arms.view");
  if (mView) {
    mView->SetShowing(false);
    for (int n = 1; n <= 4; ++n) {
      // Takes the arms out of the players' own views, so that they are drawn where AttachTo puts
      // them.
      if (Rnd::View* local = Rnd::View::Find(MakeString("tnl local%d.view", n))) local->RemoveDraw(mView);
    }
  }
  for (int i = 0; i < 3; ++i) mSystems.emplace_back(TnlFind<Rnd::ParticleSys>(MakeString("arms%d.ps", i)));
}

void TnlArms::AttachTo(Rnd::Drawable& list) const {
  if (!mView) return;
  // Removing first keeps a repeated attach from listing the view twice.
  list.RemoveDraw(mView);
  list.AddDraw(mView, TheTunnel());
}

void TnlArms::Start(float now) {
  mStartTick = now;
  for (const TnlPsHolder& holder : mSystems) holder.Restart();
  if (mView) mView->SetShowing(true);
}

void TnlArms::Update(float now) {
  const float d = now - mStartTick;
  // Covers idle as well: kIdle is so large that the difference is negative.
  if (d < 0) return;
  if (d < kArmsShow) {
    if (mView) mView->SetFrame(now);
    if (d >= kArmsEmit) {
      for (const TnlPsHolder& holder : mSystems) holder.Stop();
    }
    return;
  }
  mStartTick = kIdle;
  if (mView) mView->SetShowing(false);
}

TnlArrow::TnlArrow(int track) { mMesh = TnlFind<Rnd::Mesh>(MakeString("arrow%d.mesh", track)); }

TnlArrow::~TnlArrow() {
  for (int slot = 0; slot < kSlots; ++slot) Clear(slot);
}

void TnlArrow::Attach(const TnlPlayerView& view, float expiryMs) {
  // Camera numbers count from 1 and slots from 0, so camera 4 uses slot 3.
  const int slot = view.CamNumber() - 1;
  if (slot < 0 || slot >= kSlots || !view.LocalView() || !mMesh) return;
  // The slot may still hold an arrow; without this the mesh would be added to the view a second
  // time.
  Clear(slot);
  view.LocalView()->AddDraw(mMesh);
  mSlots[slot] = view.LocalView();
  mExpiry[slot] = expiryMs;
}

void TnlArrow::Clear(int slot) {
  if (mSlots[slot] && mMesh) mSlots[slot]->RemoveDraw(mMesh);
  mSlots[slot] = nullptr;
}

void TnlArrow::Expire(float ms) {
  for (int slot = 0; slot < kSlots; ++slot) {
    if (mExpiry[slot] < ms) {
      Clear(slot);
      // A far expiry keeps an empty slot from being cleared again on each call.
      mExpiry[slot] = 1.0e9f;
    }
  }
}
