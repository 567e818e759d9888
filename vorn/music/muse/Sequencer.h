#pragma once

#include <span>

#include "vorn/core/msg/MsgSink.h"
#include "vorn/core/time/Clock.h"
#include "vorn/music/muse/MultiMuse.h"

/// What a sequencer's scheduled command fires.
class GenericSequencer {
 public:
  virtual void Fire() = 0;
  virtual ~GenericSequencer() = default;
};

/// Sends copies of borrowed events to a sink, each at its tick counted from the start and stamped with when it is due.
class Sequencer final : public GenericSequencer {
 public:
  explicit Sequencer(const MuseEvents& events) : mEvents(events) {}
  ~Sequencer() override { Cancel(); }
  Sequencer(const Sequencer&) = delete;
  Sequencer& operator=(const Sequencer&) = delete;

  /// The events at tick 0 are sent before this returns.
  void Start(Sch::TickClock* clock, MsgSink* sink);
  void Cancel();
  bool IsFinished() const { return mCursor == mEvents.size(); }

  /// Sends the event that is due and schedules the next.
  void Fire() override;

 private:
  Sch::Tick DueTick() const { return AddTicks(mStartTick, mEvents[mCursor].tick); }
  void SendNext();
  void ScheduleNext();

  const MuseEvents& mEvents;
  size_t mCursor = 0;
  Sch::TickClock* mClock = nullptr;
  MsgSink* mSink = nullptr;
  Sch::Tick mStartTick;
  RefPtr<Sch::Command> mCommand;
  Sch::CmdID mId;
};
