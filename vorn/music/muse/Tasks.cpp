/*
 * Runs repeating work as a chain of clock commands: firing calls the subclass's step, and if that
 * answers true, the next due point is advanced by a period and posted. Tick tasks and time tasks
 * follow the same pattern on different clocks.
 */
#include "vorn/music/muse/Tasks.h"

#include <ostream>

#include "vorn/music/muse/TickObj.h"

template <class Task>
class TaskCommand : public Sch::Command {
 public:
  explicit TaskCommand(Task* task) : mTask(task) {}

  void Execute() override { mTask->Fire(); }
  void Print(std::ostream& out) const override { mTask->Print(out); }

 private:
  RefPtr<Task> mTask;
};

TickTask::TickTask(Sch::TickClock* clock, Sch::Tick period, bool aligned)
    : mClock(clock), mPeriod(std::max<int>(period, 1)), mAligned(aligned) {}

void TickTask::Start(Sch::Tick localStart) {
  mNextTick = mClock->GetTick();
  // If the clock is at 1000 and the local start is 200, the phase is 800, and the first unaligned
  // firing reports 200.
  mPhase = localStart == Sch::kUnsetTick ? Sch::Tick(0) : AddTicks(mNextTick, -localStart);
  if (!mAligned) return Fire();
  // Rounds to the multiple strictly after now: with a period of 480, both 960 and 1000 give 1440.
  mNextTick = AddTicks(mNextTick, mPeriod) / mPeriod * mPeriod;
  Post();
}

void TickTask::Stop() { mClock->Cancel(std::exchange(mId, {})); }

void TickTask::Fire() {
  if (!OnTick(AddTicks(mNextTick, -mPhase))) return;
  mNextTick = AddTicks(mNextTick, mPeriod);
  Post();
}

void TickTask::Post() { mClock->PostAtTickWithId(MakeRef<TaskCommand<TickTask>>(this), mNextTick, mId); }

void TickTask::Print(std::ostream& out) const { out << "{TickTask}"; }

void TimeTask::Start(Sch::Time elapsed) {
  mNextTime = mClock->Now();
  // The start is set back by what has already elapsed, so the first step reports just that value.
  mStartTime = elapsed == kFromClockZero ? 0 : mNextTime - elapsed;
  Fire();
}

void TimeTask::Stop() { mClock->Cancel(std::exchange(mId, {})); }

void TimeTask::Fire() {
  if (!OnTime(mNextTime - mStartTime, mNextTime)) return;
  mNextTime += mPeriod;
  mClock->Post(MakeRef<TaskCommand<TimeTask>>(this), mNextTime, mId, /*recordable=*/false, /*delta=*/false);
}

void TimeTask::Print(std::ostream& out) const { out << "{TimeTask}"; }
