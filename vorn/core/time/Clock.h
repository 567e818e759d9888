#pragma once

#include "vorn/core/time/Scheduler.h"
#include "vorn/core/time/TempoMap.h"

namespace Sch {

/// Follows the scheduler's time while it runs, and resumes where it was stopped. A new clock is stopped at 0.
/// A post is turned into scheduler time at once: stopping the clock afterwards does not hold it back.
class Clock {
 public:
  explicit Clock(Scheduler& scheduler) : mScheduler(&scheduler) {}

  Scheduler& GetScheduler() const { return *mScheduler; }
  bool IsRunning() const { return mRunning; }
  Time Now() const { return mRunning ? mScheduler->Now() + mOffset : mStopped; }
  Time ToSchedulerTime(Time time) const { return time - mOffset; }

  /// Moves a stopped clock. True when it showed that time already.
  bool SetTime(Time time);
  /// Starts a stopped clock so that it reads 0 at that scheduler time.
  void StartAt(Time schedulerTime);
  void Start() { StartAt(mScheduler->Now() - mStopped); }
  void Stop();

  PostResult PostAt(RefPtr<Command> command, Time time);
  PostResult PostIn(RefPtr<Command> command, Time delta);
  PostResult PostInWithId(RefPtr<Command> command, Time delta, CmdID& id, bool recordable = false);
  /// Only a post by delta can be recorded.
  PostResult Post(RefPtr<Command> command, Time time, CmdID& id, bool recordable, bool delta);
  void Cancel(CmdID id) { mScheduler->Cancel(id); }

 private:
  Scheduler* mScheduler;
  Time mOffset = 0;
  Time mStopped = 0;
  bool mRunning = false;
};

/// A clock that is read, and posted on, in ticks.
class TickClock : public Clock {
 public:
  /// Without a map the clock gets one of its own, at the default tempo.
  explicit TickClock(Scheduler& scheduler, RefPtr<TempoMap> map = nullptr) : Clock(scheduler) { SetTempoMap(map); }

  Tick GetTick() const { return mTempoMap->TimeToTick(Now()); }
  void SetTick(Tick tick) { SetTime(mTempoMap->TickToTime(tick)); }

  TempoMap& GetTempoMap() const { return *mTempoMap; }
  void SetTempoMap(const RefPtr<TempoMap>& map) { mTempoMap = map ? map : MakeRef<TempoMap>(); }

  PostResult PostAtTick(RefPtr<Command> command, Tick tick);
  PostResult PostAtTickWithId(RefPtr<Command> command, Tick tick, CmdID& id);

 private:
  RefPtr<TempoMap> mTempoMap;
};

}  // namespace Sch
