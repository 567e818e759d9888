#include "vorn/music/muse/Periodical.h"

#include "vorn/music/muse/TickObj.h"

void Periodical::Post(int periods) {
  const auto step = [this, periods] {
    mOwner->OnBar(periods);
    Post(periods + 1);
  };
  mClock->PostAtTickWithId(Sch::MakeCommand("Periodical", step), AddTicks(mStart, int64_t{periods} * mPeriod), mId);
}
