#pragma once

// Work at a steady rate. Each firing is posted one period after the one before was due, so a late poll does not shift
// the series. A task that is pending keeps itself alive: its owner stops it before letting go of it. Only a step that
// answers false ends a chain from inside it.

#include "vorn/core/time/Clock.h"

class TickTask : public Attachment {
 public:
  /// An aligned task waits for the next multiple of its period; any other first fires inside `Start`.
  TickTask(Sch::TickClock* clock, Sch::Tick period, bool aligned);

  /// With a local start, ticks are reported as if the clock stood there now. Starting a pending task adds a second
  /// chain beside the first, so an owner stops it first.
  void Start(Sch::Tick localStart = Sch::kUnsetTick);
  /// Cancels the pending firing.
  void Stop();

  virtual void Print(std::ostream& out) const;

 protected:
  /// True to go on.
  virtual bool OnTick(Sch::Tick tick) = 0;

  Sch::TickClock& GetClock() const { return *mClock; }

 private:
  template <class>
  friend class TaskCommand;

  void Fire();
  void Post();

  Sch::TickClock* mClock;
  Sch::Tick mPeriod;
  bool mAligned;
  Sch::Tick mNextTick;
  Sch::Tick mPhase;
  Sch::CmdID mId;
};

class TimeTask : public Attachment {
 public:
  /// For `Start`: elapsed time is the clock's own.
  static constexpr Sch::Time kFromClockZero = -1'000'000;

  TimeTask(Sch::Clock* clock, Sch::Time period) : mClock(clock), mPeriod(period) {}

  /// Fires at once. As with a tick task, a pending one gets a second chain.
  void Start(Sch::Time elapsed);
  void Stop();

  virtual void Print(std::ostream& out) const;

 protected:
  /// True to go on.
  virtual bool OnTime(Sch::Time elapsed, Sch::Time now) = 0;

 private:
  template <class>
  friend class TaskCommand;

  void Fire();

  Sch::Clock* mClock;
  Sch::Time mPeriod;
  Sch::Time mNextTime = 0;
  Sch::Time mStartTime = 0;
  Sch::CmdID mId;
};
