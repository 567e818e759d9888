// A solo game of the sample disc won by pad input alone: the pad catches the gems of the level's own file at their
// times, turning from track to track as the sections are captured.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "sampledisc/vorn/music/LevelMidi.h"
#include "tests/support/Playthrough.h"
#include "vorn/core/stream/Chunk.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/music/level/MidiReader.h"

namespace {

/// The menus' highlight, in the 16-bit frame (0x00BBGGRR).
constexpr uint32_t kHighlight = 0x9933F0;
constexpr int kTitle = 14000;
constexpr int kBar = 1920;
constexpr int kCountInTicks = sampledisc::kCountInBars * kBar;
/// NORMAL, whose gems are the notes 72, 76 and 79 of the gem tracks.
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

std::map<int, std::vector<Gem>> GemsOf(const sampledisc::Level& level, int difficulty) {
  const host::Bytes midi = sampledisc::LevelMidi(level, sampledisc::Ruleset::Game);
  ZuMemStream stream("game.mid", midi);
  stream.SetSwap(true);
  ZuChunkReader chunks(stream, false);
  GemReader reader(difficulty);
  Mid::Reader(chunks, reader).Read();
  return reader.gems;
}

/// Pad 1 walks from the title screen to a solo game: start, SOLO, a first profile for the empty card, GAME, NORMAL,
/// the first song and the first arena.
void WalkToSoloGame(test::Playthrough& run) {
  for (const auto& [after, button] : {std::pair{0, "start"},
                                      {1500, "down"},
                                      {2000, "cross"},
                                      {3500, "cross"},
                                      {5000, "cross"},
                                      {9500, "cross"},
                                      {11000, "down"},
                                      {11400, "cross"},
                                      {13000, "cross"},
                                      {14500, "cross"}}) {
    run.Tap(kTitle + after, button);
  }
}

/// The first moment after `from` at which the recording sounds again after a stretch of silence.
int SoundAfterSilence(const test::Playthrough& run, int from, int to) {
  constexpr int kStep = 5, kSilence = 300, kSamplesPerMs = 2 * 48;
  const std::vector<int16_t> samples = run.Sound(from, to);
  int quiet = 0;
  for (int ms = 0; ms + kStep <= to - from; ms += kStep) {
    int loudest = 0;
    for (int i = ms * kSamplesPerMs; i < (ms + kStep) * kSamplesPerMs; ++i)
      loudest = std::max(loudest, std::abs(samples[i]));
    if (loudest < 64) {
      quiet += kStep;
    } else if (quiet >= kSilence) {
      return from + ms;
    } else {
      quiet = 0;
    }
  }
  return -1;
}

TEST(playthrough, solo_win) {
  const sampledisc::Level& level = sampledisc::Levels().front();
  const double msPerTick = 60000.0 / (level.song.tempo * 480);
  constexpr int kLoading = kTitle + 15000;
  constexpr int kStart = kTitle + 18000;

  // The game's music begins after the loading screen's silence; the count-in is its first sound.
  test::Playthrough calibration("vorn", "solo_win");
  WalkToSoloGame(calibration);
  ASSERT_EQ(calibration.Run(kStart + 3000), 0) << calibration.Errors();
  const int sound = SoundAfterSilence(calibration, kLoading, kStart + 3000);
  ASSERT_GT(sound, 0) << "no count-in";
  const double tickZero = sound + kCountInTicks * msPerTick;
  const auto at = [&](int tick) { return static_cast<int>(std::lround(tickZero + tick * msPerTick)); };

  test::Playthrough game("vorn", "solo_win");
  WalkToSoloGame(game);
  const std::map<int, std::vector<Gem>> gems = GemsOf(level, kNormal);
  // Two clean bars on a track capture its section there, and the player turns on to a track whose section is still
  // open: the track of each pair of bars, counted from 1 as the file names them. The verse has 8 bars, the chorus
  // 16 and the outro 8; once the chorus is captured on all six tracks, the player waits.
  int track = 1;
  const std::vector<int> plan = {1, 2, 3, 4, 4, 5, 6, 3, 2, 1, 1, 1, 1, 2, 3, 4};
  for (int pair = 0; pair < static_cast<int>(plan.size()); ++pair) {
    const int first = pair * 2 * kBar;
    for (int turn = 0; track != plan[pair]; ++turn) {
      const bool right = plan[pair] > track;
      game.Tap(at(first) - 300 + 110 * turn, right ? "right" : "left");
      track += right ? 1 : -1;
    }
    for (const Gem& gem : gems.at(track)) {
      if (gem.tick >= first && gem.tick < first + 2 * kBar) game.Tap(at(gem.tick), kLaneButtons[gem.lane]);
    }
  }
  // The rules decide a tick before the last bar ends.
  const int end = at(static_cast<int>(plan.size()) * 2 * kBar);
  game.Shoot(at(4 * kBar), "playing").Shoot(end + 1000, "you win").Shoot(end + 4500, "freestyle");
  // A won game plays on in freestyle until Start ends it; the results follow.
  game.Tap(end + 6000, "start").Shoot(end + 14000, "results");
  ASSERT_EQ(game.Run(end + 15000), 0) << game.Errors();
  EXPECT_EQ(game.Text().find("Alert"), std::string::npos) << game.Text();
  EXPECT_GT(test::LitShare(game.Shot("playing"), {160, 80, 320, 280}), 0.2);
  EXPECT_GT(game.Loudness(at(0), end), 0.02) << "the music";
  EXPECT_GT(test::ChangedShare(game.Shot("you win"), game.Shot("freestyle"), {160, 150, 320, 150}), 0.01)
      << "the win message, then freestyle";
  EXPECT_GT(test::ColourShare(game.Shot("results"), kHighlight), 0.01) << "the results";
}

}  // namespace
