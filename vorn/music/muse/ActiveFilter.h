#pragma once

#include "vorn/core/time/Clock.h"

class FilterLover {
 public:
  virtual void OnFilteredValue(float value) = 0;

 protected:
  ~FilterLover() = default;
};

/// Smooths a value that arrives in jumps. From the first target on, it hands its lover a value every period, each half
/// as far from the target as the last.
class ActiveFilter {
 public:
  ActiveFilter(Sch::Clock* clock, FilterLover* lover, Sch::Time period)
      : mClock(clock), mLover(lover), mPeriod(period) {}
  ~ActiveFilter() { mClock->Cancel(mId); }
  ActiveFilter(const ActiveFilter&) = delete;
  ActiveFilter& operator=(const ActiveFilter&) = delete;

  /// The first is handed on at once, as it is.
  void SetTarget(float value);

 private:
  void Step();

  Sch::Clock* mClock;
  FilterLover* mLover;
  Sch::Time mPeriod;
  float mTarget = 0;
  float mCurrent = 0;
  RefPtr<Sch::Command> mCommand;
  Sch::CmdID mId;
};
