/*
 * Computes control curves from a time alone: the objects keep just their constants, so times may
 * be sampled in any order. The periodic shapes wrap the time and never end, while the fades run
 * once through and then either end or hold. Callers get them through the factory functions at the
 * bottom, as plain sources.
 */
#include "vorn/music/muse/Source.h"

#include <cmath>

#include "host/base/Float.h"

namespace {

constexpr float kTwoPi = 6.2831855f;

// `fmod` keeps the sign of the time and gives NaN for a period of 0, hence the pass through
// `Finite`.
float Remainder(float time, float period) { return host::Finite(std::fmod(time, period)); }

class Sine : public Source {
 public:
  // The ratio becomes an angle: 0.25 starts a quarter turn in, where the sine is 1 and the value
  // is at its top.
  Sine(float period, float ratio) : mRate(host::Divide(kTwoPi, period)), mPhase(ratio * kTwoPi) {}

  bool Sample(float time, float& value) const override {
    value = std::sin(host::Finite(mRate * time + mPhase)) * 0.5f + 0.5f;
    return true;
  }

 private:
  float mRate, mPhase;
};

class Square : public Source {
 public:
  explicit Square(float period) : mPeriod(period) {}

  bool Sample(float time, float& value) const override {
    // With a period of 4, times 0, 1, 2 and 3 give 1, 0, 0 and 0.
    value = Remainder(time, mPeriod) < 0.5f ? 1 : 0;
    return true;
  }

 private:
  float mPeriod;
};

/// Rises from 0 to `height` over each period.
class Ramp : public Source {
 public:
  Ramp(float period, float ratio, float height = 1)
      : mPeriod(period), mOffset(ratio * period), mScale(host::Divide(height, period)) {}

  bool Sample(float time, float& value) const override {
    // With a period of 4 and a ratio of 0.5, time 1 gives (1 + 2) / 4 = 0.75.
    value = Remainder(time + mOffset, mPeriod) * mScale;
    return true;
  }

 private:
  float mPeriod, mOffset, mScale;
};

// A ramp to 2 whose upper half is folded back: with a period of 4 and a ratio of 0, time 3 gives
// 1.5 and so 0.5.
class Tri : public Ramp {
 public:
  Tri(float period, float ratio) : Ramp(period, ratio, 2) {}

  bool Sample(float time, float& value) const override {
    Ramp::Sample(time, value);
    if (value > 1) value = 2 - value;
    return true;
  }
};

class Fade : public Source {
 public:
  Fade(bool once, float duration, bool rises) : mOnce(once), mRises(rises), mDuration(duration) {}

  bool Sample(float time, float& value) const override {
    // From the duration on, progress is exactly 1 without a division, so a fade of length 0 is
    // complete at time 0.
    const float progress = time < mDuration ? host::Divide(time, mDuration) : 1;
    value = mRises ? progress : 1 - progress;
    return time <= mDuration || !mOnce;
  }

 private:
  bool mOnce, mRises;
  float mDuration;
};

class HoldAndFadeDown : public Source {
 public:
  HoldAndFadeDown(bool once, float hold, float fade) : mOnce(once), mHold(hold), mFade(fade) {}

  bool Sample(float time, float& value) const override {
    // The first test keeps the value at 1 at the very end of the hold even when the fade is 0.
    // Past the hold, a fade of 0 counts as over, so the division below is not reached with it.
    const bool over = time > mHold && time >= mHold + mFade;
    // With a hold of 2 and a fade of 4, time 3 gives 1 + (2 - 3) / 4 = 0.75.
    value = over ? 0 : time <= mHold ? 1 : 1 + (mHold - time) / mFade;
    return !over || !mOnce;
  }

 private:
  bool mOnce;
  float mHold, mFade;
};

}  // namespace

RefPtr<Source> MakeSine(float period, float ratio) { return MakeRef<Sine>(period, ratio); }
RefPtr<Source> MakeTri(float period, float ratio) { return MakeRef<Tri>(period, ratio); }
RefPtr<Source> MakeRamp(float period, float ratio) { return MakeRef<Ramp>(period, ratio); }
RefPtr<Source> MakeSquare(float period) { return MakeRef<Square>(period); }
RefPtr<Source> MakeFadeIn(bool once, float duration) { return MakeRef<Fade>(once, duration, true); }
RefPtr<Source> MakeFadeOut(bool once, float duration) { return MakeRef<Fade>(once, duration, false); }

RefPtr<Source> MakeHoldAndFadeDown(bool once, float hold, float fade) {
  return MakeRef<HoldAndFadeDown>(once, hold, fade);
}
