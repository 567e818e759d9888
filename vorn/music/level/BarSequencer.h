#pragma once

#include <optional>

#include "vorn/music/level/TrackData.h"
#include "vorn/music/muse/Sequencer.h"
#include "vorn/music/muse/Tasks.h"

/// Plays a track's own events into a sink, bar after bar. After `Stop`, the bar that has begun plays on for as long as
/// the sequencer lives.
class BarSequencer : public TickTask {
 public:
  /// With `songBars` the bars are taken as they come in the song, without the play map.
  BarSequencer(Sch::TickClock* clock, const TrackData* track, MsgSink* sink, bool songBars)
      : TickTask(clock, Sch::kTicksPerBar, false), mTrack(track), mSink(sink), mSongBars(songBars) {}

  void Print(std::ostream& out) const override;

 private:
  bool OnTick(Sch::Tick tick) override;

  const TrackData* mTrack;
  MsgSink* mSink;
  bool mSongBars;
  std::optional<Sequencer> mBar;
};
