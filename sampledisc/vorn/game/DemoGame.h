#pragma once

// The game that the title screen's idle demo replays on a machine that has played none: the first song won on NORMAL
// with pad 1, written as the game records one.

#include <vector>

#include "sampledisc/DiscBuilder.h"
#include "sampledisc/vorn/music/Levels.h"

namespace sampledisc {

/// The plan that wins the first song: two clean bars on a track capture its section there, and the player turns on to
/// a track whose section is still open. The verse has 8 bars, the chorus 16 and the outro 8; once the chorus is
/// captured on all six tracks, the player waits. Tracks are counted from 1, as the level's file names them.
inline const std::vector<int> kWinningPlan = {1, 2, 3, 4, 4, 5, 6, 3, 2, 1, 1, 1, 1, 2, 3, 4};

/// The difficulty of the demo game, NORMAL.
inline constexpr int kDemoDifficulty = 1;

/// Pad 1 catches every gem of each pair of bars on the plan's track at its tick, turning to the track a moment before;
/// once the song is won it plays on in freestyle for a few seconds, until the player presses start. The recording
/// holds the game's parameters, then the start of play, every press and release, the end and the end mark.
Bytes DemoRecording(const Level& level, const std::vector<int>& plan = kWinningPlan);

}  // namespace sampledisc
