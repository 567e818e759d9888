#pragma once

// The song's time as the play view counts it: its animation frames are the song's ticks, held in floats.

#include "vorn/core/time/Tick.h"

inline constexpr float kBarTicks = Sch::kTicksPerBar;
inline constexpr float kBeatTicks = Sch::kTicksPerBeat;
/// A tempo in microseconds a beat, divided by this, gives milliseconds a tick.
inline constexpr float kTempoPerMsPerTick = kBeatTicks * 1000;
