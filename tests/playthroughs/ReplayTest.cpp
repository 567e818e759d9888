// A solo game recorded as it is played, and replayed to the same score by the title screen's idle demo of a disc that
// carries it as its demo game; and on a new machine, the disc's own demo game.

#include <gtest/gtest.h>

#include <iostream>

#include "tests/playthroughs/SoloGame.h"
#include "tests/support/DamagedDisc.h"
#include "tests/support/Files.h"

namespace {

using namespace test::solo;

/// The digits of the HUD's score, right of the player's picture, and the energy bar, in the solo layout.
constexpr test::Area kScore{560, 24, 48, 32};
constexpr test::Area kEnergy{20, 390, 250, 28};
/// The general message line under the tunnel's middle, where a replay says that it is one.
constexpr test::Area kNotice{240, 335, 160, 45};

/// The share of the area where one picture has a bright green mark (the HUD's digits and energy) and the other has
/// none. The lattice that turns behind the HUD is dark blue and never counts, so two shots an eighth of a second
/// apart compare equal when the HUD says the same.
double MarksDiffer(const host::gfx::Picture& a, const host::gfx::Picture& b, test::Area area) {
  constexpr int kBright = 128;
  const auto marked = [](uint32_t colour) { return static_cast<int>((colour >> 8) & 0xFF) > kBright; };
  int total = 0, differing = 0;
  for (int y = area.y; y < area.y + area.height; ++y) {
    for (int x = area.x; x < area.x + area.width; ++x, ++total) differing += marked(a.At(x, y)) != marked(b.At(x, y));
  }
  return static_cast<double>(differing) / total;
}

/// The share of the area that is near white, as the HUD's message texts are and the tunnel never is.
double WhiteShare(const host::gfx::Picture& picture, test::Area area) {
  constexpr int kWhite = 180;
  const auto white = [](uint32_t colour) {
    return static_cast<int>(colour & 0xFF) > kWhite && static_cast<int>((colour >> 8) & 0xFF) > kWhite &&
           static_cast<int>((colour >> 16) & 0xFF) > kWhite;
  };
  int total = 0, count = 0;
  for (int y = area.y; y < area.y + area.height; ++y) {
    for (int x = area.x; x < area.x + area.width; ++x, ++total) count += white(picture.At(x, y));
  }
  return static_cast<double>(count) / total;
}

TEST(playthrough, replay) {
  const sampledisc::Level& level = FirstSong();
  test::Playthrough run("vorn", "replay");
  const std::optional<SongClock> played = HearSoloGame(run);
  ASSERT_TRUE(played) << "no count-in";

  // On a new card: six bars are caught on three tracks, then nobody plays and the game is lost. Every game is
  // recorded.
  std::filesystem::remove_all(run.Directory() / "data");
  WalkToSoloGame(run);
  PlayPlan(run, *played, GemsOf(level, kNormal), {1, 2, 3});
  // Halfway through a bar, so that no shot of the replay falls across a bar line, where the energy runs down.
  constexpr int kShotAt = 7 * kBar + kBar / 2;
  run.Shoot(played->At(0), "start").Shoot(played->At(kShotAt), "played");
  ASSERT_EQ(run.Run(played->At(0) + 60000), 0) << run.Errors();

  // The recorder wrote the game to the host's folder, which the console does not read from the disc; a disc that
  // holds it in place of its own demo game replays it. Switched on again with that disc, the title screen waits half
  // a minute and replays the game; the song is heard again after the loading screen's silence.
  const std::filesystem::path recording = run.Directory() / "data" / "host" / "rec.bin";
  ASSERT_TRUE(std::filesystem::exists(recording));
  test::WriteSampleDiscWithVornFile(run.Directory() / "recorded.iso", "rec.bin", test::ReadFile(recording));
  run.Options({"--disc", run.Directory() / "recorded.iso"});
  constexpr int kIdle = kTitle + 30000;
  constexpr int kLast = kIdle + 60000;
  // Close enough together that one falls within an eighth of a second of any moment.
  constexpr int kEvery = 250;
  for (int ms = kIdle; ms < kLast; ms += kEvery) run.Shoot(ms, "replay" + std::to_string(ms));
  ASSERT_EQ(run.Run(kLast), 0) << run.Errors();
  EXPECT_EQ(run.Text().find("Alert"), std::string::npos) << run.Text();
  const std::optional<SongClock> replayed = HearSong(run, level, kIdle, kLast);
  ASSERT_TRUE(replayed) << "no replay";
  const int shot = (replayed->At(kShotAt) - kIdle + kEvery / 2) / kEvery * kEvery + kIdle;
  ASSERT_LT(shot, kLast);
  const host::gfx::Picture again = run.Shot("replay" + std::to_string(shot));

  EXPECT_GT(test::ChangedShare(run.Shot("start"), run.Shot("played"), kScore), 0.02) << "the game scored";
  EXPECT_LT(MarksDiffer(run.Shot("played"), again, kScore), 0.01) << "the same score";
  EXPECT_LT(MarksDiffer(run.Shot("played"), again, kEnergy), 0.01) << "the same energy";
  EXPECT_LT(WhiteShare(run.Shot("played"), kNotice), 0.005) << "the game itself says nothing there";
  EXPECT_GT(WhiteShare(again, kNotice), 0.03) << "the replay says DEMO";
  EXPECT_GT(run.Loudness(replayed->At(0), replayed->At(6 * kBar)), 0.02) << "the music";
}

TEST(playthrough, disc_demo) {
  const sampledisc::Level& level = FirstSong();
  test::Playthrough run("vorn", "disc_demo");
  // A new machine, with nothing played on it: the title screen waits half a minute and replays the disc's game, a
  // win of the whole first song, then returns.
  std::filesystem::remove_all(run.Directory() / "data");
  constexpr int kIdle = kTitle + 30000;
  constexpr int kLast = kIdle + 100000;
  constexpr int kEvery = 500;
  run.Shoot(kTitle + 5000, "title");
  for (int ms = kIdle; ms < kLast; ms += kEvery) run.Shoot(ms, "demo" + std::to_string(ms));
  ASSERT_EQ(run.Run(kLast), 0) << run.Errors();
  EXPECT_EQ(run.Text().find("Alert"), std::string::npos) << run.Text();
  const std::optional<SongClock> demo = HearSong(run, level, kIdle, kLast);
  ASSERT_TRUE(demo) << "no demo";
  EXPECT_GT(run.Loudness(demo->At(0), demo->At(6 * kBar)), 0.02) << "the music";
  const auto shotAt = [&](int ms) {
    const int shot = (ms - kIdle + kEvery / 2) / kEvery * kEvery + kIdle;
    EXPECT_LT(shot, kLast);
    return run.Shot("demo" + std::to_string(std::min(shot, kLast - kEvery)));
  };

  // Halfway through bars, where no energy runs down: the score rises through the song, and the replay says DEMO.
  const int bars[] = {0, 6, 14, 30};
  for (int i = 1; i < static_cast<int>(std::size(bars)); ++i) {
    EXPECT_GT(MarksDiffer(shotAt(demo->At(bars[i - 1] * kBar + kBar / 2)), shotAt(demo->At(bars[i] * kBar + kBar / 2)),
                          kScore),
              0.02)
        << "the score from bar " << bars[i - 1] << " to bar " << bars[i];
  }
  const host::gfx::Picture playing = shotAt(demo->At(14 * kBar + kBar / 2));
  EXPECT_GT(WhiteShare(playing, kNotice), 0.03) << "DEMO";

  constexpr test::Area kWinMessage{190, 85, 260, 45};
  EXPECT_LT(WhiteShare(playing, kWinMessage), 0.05);
  EXPECT_GT(WhiteShare(shotAt(demo->At(32 * kBar) + 1000), kWinMessage), 0.15) << "YOU WIN";

  // The won game plays on in freestyle until its recorded end, fades out, and the title screen is back.
  constexpr test::Area kPrompt{160, 220, 320, 70};
  const host::gfx::Picture title = run.Shot("title");
  EXPECT_GT(test::ChangedShare(title, playing, kPrompt), 0.1);
  EXPECT_LT(test::ChangedShare(title, shotAt(demo->At(32 * kBar) + 6000 + 3600 + 8000), kPrompt), 0.01)
      << "the title screen";
  EXPECT_FALSE(std::filesystem::exists(run.Directory() / "data" / "host" / "rec.bin")) << "a replay records nothing";
}

}  // namespace
