// A solo remix of the sample disc played by pad input alone: the pad plays notes of its own into the held verse,
// and the verse comes round again with them.

#include <gtest/gtest.h>

#include "tests/playthroughs/SoloGame.h"

namespace {

using namespace test::solo;

void WalkToRemix(test::Playthrough& run) { test::walk::ToRemix(run); }

/// The root mean square of the difference of two recordings over the same stretch, against the first's own.
double Difference(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
  double difference = 0, own = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    difference += (a[i] - b[i]) * (a[i] - b[i]);
    own += a[i] * a[i];
  }
  return own > 0 ? std::sqrt(difference / own) : 0;
}

TEST(playthrough, jam) {
  const sampledisc::Level& level = sampledisc::Levels().front();
  constexpr int kLoading = kTitle + 16000;
  constexpr int kStart = kTitle + 26000;
  constexpr int kBars = 20;
  /// Where the tunnel's track runs, in the middle of the screen.
  constexpr test::Area kTrack{220, 160, 200, 288};

  // Nobody plays the first remix: the verse waits, and the player's track stays empty.
  test::Playthrough idle("vorn", "idle");
  const std::optional<SongClock> clock = HearGame(idle, level, WalkToRemix, kLoading, kStart);
  ASSERT_TRUE(clock) << "no count-in";
  const auto shoot = [&](test::Playthrough& run) {
    for (int bar : {0, 9}) run.Shoot(clock->At(bar * kBar + 960), "bar" + std::to_string(bar));
  };
  WalkToRemix(idle);
  shoot(idle);
  std::filesystem::remove_all(idle.Directory() / "data");
  ASSERT_EQ(idle.Run(clock->At(kBars * kBar)), 0) << idle.Errors();

  // The second plays a note on every beat of bars 1 and 2, walking up the lanes, and nothing after.
  test::Playthrough played("vorn", "played");
  WalkToRemix(played);
  for (int beat = 0; beat < 8; ++beat) played.Tap(clock->At(kBar + beat * 480), kLaneButtons[beat % 3]);
  shoot(played);
  ASSERT_EQ(played.Run(clock->At(kBars * kBar)), 0) << played.Errors();
  EXPECT_EQ(played.Text().find("Alert"), std::string::npos) << played.Text();

  EXPECT_LT(test::ChangedShare(idle.Shot("bar0"), played.Shot("bar0"), kTrack), 0.001) << "the same start";
  EXPECT_GT(test::LitShare(played.Shot("bar9"), kTrack), 0.3) << "the tunnel";
  EXPECT_GT(played.Loudness(clock->At(0), clock->At(kBars * kBar)), 0.02) << "the music";
  // The verse comes round again with the notes: they are seen ahead and heard in bars 9 and 10, its bars 1 and 2,
  // though nobody plays any more.
  EXPECT_GT(test::ChangedShare(idle.Shot("bar9"), played.Shot("bar9"), kTrack), 0.02) << "the notes ahead";
  const auto second = [&](test::Playthrough& run) { return run.Sound(clock->At(9 * kBar), clock->At(11 * kBar)); };
  EXPECT_GT(Difference(second(idle), second(played)), 0.1) << "the notes heard again";
}

}  // namespace
