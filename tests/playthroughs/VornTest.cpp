// vorn, played headless on the sample disc.

#include <gtest/gtest.h>

#include "tests/support/Playthrough.h"

namespace {

using test::Area;
using test::ColourShare;

/// The loading scene's colours in the 16-bit frame (0x00BBGGRR).
constexpr uint32_t kBackdrop = 0x300808, kBox = 0xE0C848, kBar = 0x1898E0;
/// The top of the screen, which only the backdrop reaches.
constexpr Area kTop{0, 0, 640, 40};

TEST(playthrough, vorn) {
  // vorn shows its loading scene while it starts.
  test::Playthrough run("vorn", "loading");
  run.Shoot(100, "loading");
  ASSERT_EQ(run.Run(1000), 0) << run.Errors();
  const host::gfx::Picture shot = run.Shot("loading");
  EXPECT_GT(ColourShare(shot, kBackdrop, kTop), 0.95);
  EXPECT_GT(ColourShare(shot, kBackdrop), 0.5);
  EXPECT_GT(ColourShare(shot, kBox), 0.05);
  EXPECT_GT(ColourShare(shot, kBar), 0.02);
}

TEST(playthrough, vorn_game) {
  // The intro movie plays first. Then cross starts the scripts' default game, a solo game of the first song. Nobody
  // plays, so it is lost and ends.
  constexpr int kStart = 5000;
  test::Playthrough run("vorn", "game");
  run.Tap(kStart, "cross");
  ASSERT_EQ(run.Run(kStart + 59000), 0) << run.Errors();
  EXPECT_EQ(run.Text().find("Alert"), std::string::npos) << run.Text();
  // Four bars of count-in and ten of the song at 120 beats a minute, then the three-second fade.
  EXPECT_GT(run.Loudness(kStart + 2000, kStart + 7000), 0.02) << "the count-in";
  EXPECT_GT(run.Loudness(kStart + 9000, kStart + 25000), 0.02) << "the music";
  EXPECT_LT(run.Loudness(kStart + 32000, kStart + 59000), 0.001) << "silence after the game";
}

TEST(playthrough, solo_lose) {
  // Nobody plays the scripts' default solo game: the tunnel, its gems and the HUD show while the song runs, the game
  // is lost and the screen goes dark and quiet.
  constexpr int kStart = 5000;
  test::Playthrough run("vorn", "solo_lose");
  run.Tap(kStart, "cross");
  run.Shoot(kStart + 3000, "count-in").Shoot(kStart + 14000, "playing").Shoot(kStart + 40000, "after");
  ASSERT_EQ(run.Run(kStart + 45000), 0) << run.Errors();
  EXPECT_EQ(run.Text().find("Alert"), std::string::npos) << run.Text();
  EXPECT_EQ(run.Text().find("needs the render object"), std::string::npos) << run.Text();
  const host::gfx::Picture playing = run.Shot("playing");
  // The tunnel fills the middle of the screen, lattice and gems; the HUD's energy bar sits at the bottom left.
  EXPECT_GT(test::LitShare(playing, {160, 80, 320, 280}), 0.2);
  EXPECT_GT(test::LitShare(playing, {0, 380, 280, 40}), 0.05);
  EXPECT_GT(test::ChangedShare(run.Shot("count-in"), playing), 0.2) << "the camera flies in during the count-in";
  EXPECT_LT(test::LitShare(run.Shot("after")), 0.01);
  EXPECT_GT(run.Loudness(kStart + 9000, kStart + 25000), 0.02) << "the music";
  EXPECT_LT(run.Loudness(kStart + 36000, kStart + 45000), 0.001) << "silence after the game";
}

}  // namespace
