#pragma once

namespace Rnd {
class Animatable;
}

/// A value that moves towards its target at a fixed speed, mapped onto a frame range. Its owner steps it each frame
/// with whatever clock suits it, and sets its animatable to `Value` when the step reports a change.
class Ramp {
 public:
  Ramp() { SetRange(0, 100, 240); }

  /// A full move from 0 to 1 takes `duration`; 0 makes every move a jump. The value and the target stay.
  void SetRange(float min, float max, float duration);
  void SetTarget(float target) { mTarget = target; }
  /// Sets the target and leaves the value a millionth short of it, so that the next step reports a change.
  void SetTargetNear(float target);
  float Target() const { return mTarget; }
  /// The normalised value, 0 to 1.
  float Fraction() const { return mValue; }
  /// The value on the frame range.
  float Value() const { return mSpan * mValue + mMin; }
  /// One step; false when the value is at rest. The first step after a target change moves nothing.
  bool Update(float time);

 private:
  static constexpr float kNotStepped = 9999999.0f;

  float mLast = kNotStepped;
  float mTarget = 0;
  float mValue = 0;
  float mRate = 0;
  float mSpan = 0;
  float mMin = 0;
};

/// Plays an animatable once from one frame to another, a frame a unit of time.
class FramePlayer {
 public:
  /// Puts the animatable at frame 0.
  void SetAnim(Rnd::Animatable* anim);
  Rnd::Animatable* Anim() const { return mAnim; }
  /// The run ends exactly on these frames of the animatable's output, whatever its filters. It starts at the next
  /// update.
  void Play(float from, float to);
  /// The next update ends the run on its first frame.
  void Finish() { mTo = mFrom; }
  /// True while the run goes on.
  bool Update(float time);
  bool Idle() const { return mStart == kIdle; }

 private:
  static constexpr float kIdle = -1;
  static constexpr float kArmed = 0;

  float mStart = kIdle;
  float mFrom = 0;
  float mTo = 0;
  Rnd::Animatable* mAnim = nullptr;
};
