#pragma once

#include "vorn/core/Attachment.h"
#include "vorn/core/time/Tick.h"

namespace Sch {

/// Converts between ticks and clock time at one tempo, given in microseconds a beat.
/// Every clock that shares the map follows a change of tempo at once.
class TempoMap : public Attachment {
 public:
  static constexpr uint32_t kDefaultTempo = 500'000;

  /// A tempo of 0 gives the default.
  explicit TempoMap(uint32_t usPerBeat = kDefaultTempo) { SetTempo(usPerBeat, 0); }

  /// `atTick` keeps its clock time. A tempo of 0 is refused: no tick could be read under it, for a tick would last
  /// no time.
  bool SetTempo(uint32_t usPerBeat, Tick atTick);
  uint32_t GetTempo() const { return mUsPerBeat; }
  Time NsPerTick() const { return Time{mUsPerBeat} * 1000 / kTicksPerBeat; }

  Time TickToTime(Tick tick) const { return tick * NsPerTick() + mTickOffset; }
  /// A time between two ticks belongs to the later one.
  Tick TimeToTick(Time time) const {
    return static_cast<int32_t>((time - mTickOffset + NsPerTick() - 1) / NsPerTick());
  }

 private:
  uint32_t mUsPerBeat = kDefaultTempo;
  Time mTickOffset = 0;  ///< where tick 0 would lie at the present tempo
};

}  // namespace Sch
