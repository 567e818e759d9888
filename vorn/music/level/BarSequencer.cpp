/*
 * Each tick replaces the previous bar's sequencer with a new one for the current bar and starts it
 * on the sink.
 */
#include "vorn/music/level/BarSequencer.h"

#include <ostream>

bool BarSequencer::OnTick(Sch::Tick tick) {
  const int bar = tick / Sch::kTicksPerBar;
  mBar.emplace(mSongBars ? mTrack->BarMidi(bar) : mTrack->MidiAt(bar)).Start(&GetClock(), mSink);
  return true;
}

void BarSequencer::Print(std::ostream& out) const { out << "{BarSequencer}"; }
