// A solo game of the sample disc won by pad input alone: the pad catches the gems of the level's own file at their
// times, turning from track to track as the sections are captured.

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <numeric>
#include <set>
#include <string>

#include "tests/playthroughs/SoloGame.h"

namespace {

using namespace test::solo;

/// Presses on each gem, or early and late in turn as a player who keeps time does, within 30 ms of each gem (the song's
/// start is heard to 5 ms); or as a newcomer does, 50 to 80 ms off.
const std::vector<int> kOnTime = {0}, kWithin30Ms = {-25, 15, 25, -10, -20, 5}, kNewcomer = {-80, 65, -50, 80, -65, 50};

/// A newcomer's way through the first song: like the winning plan, but every third phrase loses its last gem, and the
/// player tries the same track again. The outro begins on the track next to the chorus's last.
const std::vector<int> kLearnerPlan = {1, 2, 3, 3, 1, 2, 2, 3, 4, 4, 5, 6, 5, 4, 3, 3};
const std::set<int> kLearnerMisses = {2, 5, 8, 11, 14};

/// The HUD's energy bar, one row of it: it fills from the left end of its slot.
constexpr test::Area kEnergyRow{93, 402, 168, 3};
constexpr uint32_t kEnergyGreen = 0x80E828;
/// The bar blinks at low energy; it is lit in the first half of every 240 ticks.
constexpr int kEnergyShown = 60;
/// The most energy on EASY, which fills the bar: the level data's `get_max_points`.
constexpr int kEasyMostEnergy = 20;

struct Game {
  std::vector<int> plan = kWinningPlan;
  std::vector<int> offsets = kOnTime;
  std::set<int> missed = {};
  /// Bars at whose start the energy is read.
  std::vector<int> energyAt = {};
};

/// Wins the first song with `plan`'s presses, and answers the energy bar's fill at each of its bars, from 0 to 1.
std::vector<double> WinSoloGame(const char* name, test::walk::Skill skill, int difficulty, const Game& plan) {
  const sampledisc::Level& level = FirstSong();
  // A first run finds when the song starts.
  test::Playthrough calibration("vorn", name);
  const std::optional<SongClock> clock = HearSoloGame(calibration, skill);
  EXPECT_TRUE(clock) << "no count-in";
  if (!clock) return {};

  test::Playthrough game("vorn", name);
  WalkToSoloGame(game, skill);
  PlayPlan(game, *clock, GemsOf(level, difficulty), plan.plan, plan.offsets, plan.missed);
  for (const int bar : plan.energyAt) game.Shoot(clock->At(bar * kBar + kEnergyShown), "bar" + std::to_string(bar));
  // The rules decide a tick before the last bar ends.
  const int end = clock->At(static_cast<int>(plan.plan.size()) * 2 * kBar);
  game.Shoot(clock->At(4 * kBar), "playing").Shoot(end + 1000, "you win").Shoot(end + 4500, "freestyle");
  // A won game plays on in freestyle until Start ends it; the results follow.
  game.Tap(end + 6000, "start").Shoot(end + 14000, "results");
  EXPECT_EQ(game.Run(end + 15000), 0) << game.Errors();
  EXPECT_EQ(game.Text().find("Alert"), std::string::npos) << game.Text();
  EXPECT_GT(test::LitShare(game.Shot("playing"), {160, 80, 320, 280}), 0.2);
  EXPECT_GT(game.Loudness(clock->At(0), end), 0.02) << "the music";
  EXPECT_GT(test::ChangedShare(game.Shot("you win"), game.Shot("freestyle"), {160, 150, 320, 150}), 0.01)
      << "the win message, then freestyle";
  EXPECT_GT(test::ColourShare(game.Shot("results"), kHighlight), 0.01) << "the results";
  // Only the win screen has a third button, PLAY AGAIN, below CONTINUE and QUIT.
  EXPECT_GT(test::LitShare(game.Shot("results"), {400, 250, 180, 12}), 0.3) << "the win screen";
  std::vector<double> energy;
  for (const int bar : plan.energyAt) {
    energy.push_back(test::ColourShare(game.Shot("bar" + std::to_string(bar)), kEnergyGreen, kEnergyRow));
  }
  return energy;
}

TEST(playthrough, solo_win) { WinSoloGame("solo_win", test::walk::Skill::Normal, kNormal, {}); }

TEST(playthrough, solo_win_easy) {
  WinSoloGame("solo_win_easy", test::walk::Skill::Easy, kEasy, {.offsets = kWithin30Ms});
}

TEST(playthrough, solo_learner_easy) {
  // The first gems reach the line in the song's first bar, right after the count-in.
  const std::map<int, std::vector<Gem>> gems = GemsOf(FirstSong(), kEasy);
  ASSERT_TRUE(gems.contains(1));
  EXPECT_LT(gems.at(1).front().tick, kBar);
  // A newcomer who loses every third phrase and presses the rest 50 to 80 ms off still sees the song through; the
  // energy never runs low.
  std::vector<int> bars(static_cast<size_t>(2 * kLearnerPlan.size()));
  std::iota(bars.begin(), bars.end(), 0);
  const std::vector<double> energy =
      WinSoloGame("solo_learner_easy", test::walk::Skill::Easy, kEasy,
                  {.plan = kLearnerPlan, .offsets = kNewcomer, .missed = kLearnerMisses, .energyAt = bars});
  ASSERT_EQ(energy.size(), bars.size());
  std::string curve;
  for (size_t i = 0; i < bars.size(); ++i) {
    curve += " " + std::to_string(bars[i]) + ":" +
             std::to_string(static_cast<int>(std::lround(energy[i] * kEasyMostEnergy)));
  }
  RecordProperty("energy", curve);
  std::cout << "energy" << curve << "\n";
  for (const double fill : energy) EXPECT_GT(fill, 0.3) << curve;
}

/// What a newcomer's game of the first song on EASY showed: whether the results were the win screen, and the energy
/// bar's units at the start of every bar of the song.
struct NewcomerGame {
  bool won = false;
  std::vector<int> energy;
  SongClock clock;

  /// The first bar that starts with an empty bar, or none.
  std::optional<int> EmptyAt() const {
    const auto empty = std::ranges::find(energy, 0);
    return empty == energy.end() ? std::nullopt : std::optional<int>(empty - energy.begin());
  }
  /// Rises of the energy bar from one bar to the next: each is a captured phrase (a capture at the most is not seen).
  int CapturesSeen() const {
    int captures = 0;
    for (size_t bar = 1; bar < energy.size(); ++bar) captures += energy[bar] > energy[bar - 1];
    return captures;
  }
  std::string Curve() const {
    std::string curve;
    for (size_t bar = 0; bar < energy.size(); ++bar) {
      curve += " " + std::to_string(bar) + ":" + std::to_string(energy[bar]);
    }
    return curve;
  }
};

NewcomerGame PlayEasyAsNewcomer(const std::string& name, const Newcomer& who) {
  const sampledisc::Level& level = FirstSong();
  NewcomerGame seen;
  test::Playthrough calibration("vorn", name);
  const std::optional<SongClock> clock = HearSoloGame(calibration, test::walk::Skill::Easy);
  EXPECT_TRUE(clock) << "no count-in";
  if (!clock) return seen;
  seen.clock = *clock;

  test::Playthrough game("vorn", name);
  WalkToSoloGame(game, test::walk::Skill::Easy);
  PlayAsNewcomer(game, *clock, GemsOf(level, kEasy), kWinningPlan, who);
  const int bars = 2 * static_cast<int>(kWinningPlan.size());
  for (int bar = 0; bar < bars; ++bar) game.Shoot(clock->At(bar * kBar + kEnergyShown), "bar" + std::to_string(bar));
  // A won game plays on in freestyle until Start ends it; a lost one has ended by then.
  const int end = clock->At(bars * kBar);
  game.Tap(end + 6000, "start").Shoot(end + 14000, "results");
  EXPECT_EQ(game.Run(end + 15000), 0) << game.Errors();
  EXPECT_EQ(game.Text().find("Alert"), std::string::npos) << game.Text();
  EXPECT_GT(test::ColourShare(game.Shot("results"), kHighlight), 0.01) << "the results";
  // Only the win screen has a third button, PLAY AGAIN, below CONTINUE and QUIT.
  seen.won = test::LitShare(game.Shot("results"), {400, 250, 180, 12}) > 0.3;
  for (int bar = 0; bar < bars; ++bar) {
    const double fill = test::ColourShare(game.Shot("bar" + std::to_string(bar)), kEnergyGreen, kEnergyRow);
    seen.energy.push_back(static_cast<int>(std::lround(fill * kEasyMostEnergy)));
  }
  return seen;
}

void Report(const NewcomerGame& seen) {
  const std::optional<int> empty = seen.EmptyAt();
  std::string line = std::string(seen.won ? "won" : "lost") + ", captures seen " + std::to_string(seen.CapturesSeen()) +
                     ", energy at the last bar " + (seen.energy.empty() ? "-" : std::to_string(seen.energy.back()));
  if (empty) {
    line += ", empty at bar " + std::to_string(*empty) + " (" +
            std::to_string(seen.clock.At(*empty * kBar) - seen.clock.At(0)) + " ms into the song)";
  }
  testing::Test::RecordProperty("outcome", line);
  testing::Test::RecordProperty("energy", seen.Curve());
  std::cout << line << "\nenergy" << seen.Curve() << "\n";
}

std::string SeedName(const testing::TestParamInfo<uint32_t>& info) { return "seed" + std::to_string(info.param); }

class NewcomerOnEasy : public testing::TestWithParam<uint32_t> {};

TEST_P(NewcomerOnEasy, WinsTheFirstSong) {
  // Someone who has never played leaves 15% of the gems unpressed and presses 5% on a wrong lane, presses 20 ms late
  // with a spread of 40 ms, and turns 150 ms late; EASY sees them through the song, the energy never running out.
  const NewcomerGame seen = PlayEasyAsNewcomer("newcomer_" + std::to_string(GetParam()), {.seed = GetParam()});
  Report(seen);
  EXPECT_TRUE(seen.won) << seen.Curve();
  EXPECT_FALSE(seen.EmptyAt()) << seen.Curve();
}

INSTANTIATE_TEST_SUITE_P(playthrough, NewcomerOnEasy, testing::Values(1u, 2u, 3u, 4u), SeedName);

class NewcomerLeavingFortyPercent : public testing::TestWithParam<uint32_t> {};

TEST_P(NewcomerLeavingFortyPercent, LosesTheFirstSong) {
  // The same player, leaving 40% of the gems unpressed, captures too little: the energy runs out before the end.
  const NewcomerGame seen =
      PlayEasyAsNewcomer("newcomer_forty_" + std::to_string(GetParam()), {.seed = GetParam(), .unpressed = 0.4});
  Report(seen);
  EXPECT_FALSE(seen.won) << seen.Curve();
  EXPECT_TRUE(seen.EmptyAt()) << seen.Curve();
}

INSTANTIATE_TEST_SUITE_P(playthrough, NewcomerLeavingFortyPercent, testing::Values(1u, 2u), SeedName);

}  // namespace
