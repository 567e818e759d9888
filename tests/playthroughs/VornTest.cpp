// vorn, played headless on the sample disc.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/playthroughs/SoloGame.h"
#include "tests/support/Playthrough.h"

namespace {

using test::Area;
using test::ChangedShare;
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

/// The menus' highlight, in the 16-bit frame (0x00BBGGRR).
constexpr uint32_t kHighlight = 0x9933F0;

TEST(playthrough, title_again) {
  // Start leads to the main menu, under the top logo; back returns to the title screen, which shows the logo again
  // with the rest of its panel, and start once more brings the top logo back above the menu.
  constexpr int kTitle = 14000;
  constexpr Area kLogo{160, 10, 320, 60};
  test::Playthrough run("vorn", "title_again");
  run.Shoot(kTitle - 100, "title").Tap(kTitle, "start").Shoot(kTitle + 2000, "main");
  run.Tap(kTitle + 2500, "triangle").Shoot(kTitle + 5000, "title again");
  run.Tap(kTitle + 5500, "start").Shoot(kTitle + 7500, "main again");
  ASSERT_EQ(run.Run(kTitle + 8000), 0) << run.Errors();
  for (const char* screen : {"title", "main", "title again", "main again"}) {
    EXPECT_GT(test::LitShare(run.Shot(screen), kLogo), 0.15) << screen;
  }
  EXPECT_GT(ColourShare(run.Shot("main again"), kHighlight), 0.005);
}

TEST(playthrough, vorn_game) {
  // The intro movie plays, then the title screen, and the pad walks to a solo game of the first song. Nobody plays, so
  // it is lost and ends, and the menus come back on the results.
  constexpr int kTitle = 14000;
  constexpr int kGame = kTitle + 18000;  // after the loading screen's wait, load and fade
  test::Playthrough run("vorn", "game");
  test::solo::WalkToSoloGame(run);
  run.Shoot(kGame + 20000, "playing").Shoot(kGame + 45000, "results");
  ASSERT_EQ(run.Run(kGame + 46000), 0) << run.Errors();
  EXPECT_EQ(run.Text().find("Alert"), std::string::npos) << run.Text();
  // Four bars of count-in and ten of the song at 120 beats a minute.
  EXPECT_GT(run.Loudness(kGame + 2000, kGame + 7000), 0.02) << "the count-in";
  EXPECT_GT(run.Loudness(kGame + 9000, kGame + 25000), 0.02) << "the music";
  // The lose screen, its PLAY AGAIN highlighted.
  EXPECT_GT(ColourShare(run.Shot("results"), kHighlight), 0.01);
  EXPECT_LT(ColourShare(run.Shot("playing"), kHighlight), 0.001);
}

TEST(playthrough, menus_solo) {
  // Boot, the title, SOLO on a named pre-made character, a song and an arena. The game is paused, the all-access code
  // is entered on the shoulder buttons, and the game goes on and is won at the next bar; it plays on in freestyle
  // until Start ends it. The win screen comes, and CONTINUE leads back to the song list.
  constexpr int kTitle = 14000;
  constexpr int kGame = kTitle + 18000;
  constexpr int kPause = kGame + 12000;
  constexpr int kResults = kGame + 34000;
  test::Playthrough run("vorn", "menus_solo");
  run.Shoot(kTitle - 200, "title");
  test::solo::WalkToSoloGame(run);
  run.Shoot(kTitle + 1400, "main").Shoot(kTitle + 3400, "avatar").Shoot(kTitle + 4900, "name");
  run.Shoot(kTitle + 6400, "saving").Shoot(kTitle + 9400, "mode").Shoot(kTitle + 10900, "skill");
  run.Shoot(kTitle + 12900, "songs").Shoot(kTitle + 14400, "arenas").Shoot(kTitle + 15500, "loading");
  run.Tap(kPause, "start").Shoot(kPause + 800, "paused");
  int at = kPause + 1500;
  for (const char* button :
       {"l1", "l1", "r1", "r1", "l2", "l2", "r2", "r2", "l1", "r1", "l2", "r2", "l1", "r1", "l2", "r2", "l1"}) {
    run.Tap(at += 250, button);
  }
  run.Shoot(at + 500, "code entered").Tap(at + 1000, "start").Shoot(at + 4000, "freestyle");
  run.Tap(kGame + 27000, "start");
  run.Shoot(kResults, "results");
  run.Tap(kResults + 200, "cross").Shoot(kResults + 2500, "back to songs");
  ASSERT_EQ(run.Run(kResults + 3000), 0) << run.Errors();
  EXPECT_EQ(run.Text().find("Alert"), std::string::npos) << run.Text();
  for (const char* screen : {"main", "avatar", "mode", "skill", "songs", "arenas", "results", "back to songs"}) {
    EXPECT_GT(ColourShare(run.Shot(screen), kHighlight), 0.01) << screen;
  }
  // The arena list is as long as the four choices of a solo game: its frame ends under NO ARENA, with no empty rows.
  constexpr uint32_t kFrameBlue = 0xF8B838;
  EXPECT_GT(ColourShare(run.Shot("arenas"), kFrameBlue, {130, 250, 190, 14}), 0.003) << "the list's lower edge";
  EXPECT_LT(ColourShare(run.Shot("arenas"), kFrameBlue, {130, 270, 190, 100}), 0.003) << "nothing below it";
  // The code changes nothing on the pause screen; the game then runs in freestyle, and the win screen has a third
  // button, PLAY AGAIN, below CONTINUE and QUIT.
  EXPECT_LT(ChangedShare(run.Shot("paused"), run.Shot("code entered")), 0.01);
  EXPECT_GT(test::LitShare(run.Shot("freestyle"), {160, 80, 320, 280}), 0.2);
  EXPECT_GT(test::LitShare(run.Shot("results"), {400, 250, 180, 12}), 0.3) << "the win screen's PLAY AGAIN";
  // The last row of the statistics, the hottest streak, stands inside their panel, clear of the gizmo below it; the
  // gizmo stands clear of the help strip below it in turn.
  EXPECT_GT(test::LitShare(run.Shot("results"), {330, 318, 22, 9}), 0.05) << "the streak's value";
  EXPECT_LT(test::LitShare(run.Shot("results"), {300, 335, 60, 7}), 0.01) << "between the panel and the gizmo";
  EXPECT_GT(ColourShare(run.Shot("results"), kFrameBlue, {300, 370, 60, 10}), 0.1) << "the gizmo's lower edge";
  EXPECT_LT(test::LitShare(run.Shot("results"), {300, 376, 60, 7}), 0.01) << "between the gizmo and the help strip";
  // The song list again, with the first song's pictures on the television and its best score raised from 0.
  EXPECT_LT(ChangedShare(run.Shot("songs"), run.Shot("back to songs")), 0.1);
  EXPECT_GT(ChangedShare(run.Shot("songs"), run.Shot("back to songs"), {150, 302, 60, 20}), 0.05) << "High Score: 500";
  // The named profile's save folder: its icon files, the marker and the profile file.
  const auto folder = run.CardPath("BAQZRT-40412gen");
  EXPECT_EQ(std::filesystem::file_size(folder / "icon.sys"), 964u);
  EXPECT_GT(std::filesystem::file_size(folder / "vorn1.ico"), 0u);
  EXPECT_EQ(std::filesystem::file_size(folder / "BAQZRT-40412gen"), 2u);
  EXPECT_GT(std::filesystem::file_size(folder / "pers.dat"), 4u);

  // Switched on again, SOLO finds the saved profile: the card's profiles, LOAD YOUR VORN, instead of a new one.
  run.Tap(kTitle, "start").Tap(kTitle + 1500, "down").Tap(kTitle + 2000, "cross").Shoot(kTitle + 3400, "reloaded");
  ASSERT_EQ(run.Run(kTitle + 3600), 0) << run.Errors();
  EXPECT_GT(ColourShare(run.Shot("reloaded"), kHighlight), 0.01);
  EXPECT_GT(ChangedShare(run.Shot("avatar"), run.Shot("reloaded")), 0.005) << "another title and other labels";
}

TEST(playthrough, solo_lose) {
  // Nobody plays a solo game of the first song: the tunnel, its gems and the HUD show while the song runs, the game
  // is lost, and the menus come back on the results.
  constexpr int kTitle = 14000;
  constexpr int kStart = kTitle + 18000;
  test::Playthrough run("vorn", "solo_lose");
  test::solo::WalkToSoloGame(run);
  run.Shoot(kStart + 3000, "count-in").Shoot(kStart + 14000, "playing").Shoot(kStart + 40000, "after");
  ASSERT_EQ(run.Run(kStart + 41000), 0) << run.Errors();
  EXPECT_EQ(run.Text().find("Alert"), std::string::npos) << run.Text();
  EXPECT_EQ(run.Text().find("needs the render object"), std::string::npos) << run.Text();
  const host::gfx::Picture playing = run.Shot("playing");
  // The tunnel fills the middle of the screen, lattice and gems; the HUD's energy bar sits at the bottom left.
  EXPECT_GT(test::LitShare(playing, {160, 80, 320, 280}), 0.2);
  EXPECT_GT(test::LitShare(playing, {0, 380, 280, 40}), 0.05);
  EXPECT_GT(test::ChangedShare(run.Shot("count-in"), playing), 0.2) << "the camera flies in during the count-in";
  EXPECT_GT(ColourShare(run.Shot("after"), kHighlight), 0.01) << "the lose screen";
  EXPECT_GT(run.Loudness(kStart + 9000, kStart + 25000), 0.02) << "the music";
}

}  // namespace
