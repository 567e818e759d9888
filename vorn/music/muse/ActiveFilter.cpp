/*
 * Eases a value toward its target with a command that posts itself again each period.
 */
#include "vorn/music/muse/ActiveFilter.h"

#include <cmath>

void ActiveFilter::SetTarget(float value) {
  mTarget = value;
  if (mCommand) return;
  mCommand = Sch::MakeCommand("ActiveFilter", [this] { Step(); });
  mCurrent = value;
  Step();
}

void ActiveFilter::Step() {
  constexpr float kInertia = 0.5f;
  constexpr double kCloseEnough = 0.001;
  mCurrent = static_cast<float>((1.0 - kInertia) * mTarget + kInertia * mCurrent);
  // Going from 0 to 1 gives 0.5, 0.75 and so on; the tenth step, 1/1024 short, lands on 1.
  if (std::fabs(mCurrent - mTarget) < kCloseEnough) mCurrent = mTarget;
  mLover->OnFilteredValue(mCurrent);
  mClock->PostInWithId(mCommand, mPeriod, mId);
}
