#pragma once

#include <set>

#include "vorn/core/time/TimedCommand.h"
#include "vorn/core/time/Timer.h"

namespace Sch {

enum class PostResult { Queued = 0, Ignored = 1, Dropped = 2 };

/// Runs commands at their times, and can record the recordable ones or replay a recording in their place.
/// Commands that are due together run in the order of posting. A running command may post, cancel and clear.
/// Commands are normally posted through a `Clock`.
class Scheduler {
 public:
  enum class Mode { Normal = 0, Recording = 1, Playback = 2 };

  ~Scheduler();

  /// Moves only in `Poll`. While a command runs it is that command's due time.
  Time Now() const { return mCurrent; }
  Timer& GetTimer() { return mTimer; }
  Mode GetMode() const { return mMode; }
  int Count() const { return static_cast<int>(mQueue.size()); }

  PostResult Post(TimedCommand entry, Time due, CmdID& id, uint32_t order = TimedCommand::kLastInOrder);
  /// A recordable command is written down while recording, and dropped during playback.
  PostResult PostIn(TimedCommand entry, Time delta, CmdID& id, bool recordable,
                    uint32_t order = TimedCommand::kLastInOrder);

  /// Runs what is due. A stall of more than six seconds is not caught up.
  void Poll();

  /// Removes the first queued command with that id.
  void Cancel(CmdID id);
  /// Removes the first queued command with the same due time and order.
  void Remove(const TimedCommand& entry);
  void Clear();

  /// Forgets the time that has passed since the last poll.
  void SetTime() { mTimer.Set(mCurrent); }

  /// Both restart time at 0. `out` must live until `StopRecording`; `in` is read at once.
  void StartRecording(OBStream& out);
  void StartPlayback(IBStream& in);
  /// Ends a playback too. What is queued stays.
  void StopRecording();

 private:
  using Queue = std::multiset<TimedCommand>;

  const TimedCommand& Enqueue(TimedCommand entry, Time due, CmdID& id, uint32_t order);
  void Discard(Queue::iterator entry);
  void RestartTime();

  Queue mQueue;
  Mode mMode = Mode::Normal;
  OBStream* mRecording = nullptr;
  Time mCurrent = 0;
  Timer mTimer;
  bool mShuttingDown = false;
};

}  // namespace Sch
