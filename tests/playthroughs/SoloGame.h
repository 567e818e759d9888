#pragma once

// What the solo playthroughs share: the walk from the title screen to a solo game, the gems of the level's own file,
// and the moment of the song's start, as the recorded sound shows it.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "sampledisc/vorn/game/DemoGame.h"
#include "sampledisc/vorn/music/LevelMidi.h"
#include "tests/support/MenuWalks.h"
#include "tests/support/Playthrough.h"
#include "vorn/core/stream/Chunk.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/music/level/MidiReader.h"

namespace test::solo {

/// The menus' highlight, in the 16-bit frame (0x00BBGGRR).
constexpr uint32_t kHighlight = 0x9933F0;
constexpr int kTitle = walk::kTitle;
constexpr int kBar = 1920;
constexpr int kCountInTicks = sampledisc::kCountInBars * kBar;
/// EASY, whose gems are the notes 60, 64 and 67 of the gem tracks, and NORMAL, an octave above.
constexpr int kEasy = 0;
constexpr int kNormal = 1;
constexpr uint8_t kEasyLaneKeys[] = {60, 64, 67};
/// The default buttons of the three lanes.
constexpr const char* kLaneButtons[] = {"square", "triangle", "circle"};

struct Gem {
  int tick;
  int lane;
};

/// The gems of each track ("t<n>_..." in the file, from 1) at one difficulty.
class GemReader : public Mid::Receiver {
 public:
  explicit GemReader(int difficulty) : mDifficulty(difficulty) {}

  void OnTrackBegin(uint8_t) override { mTrack = 0; }
  void OnText(Sch::Tick, std::string_view text, uint8_t type) override {
    // A gem track is named "t<n>_<letter>:<instrument>".
    if (type != Mid::kTrackNameType || text.size() < 4 || text[0] != 't' || text.find(':') == text.npos) return;
    mTrack = std::atoi(std::string(text.substr(1)).c_str());
  }
  void OnNoteOn(Sch::Tick tick, uint8_t note, uint8_t velocity, uint8_t) override {
    if (mTrack == 0 || velocity == 0) return;
    for (int lane = 0; lane < 3; ++lane) {
      if (note == kEasyLaneKeys[lane] + 12 * mDifficulty) gems[mTrack].push_back({static_cast<int>(tick), lane});
    }
  }

  std::map<int, std::vector<Gem>> gems;

 private:
  int mDifficulty;
  int mTrack = 0;
};

inline std::map<int, std::vector<Gem>> GemsOf(const sampledisc::Level& level, int difficulty) {
  const host::Bytes midi = sampledisc::LevelMidi(level, sampledisc::Ruleset::Game);
  ZuMemStream stream("game.mid", midi);
  stream.SetSwap(true);
  ZuChunkReader chunks(stream, false);
  GemReader reader(difficulty);
  Mid::Reader(chunks, reader).Read();
  return reader.gems;
}

/// Pad 1 walks from the title screen to a solo game of the first song.
inline int WalkToSoloGame(test::Playthrough& run, walk::Skill skill = walk::Skill::Normal) {
  return walk::ToSoloGame(run, skill);
}

/// The plan that wins the first song, which the disc's demo plays too.
using sampledisc::kWinningPlan;

/// Console milliseconds of a song's ticks.
struct SongClock {
  double tickZero = 0;
  double msPerTick = 0;

  int At(int tick) const { return static_cast<int>(std::lround(tickZero + tick * msPerTick)); }
};

/// The song of a recorded game: its count-in is the first sound after the loading screen's silence, which falls
/// between `from` and `to`. Nothing when it is not heard there. `run` is anything with the playthrough's `Sound`.
template <class Recording>
std::optional<SongClock> HearSong(const Recording& run, const sampledisc::Level& level, int from, int to) {
  constexpr int kStep = 5, kSilence = 300, kSamplesPerMs = 2 * 48, kQuiet = 64;
  const std::vector<int16_t> samples = run.Sound(from, to);
  const double msPerTick = 60000.0 / (level.song.tempo * 480);
  int quiet = 0;
  for (int ms = 0; ms + kStep <= to - from; ms += kStep) {
    int loudest = 0;
    for (int i = ms * kSamplesPerMs; i < (ms + kStep) * kSamplesPerMs; ++i) {
      loudest = std::max(loudest, std::abs(static_cast<int>(samples[i])));
    }
    if (loudest < kQuiet) {
      quiet += kStep;
    } else if (quiet >= kSilence) {
      return SongClock{from + ms + kCountInTicks * msPerTick, msPerTick};
    } else {
      quiet = 0;
    }
  }
  return std::nullopt;
}

/// The song of the game that `walk` starts: the console runs until a moment after `start`, and the count-in is
/// heard after `from`. Nothing when the console fails or no count-in is heard.
template <class Walk>
std::optional<SongClock> HearGame(Playthrough& run, const sampledisc::Level& level, Walk&& walk, int from, int start) {
  constexpr int kListen = 3000;
  walk(run);
  if (run.Run(start + kListen) != 0) return std::nullopt;
  return HearSong(run, level, from, start + kListen);
}

/// The first song, which the solo walk plays, and when it starts in a run of that walk.
inline const sampledisc::Level& FirstSong() { return sampledisc::Levels().front(); }
inline std::optional<SongClock> HearSoloGame(Playthrough& run, walk::Skill skill = walk::Skill::Normal) {
  constexpr int kLoading = kTitle + 15000;
  return HearGame(
      run, FirstSong(), [skill](Playthrough& walked) { WalkToSoloGame(walked, skill); }, kLoading,
      walk::kSoloGameStart);
}

/// Turns from `track` to `target`, one step a moment apart, the first a moment before `due` and `late` ms after that.
template <class Input>
void TurnTo(Input& run, int due, int& track, int target, int late = 0) {
  constexpr int kTurnLead = 300, kTurnGap = 110;
  for (int turn = 0; track != target; ++turn) {
    const bool right = target > track;
    run.Tap(due - kTurnLead + kTurnGap * turn + late, right ? "right" : "left");
    track += right ? 1 : -1;
  }
}

/// Two bars a track from the song's start: the pad catches the gems of each pair of bars on the plan's track,
/// counted from 1 as the file names them, turning to it a moment before. The player starts on track 1. Each press
/// comes the next of `offsets` milliseconds after its gem, in turn. In the pairs of `missed` (counted from 0) the last
/// gem gets no press, so that their phrase is lost. `run` is anything with the playthrough's `Tap`.
template <class Input>
void PlayPlan(Input& run, const SongClock& clock, const std::map<int, std::vector<Gem>>& gems,
              const std::vector<int>& plan, const std::vector<int>& offsets = {0}, const std::set<int>& missed = {}) {
  size_t pressed = 0;
  int track = 1;
  for (int pair = 0; pair < static_cast<int>(plan.size()); ++pair) {
    const int first = pair * 2 * kBar;
    TurnTo(run, clock.At(first), track, plan[pair]);
    const auto found = gems.find(track);
    if (found == gems.end()) continue;
    std::vector<Gem> pressing;
    std::ranges::copy_if(found->second, std::back_inserter(pressing),
                         [&](const Gem& gem) { return gem.tick >= first && gem.tick < first + 2 * kBar; });
    if (missed.contains(pair) && !pressing.empty()) pressing.pop_back();
    for (const Gem& gem : pressing) {
      run.Tap(clock.At(gem.tick) + offsets[pressed++ % offsets.size()], kLaneButtons[gem.lane]);
    }
  }
}

/// Someone who has never played: leaves some gems unpressed and presses some on a wrong lane, at random; presses the
/// rest late by a spread that is normal around a mean; turns to the plan's next track late; and plays each pair of
/// bars on the plan's track whatever became of the pair before, never going back to a phrase that it lost.
struct Newcomer {
  uint32_t seed = 1;
  double unpressed = 0.15, wrongLane = 0.05;
  double lateMs = 20, spreadMs = 40;
  int turnLateMs = 150;
};

/// Draws of a newcomer's hand: the same for a seed on every machine, since only the engine's own output is used.
class Hand {
 public:
  explicit Hand(uint32_t seed) : mEngine(seed) {}

  /// In [0, 1).
  double Unit() { return (mEngine() + 0.5) / 4294967296.0; }
  /// Normal around `mean`, by the polar method.
  double Normal(double mean, double spread) {
    for (;;) {
      const double x = 2 * Unit() - 1, y = 2 * Unit() - 1, r = x * x + y * y;
      if (r > 0 && r < 1) return mean + spread * x * std::sqrt(-2 * std::log(r) / r);
    }
  }

 private:
  std::mt19937 mEngine;
};

/// Plays `plan` as `who` does: two bars a track from the song's start, the player starting on track 1.
template <class Input>
void PlayAsNewcomer(Input& run, const SongClock& clock, const std::map<int, std::vector<Gem>>& gems,
                    const std::vector<int>& plan, const Newcomer& who) {
  Hand hand(who.seed);
  int track = 1;
  for (int pair = 0; pair < static_cast<int>(plan.size()); ++pair) {
    const int first = pair * 2 * kBar;
    TurnTo(run, clock.At(first), track, plan[pair], who.turnLateMs);
    const auto found = gems.find(track);
    if (found == gems.end()) continue;
    for (const Gem& gem : found->second) {
      if (gem.tick < first || gem.tick >= first + 2 * kBar) continue;
      const double chance = hand.Unit();
      const int late = static_cast<int>(std::lround(hand.Normal(who.lateMs, who.spreadMs)));
      if (chance < who.unpressed) continue;
      const int lane = chance < who.unpressed + who.wrongLane ? (gem.lane + 1 + (hand.Unit() < 0.5)) % 3 : gem.lane;
      run.Tap(clock.At(gem.tick) + late, kLaneButtons[lane]);
    }
  }
}

}  // namespace test::solo
