#pragma once

#include "sampledisc/vorn/music/Levels.h"

namespace sampledisc {

/// In a game the parts are caught gem by gem; in a jam the player places their notes.
enum class Ruleset { Game, Jam };

inline constexpr int kCountInBars = 4;
inline constexpr int kLanes = 3;

/// The note of a gem track that puts a gem in a lane (0 to 2) at a difficulty (0 easy to 2 hard).
uint8_t GemKey(int difficulty, int lane);

/// The level's MIDI file.
host::Bytes LevelMidi(const Level& level, Ruleset ruleset);

/// Every instrument that the file asks for.
std::vector<Instrument> LevelInstruments(const Level& level);

}  // namespace sampledisc
