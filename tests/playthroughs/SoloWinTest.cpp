// A solo game of the sample disc won by pad input alone: the pad catches the gems of the level's own file at their
// times, turning from track to track as the sections are captured.

#include <gtest/gtest.h>

#include "tests/playthroughs/SoloGame.h"

namespace {

using namespace test::solo;

/// Presses on each gem, or early and late in turn as a player who keeps time does, within 30 ms of each gem (the song's
/// start is heard to 5 ms).
const std::vector<int> kOnTime = {0}, kWithin30Ms = {-25, 15, 25, -10, -20, 5};

void WinSoloGame(const char* name, test::walk::Skill skill, int difficulty, const std::vector<int>& offsets) {
  const sampledisc::Level& level = FirstSong();
  // A first run finds when the song starts.
  test::Playthrough calibration("vorn", name);
  const std::optional<SongClock> clock = HearSoloGame(calibration, skill);
  ASSERT_TRUE(clock) << "no count-in";

  const std::vector<int>& plan = kWinningPlan;
  test::Playthrough game("vorn", name);
  WalkToSoloGame(game, skill);
  PlayPlan(game, *clock, GemsOf(level, difficulty), plan, offsets);
  // The rules decide a tick before the last bar ends.
  const int end = clock->At(static_cast<int>(plan.size()) * 2 * kBar);
  game.Shoot(clock->At(4 * kBar), "playing").Shoot(end + 1000, "you win").Shoot(end + 4500, "freestyle");
  // A won game plays on in freestyle until Start ends it; the results follow.
  game.Tap(end + 6000, "start").Shoot(end + 14000, "results");
  ASSERT_EQ(game.Run(end + 15000), 0) << game.Errors();
  EXPECT_EQ(game.Text().find("Alert"), std::string::npos) << game.Text();
  EXPECT_GT(test::LitShare(game.Shot("playing"), {160, 80, 320, 280}), 0.2);
  EXPECT_GT(game.Loudness(clock->At(0), end), 0.02) << "the music";
  EXPECT_GT(test::ChangedShare(game.Shot("you win"), game.Shot("freestyle"), {160, 150, 320, 150}), 0.01)
      << "the win message, then freestyle";
  EXPECT_GT(test::ColourShare(game.Shot("results"), kHighlight), 0.01) << "the results";
  // Only the win screen has a third button, PLAY AGAIN, below CONTINUE and QUIT.
  EXPECT_GT(test::LitShare(game.Shot("results"), {400, 250, 180, 12}), 0.3) << "the win screen";
}

TEST(playthrough, solo_win) { WinSoloGame("solo_win", test::walk::Skill::Normal, kNormal, kOnTime); }

TEST(playthrough, solo_win_easy) { WinSoloGame("solo_win_easy", test::walk::Skill::Easy, kEasy, kWithin30Ms); }

}  // namespace
