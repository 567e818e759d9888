// The game tutorial of the sample disc, learnt by pad input alone: each lesson's hint shows, the verse waits until
// the gems are caught, and the last lesson ends the game.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/playthroughs/SoloGame.h"

namespace {

using namespace test::solo;

/// Where the hints stand: between the track's name and the middle of the screen, clear of the count-in's START.
constexpr test::Area kHint{100, 55, 440, 100};

/// Pad 1 takes the main menu's first choice, the tutorials, and the game tutorial.
void WalkToTutorial(test::Playthrough& run) {
  for (const auto& [after, button] : {std::pair{0, "start"}, {1500, "cross"}, {3000, "cross"}}) {
    run.Tap(kTitle + after, button);
  }
}

/// The same to the remix tutorial, the second.
void WalkToRemixTutorial(test::Playthrough& run) {
  for (const auto& [after, button] : {std::pair{0, "start"}, {1500, "cross"}, {2800, "down"}, {3200, "cross"}}) {
    run.Tap(kTitle + after, button);
  }
}

TEST(playthrough, tutorial) {
  const sampledisc::Level& level = sampledisc::Levels()[4];
  ASSERT_EQ(level.name, "tutorial");
  constexpr int kLoading = kTitle + 5000;
  constexpr int kStart = kTitle + 16000;

  test::Playthrough calibration("vorn", "calibration");
  const std::optional<SongClock> clock = HearGame(calibration, level, WalkToTutorial, kLoading, kStart);
  ASSERT_TRUE(clock) << "no count-in";

  test::Playthrough run("vorn", "tutorial");
  WalkToTutorial(run);
  // The verse on the first track, the chorus on the second, the outro on the third: two bars' catch in each.
  PlayPlan(run, *clock, GemsOf(level, kEasy), {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3});
  for (const int bar : {-1, 3, 11, 19, 23}) run.Shoot(clock->At(bar * kBar + 960), "bar" + std::to_string(bar));
  ASSERT_EQ(run.Run(clock->At(26 * kBar)), 0) << run.Errors();
  EXPECT_EQ(run.Text().find("Alert"), std::string::npos) << run.Text();
  const auto shot = [&](int bar) { return run.Shot("bar" + std::to_string(bar)); };
  // The hints: the first before the song, the second once the first track is captured, the third once the second is.
  EXPECT_GT(test::ChangedShare(shot(-1), shot(3), kHint), 0.02) << "the second lesson's hint";
  EXPECT_GT(test::ChangedShare(shot(3), shot(11), kHint), 0.02) << "the third lesson's hint";
  EXPECT_GT(test::LitShare(shot(19), {160, 80, 320, 280}), 0.2) << "the tunnel";
  // The last capture ends the game two bars later, before the song's last bar.
  EXPECT_LT(test::LitShare(shot(23), {160, 80, 320, 280}), 0.05) << "the game has ended";
  EXPECT_GT(run.Loudness(clock->At(0), clock->At(16 * kBar)), 0.02) << "the music";
}

TEST(playthrough, tutorial_hint_again) {
  // A player who does nothing sees the first lesson's hint again at the start of each bar, for a second and a half.
  const sampledisc::Level& level = sampledisc::Levels()[4];
  test::Playthrough calibration("vorn", "calibration");
  const std::optional<SongClock> clock = HearGame(calibration, level, WalkToTutorial, kTitle + 5000, kTitle + 16000);
  ASSERT_TRUE(clock) << "no count-in";

  test::Playthrough run("vorn", "tutorial_hint_again");
  WalkToTutorial(run);
  constexpr int kShown = 240, kGone = 1800;
  for (const int bar : {2, 5}) {
    run.Shoot(clock->At(bar * kBar + kShown), "shown" + std::to_string(bar));
    run.Shoot(clock->At(bar * kBar + kGone), "gone" + std::to_string(bar));
  }
  ASSERT_EQ(run.Run(clock->At(6 * kBar)), 0) << run.Errors();
  for (const int bar : {2, 5}) {
    const double shown = test::LitShare(run.Shot("shown" + std::to_string(bar)), kHint);
    const double gone = test::LitShare(run.Shot("gone" + std::to_string(bar)), kHint);
    EXPECT_GT(shown - gone, 0.05) << "bar " << bar << ": " << shown << " lit with the hint, " << gone << " without";
  }
}

TEST(playthrough, tutorial_says_what_went_wrong) {
  // Once the first lesson has stood a few bars, its caption tells a player who presses wrong buttons so, and one who
  // lets a gem of each bar get past so, instead of the next hint.
  const sampledisc::Level& level = sampledisc::Levels()[4];
  test::Playthrough calibration("vorn", "calibration");
  const std::optional<SongClock> clock = HearGame(calibration, level, WalkToTutorial, kTitle + 5000, kTitle + 16000);
  ASSERT_TRUE(clock) << "no count-in";
  const std::map<int, std::vector<Gem>> tracks = GemsOf(level, kEasy);
  ASSERT_TRUE(tracks.contains(1));
  const std::vector<Gem>& gems = tracks.at(1);
  constexpr int kPlayedBars = 5, kTold = 4, kShown = 240;
  const struct {
    const char* name;
    bool wrongButtons;
    bool lastGemOfBarPasses;
  } players[] = {{"idle", false, false}, {"wrong_buttons", true, false}, {"gem_got_past", false, true}};
  std::map<std::string, host::gfx::Picture> told;
  for (const auto& player : players) {
    test::Playthrough run("vorn", player.name);
    WalkToTutorial(run);
    for (size_t i = 0; i < gems.size() && gems[i].tick < kPlayedBars * kBar; ++i) {
      if (player.name == std::string_view("idle")) break;
      const bool lastOfBar = i + 1 == gems.size() || gems[i + 1].tick / kBar != gems[i].tick / kBar;
      if (player.lastGemOfBarPasses && lastOfBar) continue;
      const int lane = player.wrongButtons ? (gems[i].lane + 1) % 3 : gems[i].lane;
      run.Tap(clock->At(gems[i].tick), kLaneButtons[lane]);
    }
    run.Shoot(clock->At(kTold * kBar + kShown), "told");
    ASSERT_EQ(run.Run(clock->At(kTold * kBar + 1000)), 0) << run.Errors();
    told[player.name] = run.Shot("told");
  }
  for (const auto& [name, picture] : told) EXPECT_GT(test::LitShare(picture, kHint), 0.05) << name << ": a caption";
  EXPECT_GT(test::ChangedShare(told["idle"], told["wrong_buttons"], kHint), 0.02) << "the wrong buttons";
  EXPECT_GT(test::ChangedShare(told["idle"], told["gem_got_past"], kHint), 0.02) << "the gem that got past";
  EXPECT_GT(test::ChangedShare(told["wrong_buttons"], told["gem_got_past"], kHint), 0.02) << "two different faults";
}

TEST(playthrough, tutorial_remix) {
  // The remix tutorial: four notes of one's own, then the loop, then an effect chosen with the right stick.
  const sampledisc::Level& level = sampledisc::Levels()[5];
  ASSERT_EQ(level.name, "tutorialrmx");
  test::Playthrough calibration("vorn", "calibration");
  const std::optional<SongClock> clock =
      HearGame(calibration, level, WalkToRemixTutorial, kTitle + 5000, kTitle + 16000);
  ASSERT_TRUE(clock) << "no count-in";

  test::Playthrough run("vorn", "tutorial_remix");
  WalkToRemixTutorial(run);
  for (int beat = 0; beat < 8; ++beat) run.Tap(clock->At(kBar + beat * 480), kLaneButtons[beat % 3]);
  run.Tap(clock->At(5 * kBar), "down");
  run.At(clock->At(9 * kBar), "stick 1 right 128 255").At(clock->At(9 * kBar) + 400, "stick 1 right 128 128");
  for (const int bar : {-1, 6, 9, 12}) run.Shoot(clock->At(bar * kBar + 960), "bar" + std::to_string(bar));
  ASSERT_EQ(run.Run(clock->At(16 * kBar)), 0) << run.Errors();
  EXPECT_EQ(run.Text().find("Alert"), std::string::npos) << run.Text();
  const auto shot = [&](int bar) { return run.Shot("bar" + std::to_string(bar)); };
  EXPECT_GT(test::ChangedShare(shot(-1), shot(6), kHint), 0.02) << "the third lesson's hint";
  EXPECT_GT(test::ChangedShare(shot(6), shot(9), kHint), 0.02) << "the praise of the last";
  EXPECT_LT(test::LitShare(shot(12), {160, 80, 320, 280}), 0.05) << "the game has ended";
}

}  // namespace
