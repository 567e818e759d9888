/*
 * Keeps a chain of clock commands going: each one reports the finished periods to the owner, then
 * posts its successor one period after its own tick.
 */
#include "vorn/music/muse/Periodical.h"

#include <ostream>

#include "vorn/music/muse/TickObj.h"

/// Steps its periodical at the tick it was posted for. It is never recorded.
class PeriodicalCmd : public Sch::Command {
 public:
  PeriodicalCmd(Periodical* periodical, Sch::Tick tick) : mPeriodical(periodical), mTick(tick) {}

  void Execute() override { mPeriodical->Step(mTick); }
  void Print(std::ostream& out) const override { out << "{Periodical}"; }

 private:
  Periodical* mPeriodical;
  Sch::Tick mTick;
};

void Periodical::Start() { Post(AddTicks(mStart, mPeriod)); }

void Periodical::Step(Sch::Tick tick) {
  // With a start of 100 and a period of 50, the step at 150 reports 1.
  mOwner->OnBar(AddTicks(tick, -mStart) / mPeriod);
  Post(AddTicks(tick, mPeriod));
}

void Periodical::Post(Sch::Tick tick) { mClock->PostAtTickWithId(MakeRef<PeriodicalCmd>(this, tick), tick, mId); }
