/*
 * Clock time is scheduler time plus an offset, so posts at a clock time are shifted by that offset
 * while posts by delay go through unchanged. Tick posts first become clock times through the tempo
 * map.
 */
#include "vorn/core/time/Clock.h"

namespace Sch {

bool Clock::SetTime(Time time) {
  if (time == Now()) return true;
  mStopped = time;
  return false;
}

void Clock::StartAt(Time schedulerTime) {
  if (mRunning) return;
  // With the scheduler at 500 and the clock stopped at 200, Start passes 300, the offset becomes
  // -300 and Now() reads 500 - 300 = 200 again.
  mOffset = -schedulerTime;
  mRunning = true;
}

void Clock::Stop() {
  // Now() must be read while mRunning is still true; afterwards it would return the old mStopped.
  mStopped = Now();
  mRunning = false;
}

PostResult Clock::PostAt(RefPtr<Command> command, Time time) {
  CmdID id;
  return Post(std::move(command), time, id, /*recordable=*/false, /*delta=*/false);
}

PostResult Clock::PostIn(RefPtr<Command> command, Time delta) {
  CmdID id;
  return PostInWithId(std::move(command), delta, id);
}

PostResult Clock::PostInWithId(RefPtr<Command> command, Time delta, CmdID& id, bool recordable) {
  return Post(std::move(command), delta, id, recordable, /*delta=*/true);
}

PostResult Clock::Post(RefPtr<Command> command, Time time, CmdID& id, bool recordable, bool delta) {
  TimedCommand entry{std::move(command), time, delta};
  return delta ? mScheduler->PostIn(std::move(entry), time, id, recordable)
               : mScheduler->Post(std::move(entry), ToSchedulerTime(time), id);
}

PostResult TickClock::PostAtTick(RefPtr<Command> command, Tick tick) {
  return PostAt(std::move(command), mTempoMap->TickToTime(tick));
}

PostResult TickClock::PostAtTickWithId(RefPtr<Command> command, Tick tick, CmdID& id) {
  return Post(std::move(command), mTempoMap->TickToTime(tick), id, /*recordable=*/false, /*delta=*/false);
}

}  // namespace Sch
