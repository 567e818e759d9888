#pragma once

#include <cstdint>
#include <vector>

#include "sampledisc/music/BankBuilder.h"

namespace sampledisc {

/// An instrument's value is also its program number.
enum class Instrument : uint8_t {
  Kit = 1,
  Turntable,
  AcidBass,
  RoundBass,
  GrowlBass,
  Stab,
  Piano,
  Organ,
  Pluck,
  Bell,
  SawLead,
  PulseLead,
  Guitar,
  Choir,
  Pad = 17,  ///< 15 and 16 are what the voice and effects channels start with.
};

/// The turntable's three sounds lie on these keys, and can be bent by a few semitones.
inline constexpr uint8_t kTurntableKeys[] = {48, 60, 72};

/// The key of a piece of the kit: k kick, s snare, c clap, h closed and o open hat, z shaker, r rim, b cowbell,
/// t low and u high tom, x crash.
uint8_t DrumKey(char piece);

/// Synthesises an instrument, or remembers it. `brightness` scales the filters of the pitched ones.
const std::vector<Patch>& PatchesOf(Instrument instrument, float brightness = 1);

}  // namespace sampledisc
