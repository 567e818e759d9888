#pragma once

#include "iop/717snd/banks/Bank.h"
#include "iop/717snd/players/Random.h"

namespace snd717 {

/// A slow oscillator of a block sound.
struct Lfo {
  Lfo(const LfoSettings& settings, Random& random);

  /// The waveform's value, about -32767 to 32767; then the phase moves on by two ticks.
  int Step(Random& random);

  LfoSettings base;
  int64_t depth, rate;  ///< as other LFOs have moved them
  /// Its place in the engine's list of running LFOs, which they step in the order in which they started; 0 for one
  /// that found the list full.
  uint64_t joined = 0;

 private:
  int Waveform(Random& random);

  uint32_t mPhase;
  int mHeldValue = 0;
  int mHeldHalf = -1;
};

}  // namespace snd717
