#include "vorn/core/time/Scheduler.h"

#include <algorithm>

#include "vorn/core/stream/BinStream.h"

namespace Sch {
namespace {

constexpr Time kLongestStall = 6 * kSecond;

}  // namespace

Scheduler::~Scheduler() {
  mShuttingDown = true;
  Clear();
}

const TimedCommand& Scheduler::Enqueue(TimedCommand entry, Time due, CmdID& id, uint32_t order) {
  if (id.value == CmdID::kFresh) id = NewCommandId();
  entry.due = due;
  entry.order = order;
  entry.id = id;
  return *mQueue.insert(std::move(entry));
}

PostResult Scheduler::Post(TimedCommand entry, Time due, CmdID& id, uint32_t order) {
  if (mShuttingDown) return PostResult::Ignored;
  Enqueue(std::move(entry), due, id, order);
  return PostResult::Queued;
}

PostResult Scheduler::PostIn(TimedCommand entry, Time delta, CmdID& id, bool recordable, uint32_t order) {
  if (recordable && mMode == Mode::Playback) return PostResult::Dropped;
  if (mShuttingDown) return PostResult::Ignored;

  const TimedCommand& queued = Enqueue(std::move(entry), std::max(mCurrent, mTimer.Now()) + delta, id, order);
  queued.command->mScheduled = true;
  if (recordable && mMode == Mode::Recording) {
    queued.Save(*mRecording);
    mRecording->Flush();
  }
  return PostResult::Queued;
}

void Scheduler::Poll() {
  Time now = mTimer.Now();
  if (now - mCurrent > kLongestStall) {
    SetTime();
    now = mTimer.Now();
  }
  while (!mQueue.empty() && mQueue.begin()->due <= now) {
    const TimedCommand entry = std::move(mQueue.extract(mQueue.begin()).value());
    mCurrent = entry.due;
    entry.Execute();
    entry.command->mScheduled = false;
  }
  mCurrent = std::max(mCurrent, now);
}

// Releasing a command may destroy objects that post or cancel, so an entry leaves the queue before it dies.
void Scheduler::Discard(Queue::iterator entry) {
  if (entry != mQueue.end()) mQueue.extract(entry);
}

void Scheduler::Cancel(CmdID id) {
  if (id.IsAssigned()) Discard(std::ranges::find(mQueue, id, &TimedCommand::id));
}

void Scheduler::Remove(const TimedCommand& entry) {
  const auto [first, last] = mQueue.equal_range(entry);
  if (first != last) Discard(first);
}

void Scheduler::Clear() {
  while (!mQueue.empty()) Discard(mQueue.begin());
}

void Scheduler::RestartTime() {
  mCurrent = 0;
  mTimer.Set(0);
}

void Scheduler::StartRecording(OBStream& out) {
  mRecording = &out;
  mMode = Mode::Recording;
  RestartTime();
}

void Scheduler::StartPlayback(IBStream& in) {
  for (;;) {
    TimedCommand entry;
    entry.Load(in);
    // The end of the data ends the recording as its end command does; a length that reaches past the data is its
    // end too. A time before the recording began is merely late: it runs at the first poll.
    if (in.Eof() || in.Fail()) break;
    // A record without a command has nothing to run: it alone is left out.
    if (!entry.command) continue;
    if (entry.command->GetId() == Command::kEndRecordingId) break;
    ReserveCommandId(entry.id);
    entry.command->mScheduled = true;
    mQueue.insert(std::move(entry));
  }
  mMode = Mode::Playback;
  RestartTime();
  mTimer.Start();
}

void Scheduler::StopRecording() {
  mRecording = nullptr;
  mMode = Mode::Normal;
}

}  // namespace Sch
