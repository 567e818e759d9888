#pragma once

#include "vorn/music/level/TrackData.h"

/// The nearest multiple of `grid`, with the half-way point 8 ticks late. Never negative; a grid of 0 leaves the tick.
constexpr Sch::Tick QuantizeToGrid(Sch::Tick tick, Sch::Tick grid) {
  constexpr int kLateness = 8;
  if (grid <= 0) return tick;
  return std::max(tick - kLateness + grid / 2, 0) / grid * grid;
}

/// Rounds ticks of the play to the grid that a track has in their bar.
class Quantizer {
 public:
  explicit Quantizer(const TrackData& track) : mTrack(track) {}

  Sch::Tick GetGrid(Sch::Tick tick) const { return mTrack.Quantization(tick / Sch::kTicksPerBar); }
  Sch::Tick Quantize(Sch::Tick tick) const { return QuantizeToGrid(tick, GetGrid(tick)); }

 private:
  const TrackData& mTrack;
};
