#pragma once

#include <array>

#include "vorn/playview/hud/Ramp.h"
#include "vorn/playview/tunnel/TnlActivator.h"
#include "vorn/playview/tunnel/track/TnlGrid.h"
#include "vorn/playview/tunnel/track/TnlSabre.h"

class AppTunnel;
class Player;
namespace Rnd {
class Cam;
class TransAnim;
class Transformable;
class View;
}  // namespace Rnd

/// What the tunnel draws for one player, local or remote: the activator, the beat grid, the sabre and the seeker,
/// and the moves of the player's camera: the slide along the tunnel with the player's panel group, the flight of the
/// count-in, and the shake when a crippler hits. A player without a controller has camera number 0 and no camera;
/// its local view is that of number 0, "tnl local0.view", where the render file has one.
class TnlPlayerView {
 public:
  static constexpr float kShakeTicks = 5000;

  TnlPlayerView(Player* player, int index, AppTunnel* tunnel);
  TnlPlayerView(const TnlPlayerView&) = delete;
  TnlPlayerView& operator=(const TnlPlayerView&) = delete;
  ~TnlPlayerView();

  void Update(float now, float nowMs);
  /// A crippler hit the player; a running shake starts again.
  void SetCripStart(float tick) { mCripStart = tick; }

  Player* GetPlayer() const { return mPlayer; }
  int Index() const { return mIndex; }
  int CamNumber() const { return mCamNumber; }
  Rnd::Cam* Cam() const { return mCam; }
  Rnd::View* LocalView() const { return mLocalView; }
  AppTunnel* Tunnel() const { return mTunnel; }
  const Rnd::TransAnim* IntroAnim() const { return mIntroAnim; }
  float CripStart() const { return mCripStart; }
  TnlActivator& Activator() { return mActivator; }
  const TnlActivator& Activator() const { return mActivator; }
  TnlGrid& Grid() { return mGrid; }
  const TnlGrid& Grid() const { return mGrid; }
  TnlSabre& Sabre() { return mSabre; }
  TnlSeeker& Seeker() { return mSeeker; }

 private:
  static constexpr float kNoShake = 1.0e9f;

  int mCamNumber;
  float mCripStart = kNoShake;
  Rnd::TransAnim* mCripActPath = nullptr;
  Rnd::Transformable* mCripActTarget = nullptr;
  Rnd::TransAnim* mCripCamPath = nullptr;
  Rnd::Transformable* mCamFx = nullptr;
  Rnd::Cam* mCam = nullptr;
  Rnd::TransAnim* mIntroAnim = nullptr;
  Rnd::View* mLocalView = nullptr;
  AppTunnel* mTunnel;
  int mIndex;
  Player* mPlayer;
  TnlActivator mActivator;
  TnlGrid mGrid;
  TnlSabre mSabre;
  TnlSeeker mSeeker;
};

/// Moves the first local player's camera between its split-screen place and the full screen of playback, in 480
/// ticks; the other players' views hide while it is full and come back once it has returned.
class TnlCamIntro {
 public:
  enum class State { ToFull = 0, ToSplit = 1, AtRest = 2 };

  /// In playback it starts at full screen.
  TnlCamIntro(int players, bool playback);

  void GoFull();
  void GoSplit();
  void Update(float now);

  State GetState() const { return mState; }
  float Value() const { return mRamp.Value(); }

 private:
  void ShowOthers(bool on) const;

  Rnd::Cam* mCam = nullptr;
  Rnd::Cam* mCamZ = nullptr;
  std::array<Rnd::Cam*, 4> mOuterCams{};
  std::array<Rnd::View*, 4> mLocalViews{};
  int mPlayers;
  State mState = State::AtRest;
  Ramp mRamp;
  float mFromPitch = 0;
  float mToPitch = 0.488692f;
  Vector3 mFromPos;
  Vector3 mToPos = {0, -0.5f, 0};
  std::array<float, 4> mFromRect{};
  std::array<float, 4> mToRect = {0, 0.1f, 1, 0.8f};
  float mFromFov = 0;
  float mToFov = 1.39626f;
};
