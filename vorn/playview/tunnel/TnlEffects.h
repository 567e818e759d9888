#pragma once

// The effect objects that events of play set off on the tunnel. Each runs by the music position alone once started
// and returns to idle by itself; the tunnel builds them once and reuses them.

#include <array>
#include <memory>
#include <vector>

#include "vorn/core/ZuStr.h"
#include "vorn/playview/hud/Ramp.h"
#include "vorn/playview/tunnel/TnlShared.h"

class TnlPlayerView;
namespace Rnd {
class Drawable;
class Generator;
class Mat;
class Mesh;
class ParticleSys;
class String;
class TransAnim;
class View;
}  // namespace Rnd

/// The multiplier powerup: the one-shot animation "multfx.path" with the systems "multfx.ps" and "multfxa.ps".
class TnlMultFx {
 public:
  TnlMultFx();
  void Start(float from, float to);
  void Update(float now);
  bool Active() const { return mActive; }

 private:
  FramePlayer mPlay;
  TnlPsHolder mFx;
  TnlPsHolder mFxA;
  bool mActive = false;
};

/// Two coloured particle systems in a view that rushes along the shared path "fx.path" at four path frames a tick,
/// turned towards a track. Captured sections, the autocatcher and freestyle light them; a fire takes only requests
/// of its own id: −1 single-view games, −2 freestyle, 0 to 3 the players of a split screen by controller.
class TnlFire {
 public:
  TnlFire(const ZuStr& name, int id);
  /// False, changing nothing, for another id or while the fire runs.
  bool Start(int id, int track, float from, float to, const Vector4& colour, const Vector4& colour2);
  void Update(float now, float ms);
  bool Active() const { return mActive; }

 private:
  static constexpr float kArmed = -1;

  Rnd::TransAnim* mPath = nullptr;
  Rnd::View* mView = nullptr;
  TnlPsHolder mFx;
  TnlPsHolder mFxA;
  float mFrom = 0;
  float mTo = -1;
  float mStartTick = 1.0e9f;
  bool mActive = false;
  int mId;
};

/// The bumper: a mesh generator aimed at the bumped track, emitting for 500 ticks and hidden 1500 ticks after its
/// start.
class TnlBumpFx {
 public:
  enum class State { Idle = 0, Emitting = 1, Fading = 2 };

  explicit TnlBumpFx(int index);
  TnlBumpFx(const TnlBumpFx&) = delete;
  TnlBumpFx& operator=(const TnlBumpFx&) = delete;
  ~TnlBumpFx();

  void Start(int track, const ZuStr& colourName, bool forward, float pathOffset);
  void Update(float now);
  State GetState() const { return mState; }

 private:
  static constexpr float kNoBirths = 1.0e9f;

  Rnd::Generator* mGen = nullptr;
  Rnd::TransAnim* mPath = nullptr;
  Rnd::Mat* mMat = nullptr;
  float mPathOffset = 0;
  bool mForward = true;
  State mState = State::Idle;
  float mStartTick = 0;
  float mSavedRate = 0;
};

/// The crippler: a projectile that flies out along its path and comes back, and on its return hits every victim
/// with a sound, a shake of camera and activator and a vibration.
class TnlCripFx {
 public:
  enum class State { Idle = 0, Outward = 1, Returning = 2, Hit = 3 };

  TnlCripFx(int index, float msPerTick);

  /// Its path reaches the music at `start` and then runs six frames a millisecond of music.
  void Start(const std::vector<TnlPlayerView*>& victims, float start);
  bool IsIdle() const { return mState == State::Idle; }
  State GetState() const { return mState; }
  float HitTick() const { return mHitTick; }
  void Update(float now);

 private:
  Rnd::View* mView = nullptr;
  Rnd::TransAnim* mPath = nullptr;
  Rnd::ParticleSys* mSystem = nullptr;
  std::vector<TnlPlayerView*> mVictims;
  State mState = State::Idle;
  float mHitTick = 0;
  float mMsPerTick;
};

/// Freestyle: a glowing string of 16 points with a head that winds once a bar across a track, running ahead of the
/// music at four ticks a tick for six bars of the tunnel.
class TnlFreestyleFx {
 public:
  static constexpr int kPoints = 16;

  TnlFreestyleFx();
  TnlFreestyleFx(const TnlFreestyleFx&) = delete;
  TnlFreestyleFx& operator=(const TnlFreestyleFx&) = delete;
  ~TnlFreestyleFx();

  void Start(int track, const Vector4& colour, float now, float phase, float direction);
  bool IsIdle() const { return mStartTick == kIdle; }
  void Update(float now);
  Rnd::String& String() const { return *mString; }
  const Rnd::Mesh& Head() const { return *mHead; }

 private:
  static constexpr float kIdle = 1.0e9f;

  void PlacePoint(int tick, int point);

  float mStartTick = kIdle;
  float mEndTick = 0;
  float mLastNow = 0;
  std::unique_ptr<Rnd::String> mString;
  std::unique_ptr<Rnd::Mesh> mHead;
  Rnd::View* mView = nullptr;
  int mTrack = 0;
  Vector4 mColour;
  float mPhase = 0;
  float mDirection = 1;
  std::array<float, kPoints> mGlow{};
  std::array<int, kPoints> mPointTicks{};
};

/// The winners' arms: "arms.view" with three particle systems, four bars of emission and one more bar of display.
class TnlArms {
 public:
  TnlArms();
  /// Drawn in that list just before the tunnel.
  void AttachTo(Rnd::Drawable& list) const;
  void Start(float now);
  void Update(float now);
  bool Idle() const { return mStartTick == kIdle; }

 private:
  static constexpr float kIdle = 1.0e9f;

  float mStartTick = kIdle;
  Rnd::View* mView = nullptr;
  std::vector<TnlPsHolder> mSystems;
};

/// The arrow of one track, shown in the own tunnel view of a player whose powerup failed, for a while.
class TnlArrow {
 public:
  static constexpr int kSlots = 4;

  explicit TnlArrow(int track);
  TnlArrow(const TnlArrow&) = delete;
  TnlArrow& operator=(const TnlArrow&) = delete;
  ~TnlArrow();

  /// Until `expiryMs`; a player without a view of its own sees nothing.
  void Attach(const TnlPlayerView& view, float expiryMs);
  void Clear(int slot);
  void Expire(float ms);
  Rnd::View* Slot(int slot) const { return mSlots[slot]; }

 private:
  Rnd::Mesh* mMesh = nullptr;
  std::array<Rnd::View*, kSlots> mSlots{};
  std::array<float, kSlots> mExpiry{1.0e9f, 1.0e9f, 1.0e9f, 1.0e9f};
};
