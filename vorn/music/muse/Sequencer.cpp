/*
 * Walks a borrowed event list with a cursor: when the clock runs the command, the event under the
 * cursor is sent and the same command is posted again for the next one.
 */
#include "vorn/music/muse/Sequencer.h"

#include <ostream>

namespace {

/// Fires its sequencer. It is never recorded.
class SequencerCmd : public Sch::Command {
 public:
  explicit SequencerCmd(GenericSequencer* sequencer) : mSequencer(sequencer) {}

  void Execute() override { mSequencer->Fire(); }
  void Print(std::ostream& out) const override { out << "{Sequencer}"; }

 private:
  GenericSequencer* mSequencer;
};

}  // namespace

void Sequencer::Start(Sch::TickClock* clock, MsgSink* sink) {
  // This comes before `mClock` changes, because a pending command has to be cancelled on the clock
  // it was posted to.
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
  // `DueTick` reads the event under the cursor, so it must not be reached past the end.
  if (IsFinished()) return;
  if (!mCommand) mCommand = MakeRef<SequencerCmd>(this);
  mClock->PostAtTickWithId(mCommand, DueTick(), mId);
}

void Sequencer::Fire() {
  SendNext();
  ScheduleNext();
}
