// vorn's local play and options menus, played headless on the sample disc by pad input alone.

#include <gtest/gtest.h>

#include "tests/support/MenuWalks.h"
#include "tests/support/Playthrough.h"

namespace {

using test::ChangedShare;
using test::ColourShare;

using test::walk::kHighlight;
using test::walk::kTitle;
using test::walk::Steps;

TEST(playthrough, menus_local) {
  // Two players: MULTI, 2 PLAYERS, the cards are read, each player picks with their own pad and confirms; then GAME,
  // EASY and the first song lead to the arena choice.
  test::Playthrough run("vorn", "menus_local");
  run.At(0, "plug 2");
  Steps(run, kTitle, {{0, "start"}, {1500, "down"}, {1900, "down"}, {2400, "cross"}, {4000, "cross"}});
  run.Shoot(kTitle + 3600, "players");
  // The pick screen after the card notices.
  constexpr int kPick = kTitle + 12000;
  run.Shoot(kPick, "pick");
  Steps(run, kPick, {{200, "right", 2}, {700, "cross", 1}, {1200, "cross", 2}});
  run.Shoot(kPick + 1000, "one ready");
  Steps(run, kPick, {{3500, "cross"}, {5000, "cross"}, {6800, "cross"}});
  run.Shoot(kPick + 3000, "mode").Shoot(kPick + 6500, "songs").Shoot(kPick + 8500, "arenas");
  ASSERT_EQ(run.Run(kPick + 9000), 0) << run.Errors();
  EXPECT_EQ(run.Text().find("Alert"), std::string::npos) << run.Text();
  for (const char* screen : {"players", "mode", "songs", "arenas"}) {
    EXPECT_GT(ColourShare(run.Shot(screen), kHighlight), 0.005) << screen;
  }
  EXPECT_GT(test::LitShare(run.Shot("pick")), 0.04) << "two players' columns";
  EXPECT_GT(ChangedShare(run.Shot("pick"), run.Shot("one ready")), 0.005) << "player 1's READY sign";
  EXPECT_GT(ChangedShare(run.Shot("mode"), run.Shot("arenas")), 0.1);
}

TEST(playthrough, options) {
  // OPTIONS, PLAYER SETUP: the expression moves to the right stick and is saved to the card; then GAME SETTINGS with
  // MONO, saved too; then the credits, ended with back.
  test::Playthrough run("vorn", "options");
  Steps(run, kTitle,
        {{0, "start"},
         {1500, "down"},
         {1800, "down"},
         {2100, "down"},
         {2400, "down"},
         {2900, "cross"},
         {4500, "down"},
         {5000, "cross"}});
  run.Shoot(kTitle + 4300, "options").Shoot(kTitle + 6800, "controller");
  constexpr int kEdit = kTitle + 7000;
  Steps(run, kEdit,
        {{0, "down"},
         {200, "down"},
         {400, "down"},
         {600, "down"},
         {800, "down"},
         {1000, "down"},
         {1200, "down"},
         {1500, "right"},
         {2000, "cross"}});
  run.Shoot(kEdit + 1800, "edited");
  // The save's notice, then the options again; GAME SETTINGS.
  constexpr int kGame = kEdit + 6000;
  run.Shoot(kGame - 200, "saved");
  Steps(run, kGame, {{0, "cross"}, {2500, "left"}, {3200, "cross"}});
  run.Shoot(kGame + 2300, "settings").Shoot(kGame + 2900, "mono");
  constexpr int kCredits = kGame + 8000;
  Steps(run, kCredits, {{0, "down"}, {300, "down"}, {600, "down"}, {1000, "cross"}, {5500, "triangle"}});
  run.Shoot(kCredits + 3000, "credits").Shoot(kCredits + 5200, "credits later").Shoot(kCredits + 7500, "back");
  ASSERT_EQ(run.Run(kCredits + 8000), 0) << run.Errors();
  EXPECT_EQ(run.Text().find("Alert"), std::string::npos) << run.Text();
  for (const char* screen : {"options", "controller", "settings", "back"}) {
    EXPECT_GT(ColourShare(run.Shot(screen), kHighlight), 0.005) << screen;
  }
  EXPECT_GT(ChangedShare(run.Shot("settings"), run.Shot("mono")), 0.001) << "STEREO became MONO";
  EXPECT_GT(ChangedShare(run.Shot("credits"), run.Shot("credits later")), 0.002) << "the credits scroll";
  EXPECT_TRUE(std::filesystem::exists(run.CardPath()));
  bool saved = false;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(run.CardPath()))
    saved = saved || entry.path().filename() == "globset.dat";
  EXPECT_TRUE(saved) << "the settings file on the card";
}

}  // namespace

TEST(playthrough, taps_reach_a_song) {
  // Each button is let go in the very millisecond that it is pressed, as a quick tap between two reads of the pad is:
  // every tap still counts once, and the walk to a solo game ends in the tunnel.
  test::Playthrough run("vorn", "taps_reach_a_song");
  const int game = test::walk::ToSoloGame([&](int time, const char* button, int pad) {
    const std::string which = std::to_string(pad) + " " + button;
    run.At(time, "press " + which).At(time, "release " + which);
  });
  run.Shoot(game + 8000, "playing");
  ASSERT_EQ(run.Run(game + 8500), 0) << run.Errors();
  EXPECT_GT(test::LitShare(run.Shot("playing"), {160, 80, 320, 280}), 0.2) << "the tunnel";
}
