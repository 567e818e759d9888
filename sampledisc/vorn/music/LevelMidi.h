#pragma once

#include "sampledisc/vorn/music/Levels.h"

namespace sampledisc {

/// In a game the parts are caught gem by gem; in a jam the player places their notes.
enum class Ruleset { Game, Jam };

inline constexpr int kCountInBars = 4;

/// The level's MIDI file.
host::Bytes LevelMidi(const Level& level, Ruleset ruleset);

/// Every instrument that the file asks for.
std::vector<Instrument> LevelInstruments(const Level& level);

}  // namespace sampledisc
