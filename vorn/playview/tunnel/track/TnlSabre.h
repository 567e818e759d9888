#pragma once

#include <vector>

#include "vorn/core/ZuStr.h"
#include "vorn/render/core/math/Vector.h"

namespace Rnd {
class ParticleSys;
class String;
}  // namespace Rnd

/// Lights the run of bars where a player's next phrase lies, through the tunnel's panel group of the player. A new
/// range fades the old one out in five frames, moves it while it is invisible, and fades the new one in.
class TnlSeeker {
 public:
  static constexpr float kFadeStep = 0.2f;

  /// Uses "seeker.mat" in a game and "seeker_loop.mat" otherwise.
  TnlSeeker(int group, const Vector4& colour);

  /// A hidden seeker still fades, but the panels keep their old range until it shows again.
  void SetShowing(bool on);
  void Set(int track, int firstBar, int count);
  void Clear();
  void Update();

  bool Showing() const { return mShowing; }
  int FirstBar() const { return mFirstBar; }
  int BarCount() const { return mBarCount; }
  int Track() const { return mTrack; }
  float Alpha() const { return mColour.w; }

 private:
  void ApplyRange() const;

  bool mShowing = true;
  int mFirstBar = -1;
  int mBarCount = 0;
  int mTrack = -1;
  Vector4 mColour;
  float mFadeStep = 0;
  int mGroup;
};

/// One point of a sabre's ribbon: on a gem, or in between two gems every 60 ticks.
struct TnlSabrePoint {
  Vector3 pos;
  float tick;
  float lane;
  bool isGem;
};

/// A ribbon along the tunnel through the gems of the bars that the seeker shows, with a glow on every gem. It grows
/// a point every 25 ticks once built, and after a catch its in-between points swing sideways for a moment.
class TnlSabre {
 public:
  /// The ribbon "sabre_<c>.str" with the first letter of the colour's name, and the glows "gem_glow<index>.ps".
  TnlSabre(int playerIndex, const ZuStr& colourName);
  TnlSabre(const TnlSabre&) = delete;
  TnlSabre& operator=(const TnlSabre&) = delete;
  ~TnlSabre();

  /// The gems of `count` bars from `firstBar` on the track; the same range again keeps what is built.
  void Build(int track, int firstBar, int count);
  void Clear();
  void Refresh();
  void SetShowing(bool on);
  bool IsShowing() const;
  /// A catch of the phrase's `count`th gem at `tick`.
  void Strike(int count, float tick);
  void Update(float now);

  const std::vector<TnlSabrePoint>& Points() const { return mPoints; }
  int Revealed() const { return mRevealed; }
  float WiggleLevel() const { return mWiggle; }
  float Glow() const { return mGlow; }

 private:
  static constexpr float kNotStarted = 1.0e9f;

  void FreeGlows();
  void AddGem(float tick, float lane);
  void AddPoint(float tick, float lane, bool isGem);
  /// Swings the in-between points after the last strike sideways, alternating and shrinking point by point.
  void Wiggle(float now);

  std::vector<TnlSabrePoint> mPoints;
  int mRevealed = 0;
  Rnd::String* mString = nullptr;
  int mFirstBar = 0;
  int mBarCount = 0;
  int mTrack = 0;
  int mPlayerIndex;
  float mStartTick = kNotStarted;
  float mWiggle = 0;
  float mLevel = 0;
  float mStrikeTick = 0;
  float mFrame = 0;
  float mGlowFloor = 0;
  float mGlow = 0;
  Rnd::ParticleSys* mGlowSystem = nullptr;
};
