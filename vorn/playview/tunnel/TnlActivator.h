#pragma once

#include <array>
#include <vector>

#include "vorn/core/ZuStr.h"
#include "vorn/playview/hud/Ramp.h"
#include "vorn/playview/tunnel/TnlShared.h"

class TnlPlayerView;
namespace Rnd {
class Animatable;
class Mat;
class Mesh;
class ParticleSys;
class Tex;
class View;
}  // namespace Rnd

/// The three lane targets that the activator carries; the struck lane lights for ten frames, and the view
/// "catcher_<colour>" plays that lane's 100 frames at two a frame. It is shown only on riff and catch tracks.
class TnlCatcher {
 public:
  static constexpr int kLanes = 3;

  explicit TnlCatcher(const ZuStr& colourName);

  /// With a multiplier the body shows the moving multiplier texture.
  void SetLit(bool on);
  /// Nothing while the catcher is hidden, or for a lane outside 0 to 2.
  void Strike(int lane);
  void ResetMats() const;
  void SetAlpha(float alpha) const;
  void Update(float nowMs);

  Rnd::View* View() const { return mView; }
  int Lane() const { return mLane; }
  bool Lit() const { return mLit; }

 private:
  static constexpr int kLaneFrames = 100;

  Rnd::View* mView = nullptr;
  int mLane = 0;
  std::array<Rnd::Mesh*, kLanes> mLaneMeshes{};
  Rnd::Mat* mUpMat = nullptr;
  Rnd::Mat* mDownMat = nullptr;
  Rnd::Mat* mMat = nullptr;
  Rnd::Tex* mOffTex = nullptr;
  Rnd::Tex* mOnTex = nullptr;
  Rnd::Animatable* mMultAnim = nullptr;
  bool mLit = false;
  int mLaneFrames = 100000000;
};

/// The instrument marker of the activator: an axe, a scratch plate or a microphone by the track's mode. It spins
/// while the axe button holds, and slides across with the now-bar value.
class TnlPointer {
 public:
  explicit TnlPointer(const ZuStr& colourName);

  /// The track's mode: 1 axe, 3 scratch and 4 vocal show their pair; other modes show none.
  void SetMode(int mode);
  /// Nothing while the pointer is hidden. An automatic press lets go by itself 300 ms later.
  void AxeOn(bool autoRelease);
  void AxeOff();
  void SetNowBar(float x);
  void SetAlpha(float alpha) const;
  void Update(float nowMs);

  bool Spinning() const { return mSpinning; }
  float NowBar() const { return mNowBar; }
  const std::vector<TnlMeshPair>& Pairs() const { return mPairs; }

 private:
  static constexpr float kNoRelease = 1.0e9f;
  static constexpr float kReleaseAtNext = -1.0e9f;

  std::vector<TnlMeshPair> mPairs;
  Rnd::View* mView = nullptr;
  Rnd::View* mSpinView = nullptr;
  float mLastMs = 0;
  float mSpinMs = 0;
  bool mSpinning = false;
  float mNowBar = 0.5f;
  Ramp mAxeRamp;
  float mReleaseMs = kNoRelease;
};

/// What a player steers around the tunnel: the marker that turns to the player's track and rides its panel group,
/// with the catcher and the pointer. It counts the player in while the ticks are negative, blinks while the juice
/// runs low, and can carry the leader marker.
class TnlActivator {
 public:
  enum class Intro { CountIn = 0, LastBar = 1, Playing = 2 };

  TnlActivator(int index, const ZuStr& colourName, TnlPlayerView* owner);
  TnlActivator(const TnlActivator&) = delete;
  TnlActivator& operator=(const TnlActivator&) = delete;
  ~TnlActivator();

  void Update(float now, float nowMs);
  /// The player chose a track (−1: it left) at a place among the players there, on a track of that mode.
  void Select(int track, int stackPlace, int mode);
  void ShowRot(bool on) const;
  void SetLeader(bool on) const;
  void SetGhost(bool on);
  void SetPlayback(bool on);
  void SetLowJuice(bool on) { mLowJuice = on; }

  TnlCatcher& Catcher() { return mCatcher; }
  TnlPointer& Pointer() { return mPointer; }
  int Track() const { return mTrack; }
  int StackPlace() const { return mStackPlace; }
  bool GhostPending() const { return mGhostPending; }
  bool Ghost() const { return mGhost; }
  bool Playback() const { return mPlayback; }
  bool LowJuice() const { return mLowJuice; }
  float Angle() const { return mAngle; }
  float BaseOffset() const { return mBaseOffset; }
  Intro IntroState() const { return mIntroState; }

 private:
  /// Turns towards the target; false while it moves.
  bool Turn();
  bool Stack(float now);
  void ShowGhosts() const;

  int mIndex;
  Rnd::View* mRotView = nullptr;
  Rnd::Mesh* mMesh = nullptr;
  Rnd::View* mIntroView = nullptr;
  Rnd::View* mFxView = nullptr;
  TnlPlayerView* mView;
  TnlPointer mPointer;
  TnlCatcher mCatcher;
  Intro mIntroState = Intro::CountIn;
  bool mGhostPending = false;
  float mTargetAngle = 0;
  float mAngle = 0;
  int mTrack = 0;
  int mStackPlace = 0;
  Ramp mStackRamp;
  bool mLowJuice = false;
  float mBaseOffset = -500;
  bool mGhost = false;
  bool mPlayback = false;
  Rnd::View* mGhostView = nullptr;
  Rnd::ParticleSys* mLeader = nullptr;
};
