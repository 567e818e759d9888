#include "vorn/music/muse/Sequencer.h"

void Sequencer::Start(Sch::TickClock* clock, MsgSink* sink) {
  Cancel();
  mClock = clock;
  mSink = sink;
  mStartTick = clock->GetTick();
  mCursor = 0;
  ScheduleNext();
}

void Sequencer::Cancel() {
  if (mClock) mClock->Cancel(mId);
}

void Sequencer::SendNext() {
  mSink->Receive(*mEvents[mCursor].value->CloneFor(DueTick()));
  ++mCursor;
}

void Sequencer::ScheduleNext() {
  while (!IsFinished() && DueTick() == mStartTick) SendNext();
  if (IsFinished()) return;
  if (!mCommand) {
    mCommand = Sch::MakeCommand("Sequencer", [this] {
      SendNext();
      ScheduleNext();
    });
  }
  mClock->PostAtTickWithId(mCommand, DueTick(), mId);
}
