#pragma once

#include <algorithm>

#include "vorn/core/time/Clock.h"

class PeriodicalOwner {
 public:
  /// Asked once: where the periods are counted from.
  virtual Sch::Tick StartTick() const = 0;
  /// The first call has a count of 1.
  virtual void OnBar(int periods) = 0;

 protected:
  ~PeriodicalOwner() = default;
};

/// Tells its owner, at the end of each period, how many have passed.
class Periodical {
 public:
  Periodical(Sch::TickClock* clock, PeriodicalOwner* owner, Sch::Tick period)
      : mClock(clock), mOwner(owner), mStart(owner->StartTick()), mPeriod(std::max<int>(period, 1)) {}
  ~Periodical() { Stop(); }
  Periodical(const Periodical&) = delete;
  Periodical& operator=(const Periodical&) = delete;

  void Start();
  void Stop() { mClock->Cancel(mId); }

 private:
  friend class PeriodicalCmd;

  void Step(Sch::Tick tick);
  void Post(Sch::Tick tick);

  Sch::TickClock* mClock;
  PeriodicalOwner* mOwner;
  Sch::Tick mStart;
  Sch::Tick mPeriod;
  Sch::CmdID mId;
};
