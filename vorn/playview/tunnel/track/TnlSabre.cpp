/*
 * Drives two displays of a player's phrase: panels that light its bars, and a ribbon through its
 * gems. The seeker stores a wanted range at once but hands it to the panels from Update, when the
 * old one has faded out. The sabre's Build lays out all points first; Update then reveals them,
 * and Strike sets levels that Update lets decay. Fades, decay and swing advance per Update call,
 * while the reveal follows music ticks.
 */
#include "vorn/playview/tunnel/track/TnlSabre.h"

#include <algorithm>
#include <cmath>

#include "vorn/core/Console.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/GameParams.h"
#include "vorn/music/level/LevelData.h"
#include "vorn/music/level/TrackData.h"
#include "vorn/playview/AnimFilters.h"
#include "vorn/playview/SongTicks.h"
#include "vorn/playview/tunnel/TnlShared.h"
#include "vorn/render/objects/effects/String.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/particles/ParticleSys.h"
#include "vorn/render/objects/tunnel/PanelGroup.h"
#include "vorn/render/objects/tunnel/Tunnel.h"

namespace {

constexpr float kPointTicks = 60;
constexpr float kRevealPerTick = 0.04f;
constexpr float kWallScale = 0.96f;
constexpr float kStrikeGain = 0.05f;
constexpr float kDecay = 0.02f;
constexpr float kGlowSize = 0.4f;
constexpr float kTwoPi = 6.2831853f;

Rnd::Tunnel::PanelGroup* Group(int index) {
  Rnd::Tunnel* tunnel = TheTunnel();
  return tunnel ? tunnel->GetPanelGroup(index) : nullptr;
}

Vector3 WallPoint(int track, float tick, float lane) {
  const Rnd::Tunnel* tunnel = TheTunnel();
  return tunnel ? tunnel->ScaledRingXfm(track, tick, lane, kWallScale).pos : Vector3{};
}

}  // namespace

TnlSeeker::TnlSeeker(int group, const Vector4& colour) : mColour{colour.x, colour.y, colour.z, 1}, mGroup(group) {
  const bool game = TheApp().GetGameKind() == static_cast<int>(GameKind::Game);
  Rnd::Mat* mat = Rnd::Mat::Find(game ? "seeker.mat" : "seeker_loop.mat");
  if (Rnd::Tunnel::PanelGroup* panels = Group(mGroup)) {
    panels->SetMat(mat);
    panels->SetColor(mColour);
  }
  SetShowing(true);
}

void TnlSeeker::ApplyRange() const {
  if (Rnd::Tunnel::PanelGroup* panels = Group(mGroup)) panels->SetRange(mFirstBar, mBarCount, mTrack);
}

void TnlSeeker::SetShowing(bool on) {
  mShowing = on;
  if (on) {
    ApplyRange();
  } else if (Rnd::Tunnel::PanelGroup* panels = Group(mGroup)) {
    panels->SetRange(0, 0, 0);
  }
}

// Only the stored range changes here. A call during a fade-in turns the fade round from its
// present alpha, and one during a fade-out just replaces the target.
void TnlSeeker::Set(int track, int firstBar, int count) {
  if (track == mTrack && firstBar == mFirstBar && count == mBarCount) return;
  mTrack = track;
  mFirstBar = firstBar;
  mBarCount = count;
  mFadeStep = -kFadeStep;
}

// Track and first bar are kept, but the zero count makes a later Set of the same range differ, so
// it fades in again.
void TnlSeeker::Clear() {
  if (mBarCount == 0) return;
  mBarCount = 0;
  mFadeStep = -kFadeStep;
}

void TnlSeeker::Update() {
  float alpha = mColour.w + mFadeStep;
  // The range moves only when the sum drops below 0, so the jump is not seen. With bars to show
  // the step turns positive; without, it becomes 0 and the alpha rests at 0.
  if (alpha < 0) {
    if (mShowing) ApplyRange();
    mFadeStep = mBarCount != 0 ? kFadeStep : 0;
    alpha = 0;
  } else if (alpha > 1) {
    alpha = 1;
  }
  // A finished fade-in keeps its positive step, so each further update clamps back to 1 and leaves
  // here without touching the panels.
  if (alpha == mColour.w) return;
  mColour.w = alpha;
  if (Rnd::Tunnel::PanelGroup* panels = Group(mGroup)) panels->SetColor(mColour);
}

TnlSabre::TnlSabre(int playerIndex, const ZuStr& colourName) : mPlayerIndex(playerIndex) {
  const char letter = colourName.Length() > 0 ? colourName[0] : '?';
  mString = TnlFind<Rnd::String>(MakeString("sabre_%c.str", letter));
  mGlowSystem = TnlFind<Rnd::ParticleSys>(MakeString("gem_glow%d.ps", mPlayerIndex));
  SetShowing(true);
  Clear();
}

TnlSabre::~TnlSabre() { Clear(); }

void TnlSabre::FreeGlows() {
  if (mGlowSystem) mGlowSystem->FreeAllParticles();
}

void TnlSabre::Clear() {
  FreeGlows();
  mPoints.clear();
  if (mString) mString->SetNumPoints(0);
  mWiggle = 0;
  mRevealed = 0;
  mFirstBar = mBarCount = mTrack = 0;
}

void TnlSabre::Refresh() {
  if (mBarCount == 0) return;
  // Clear zeroes the range, so it is copied first.
  const int track = mTrack, firstBar = mFirstBar, count = mBarCount;
  Clear();
  Build(track, firstBar, count);
}

void TnlSabre::SetShowing(bool on) {
  if (mString) mString->SetShowing(on);
}

bool TnlSabre::IsShowing() const { return mString && mString->Showing(); }

void TnlSabre::Build(int track, int firstBar, int count) {
  // A range without gems leaves no points and is therefore built anew on each call.
  if (track == mTrack && firstBar == mFirstBar && count == mBarCount && !mPoints.empty()) return;
  FreeGlows();
  mPoints.clear();
  if (mString) mString->SetNumPoints(0);
  mTrack = track;
  mFirstBar = firstBar;
  mBarCount = count;
  mRevealed = 0;
  mWiggle = mLevel = mGlowFloor = mGlow = 0;
  LevelData* level = TheApp().GetLevelData();
  const TrackData* data = level && track >= 0 && track < level->GetNumTracks() ? level->GetTrack(track) : nullptr;
  if (data) {
    for (int bar = firstBar; bar < firstBar + count; ++bar) {
      for (const TrackGem& gem : data->GemsAt(bar)) {
        AddGem(static_cast<float>(gem.tick) + static_cast<float>(bar) * kBarTicks, TnlLaneOffset(gem.value));
      }
    }
  }
  // The next Update with at least two points puts its own tick here, so the reveal counts from
  // then and not from the build.
  mStartTick = kNotStarted;
}

void TnlSabre::AddGem(float tick, float lane) {
  if (mPoints.empty()) {
    AddPoint(tick, lane, true);
    return;
  }
  // This must be a copy: AddPoint grows the vector and could leave a reference dangling.
  const TnlSabrePoint last = mPoints.back();
  // Two gems on one tick have no line between them.
  if (tick > last.tick) {
    const float slope = (lane - last.lane) / (tick - last.tick);
    // Gems at ticks 0 and 240 on lanes 0.2 and 0.6 get points at 60, 120 and 180 on lanes 0.3, 0.4
    // and 0.5. The strict comparison keeps the second gem's own tick from being filled twice.
    for (float t = last.tick + kPointTicks; t < tick; t += kPointTicks) {
      AddPoint(t, slope * t + (last.lane - slope * last.tick), false);
    }
  }
  AddPoint(tick, lane, true);
}

void TnlSabre::AddPoint(float tick, float lane, bool isGem) {
  const Vector3 pos = WallPoint(mTrack, tick, lane);
  if (isGem && mGlowSystem) {
    if (Rnd::Particle* glow = mGlowSystem->AllocParticle()) {
      glow->pos = pos;
      glow->col = {1, 1, 1, 1};
      // Update overwrites the size with the shared glow level, which stays 0 after a build until
      // the first Strike.
      glow->size = 0;
    }
  }
  mPoints.push_back({pos, tick, lane, isGem});
}

void TnlSabre::Strike(int count, float tick) {
  if (mPoints.size() < 2 || tick < static_cast<float>(mFirstBar) * kBarTicks) return;
  mStrikeTick = tick;
  // A count of 4 gives level 0.2, swing 0.53, and a glow that starts at 0.63 and sinks to 0.3.
  // From 20 on the level is 1, and the glow starts at its floor of 1.1.
  const float x = std::clamp(static_cast<float>(count) * kStrikeGain, 0.0f, 1.0f);
  mLevel = x;
  mWiggle = std::min(x + 0.33f, 1.0f);
  mGlowFloor = x + 0.1f;
  mGlow = mWiggle + 0.1f;
}

void TnlSabre::Update(float now) {
  if (mPoints.size() < 2) return;
  if (mStartTick == kNotStarted) mStartTick = now;
  const int total = static_cast<int>(mPoints.size());
  if (mRevealed < total) {
    // 110 ticks after the start this gives 4 points. The ribbon's point count is set before the
    // loop writes the new positions.
    const int n = std::clamp(static_cast<int>((now - mStartTick) * kRevealPerTick), 0, total);
    if (mString && mString->NumPoints() != n) mString->SetNumPoints(n);
    for (int k = mRevealed; k < n; ++k) {
      if (mString) mString->SetPointPos(k, mPoints[k].pos);
      mRevealed = k + 1;
    }
  }
  Wiggle(now);
  mFrame += 1;
  if (mGlowSystem) {
    for (Rnd::Particle* glow = mGlowSystem->FirstParticle(); glow; glow = glow->next) glow->size = mGlow * kGlowSize;
  }
  mGlow = std::max(mGlow - kDecay, mGlowFloor);
}

void TnlSabre::Wiggle(float /*now*/) {
  if (mWiggle == 0) return;
  // The swing is lowered after the zero test, so the update that reaches 0 still runs the loop and
  // puts the points back on their own lanes.
  mWiggle = std::max(mWiggle - kDecay, 0.0f);
  // The swing makes 0.1 turns per update at level 0 and 0.2 at level 1, so a longer streak swings
  // faster.
  const float omega = (mLevel * 0.1f + 0.1f) * kTwoPi;
  float a = 0.4f * mWiggle * std::sin(omega * mFrame);
  for (int k = 0; k < mRevealed; ++k) {
    const TnlSabrePoint& point = mPoints[k];
    if (point.tick < mStrikeTick || point.isGem) continue;
    // An amplitude of 0.1 moves successive in-between points by -0.09, 0.081 and so on. Gem points
    // are skipped, so the ribbon stays on its glows.
    a *= -0.9f;
    if (mString) mString->SetPointPos(k, WallPoint(mTrack, point.tick, point.lane + a));
  }
}
