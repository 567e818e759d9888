// vorn's play view in games of several players, played headless on the sample disc by pad input alone.

#include <gtest/gtest.h>

#include "tests/support/MenuWalks.h"
#include "tests/support/Playthrough.h"

namespace {

/// The menus' highlight, in the 16-bit frame (0x00BBGGRR).
constexpr uint32_t kHighlight = 0x9933F0;
TEST(playthrough, four_players) {
  // MULTI, 4 PLAYERS; each pad picks its own character and confirms; GAME, the first skill, song and arena. Nobody
  // plays: four quarter views of the tunnel run the song, and the results of the game come.
  test::Playthrough run("vorn", "four_players");
  for (int pad = 2; pad <= 4; ++pad) run.At(0, "plug " + std::to_string(pad));
  const int game = test::walk::ToFourPlayerGame(run);
  // Nobody loses a game of several players: the song plays to its end, then the results come.
  run.Shoot(game + 10000, "playing").Shoot(game + 80000, "results");
  ASSERT_EQ(run.Run(game + 81000), 0) << run.Errors();
  EXPECT_EQ(run.Text().find("Alert"), std::string::npos) << run.Text();
  EXPECT_EQ(run.Text().find("needs the render object"), std::string::npos) << run.Text();
  const host::gfx::Picture playing = run.Shot("playing");
  // Each quarter shows its player's tunnel.
  for (const test::Area quarter : {test::Area{0, 0, 320, 224}, test::Area{320, 0, 320, 224},
                                   test::Area{0, 224, 320, 224}, test::Area{320, 224, 320, 224}}) {
    EXPECT_GT(test::LitShare(playing, quarter), 0.2) << quarter.x << "," << quarter.y;
  }
  EXPECT_GT(run.Loudness(game + 9000, game + 25000), 0.02) << "the music";
  EXPECT_GT(test::ColourShare(run.Shot("results"), kHighlight), 0.005) << "the results";
  // All four have no points, so the row between the heading and the first place reads TIE.
  EXPECT_GT(test::LitShare(run.Shot("results"), test::Area{60, 226, 300, 14}), 0.01) << "the tie";
  // The fourth place ends above the panel's bottom border.
  EXPECT_LT(test::LitShare(run.Shot("results"), test::Area{60, 352, 300, 6}), 0.01) << "under the last place";
}

}  // namespace
