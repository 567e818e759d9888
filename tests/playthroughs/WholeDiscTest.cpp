// The whole disc as one system, played headless from a new data folder by input alone: the disc menu's cold boot,
// konfigo saving a broadband setting, back to the disc menu, vorn with an avatar made and a song won, the saved
// setting connecting to the loopback lobby, the end-of-demo screen, and the disc menu again with the game's logo
// selected.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/playthroughs/AvatarWalk.h"
#include "tests/playthroughs/KonfigoSteps.h"
#include "tests/playthroughs/SoloGame.h"
#include "tests/servers/LobbyStandIn.h"
#include "tests/servers/UploadServer.h"
#include "tests/support/Playthrough.h"

namespace {

using test::Has;

/// The disc menu's main menu takes input after its legal screens and the intro; its first choice starts konfigo.
constexpr int kDiscMenu = 13000;
/// konfigo's splash page takes input this long after the disc menu's choice.
constexpr int kKonfigoSplash = 3500;

/// From a cold boot, the disc menu, konfigo's broadband set-up and the disc menu again, to the choice that starts
/// vorn. Answers its time.
int ToVorn(test::Playthrough& run) {
  run.Shoot(1500, "legal").Tap(8000, "cross").Shoot(9300, "intro").Shoot(12500, "disc menu").Tap(kDiscMenu, "cross");
  test::konfigo::Steps steps(run, kDiscMenu + kKonfigoSplash - 1500);
  const int konfigoEnd = test::konfigo::WalkBroadband(steps);
  // Back in the disc menu on konfigo's page: the demos page, whose first logo is the game's; its terms and its
  // first controls page, from which CROSS starts it.
  int t = konfigoEnd + 6000;
  // Each step comes `after` milliseconds behind the one before.
  const auto tap = [&](int after, const char* button) { run.Tap(t += after, button); };
  const auto shoot = [&](int after, const char* name) { run.Shoot(t += after, name); };
  tap(0, "right"), tap(300, "cross"), shoot(1500, "demos");
  for (int page = 0; page < 6; ++page) tap(1200, "cross");
  tap(1500, "cross"), shoot(1300, "controls"), tap(200, "cross");
  return t;
}

/// vorn's title screen takes input this long after the disc menu starts it.
constexpr int kVornTitle = 15500;

/// Everything up to a solo game: the disc menu, konfigo and the disc menu again; then in vorn an avatar made and
/// saved, GAME, NORMAL, the first song and the first arena. Answers when the game's count-in is under way.
int ToSoloGame(test::Playthrough& run) {
  int t = test::avatar::MakeAvatar(run, ToVorn(run) + kVornTitle);
  const auto tap = [&](int after, const char* button) { run.Tap(t += after, button); };
  tap(500, "cross"), tap(1500, "down"), tap(400, "cross"), tap(1600, "cross"), tap(1500, "cross");
  return t + 3500;
}

/// The menus' highlight in vorn's frame (0x00BBGGRR), and the disc menu's demos page: the selected logo's ball is a
/// filled disc, the others rings.
constexpr uint32_t kHighlight = test::solo::kHighlight;
constexpr test::Area kFirstBall{146, 93, 12, 12};
constexpr test::Area kSecondBall{110, 143, 12, 12};
/// The end-of-demo screen's box.
constexpr test::Area kThanks{110, 147, 425, 140};

TEST(playthrough, whole_disc) {
  const sampledisc::Level& level = test::solo::FirstSong();
  test::UploadServer upload;
  ASSERT_TRUE(upload.Ready());
  // A first run finds when the song starts.
  std::optional<test::solo::SongClock> clock;
  {
    test::Playthrough calibration("kioska", "calibration");
    test::konfigo::UseServer(calibration, upload);
    const int start = ToSoloGame(calibration);
    ASSERT_EQ(calibration.Run(start + 3000), 0) << calibration.Errors();
    clock = test::solo::HearSong(calibration, level, start - 3000, start + 3000);
    ASSERT_TRUE(clock) << "no count-in";
  }

  test::Playthrough run("kioska", "whole_disc");
  test::konfigo::UseServer(run, upload);
  // vorn's server file names port 2000 of loopback.
  test::LobbyStandIn lobby;
  ASSERT_TRUE(lobby.Ready());
  run.Options({"--map-port", "2000=" + std::to_string(lobby.Port())});
  ToSoloGame(run);
  // The solo playthrough's plan captures every section of the song.
  const std::vector<int> plan = {1, 2, 3, 4, 4, 5, 6, 3, 2, 1, 1, 1, 1, 2, 3, 4};
  test::solo::PlayPlan(run, *clock, test::solo::GemsOf(level, test::solo::kNormal), plan);
  const int end = clock->At(static_cast<int>(plan.size()) * 2 * test::solo::kBar);
  run.Shoot(clock->At(4 * test::solo::kBar), "playing").Shoot(end + 1000, "you win");
  run.Tap(end + 6000, "start").Shoot(end + 14000, "results");

  // QUIT to the main menu, and NET: the card's profile ZIGGY, the saved setting "Home", the portal, the loopback
  // lobby's one server and its welcome screen.
  int t = end + 14000;
  const auto tap = [&](int after, const char* button) { run.Tap(t += after, button); };
  const auto shoot = [&](int after, const char* name) { run.Shoot(t += after, name); };
  tap(500, "down"), tap(400, "cross"), tap(3000, "down"), tap(300, "down"), tap(400, "cross");
  // Past the notice that the game saves by itself.
  tap(3000, "cross"), shoot(3500, "load vorn"), tap(500, "cross"), shoot(3500, "configuration"), tap(500, "cross");
  shoot(3500, "portal"), tap(500, "cross"), shoot(3800, "server"), tap(200, "cross"), shoot(4500, "welcome");
  // Back leaves the lobby (YES) and then the internet (YES), to the main menu; back again to the title and to the
  // end-of-demo screen, whose CROSS ends the game and starts the disc menu again.
  tap(500, "triangle"), tap(1500, "right"), shoot(200, "leave the lobby"), tap(300, "cross"),
      shoot(3500, "portal again");
  tap(500, "triangle"), tap(1500, "right"), tap(500, "cross"), shoot(3000, "main again");
  tap(1000, "triangle"), shoot(2000, "title again"), tap(1000, "triangle"), shoot(3500, "end of demo");
  tap(500, "cross"), shoot(10000, "demos again");
  ASSERT_EQ(run.Run(t + 500), 0) << run.Errors();

  const std::string text = run.Text();
  EXPECT_FALSE(Has(text, "Alert")) << text;
  // The stages in order: the cold boot, konfigo's save, its return, vorn, and vorn's return on its own logo.
  size_t at = 0;
  for (const char* stage : {"MenuInit: FirstTime = 1, CurApp = 0, ExitWhy = 0.", "Writing config files was successful",
                            "MenuInit: FirstTime = 0, CurApp = 0, ExitWhy = 5.", "VORN session beginning",
                            "MenuInit: FirstTime = 0, CurApp = 1, ExitWhy = 3."}) {
    const size_t found = text.find(stage, at);
    ASSERT_NE(found, std::string::npos) << stage << "\n" << text;
    at = found;
  }
  EXPECT_TRUE(std::filesystem::exists(run.CardPath("RIRERUZI/RIRERUZI"))) << "the saved setting";
  const host::Bytes profiles = test::ReadFile(run.CardPath("BAQZRT-40412gen/pers.dat"));
  const std::string name = "ZIGGY";
  EXPECT_NE(std::search(profiles.begin(), profiles.end(), name.begin(), name.end()), profiles.end());
  EXPECT_GE(lobby.Connections(), 2) << "the lobby, and its world after the log-in";

  using test::ChangedShare;
  using test::ColourShare;
  using test::LitShare;
  EXPECT_GT(LitShare(run.Shot("legal")), 0.05);
  EXPECT_GT(LitShare(run.Shot("intro")), 0.02);
  for (const char* page : test::konfigo::kBroadbandPages) {
    EXPECT_GT(LitShare(run.Shot(page), {100, 110, 440, 150}), 0.02) << page;
  }
  EXPECT_GT(ChangedShare(run.Shot("maker"), run.Shot("named"), {186, 136, 228, 218}), 0.05) << "the avatar";
  EXPECT_GT(LitShare(run.Shot("playing"), {160, 80, 320, 280}), 0.2);
  EXPECT_GT(run.Loudness(clock->At(0), end), 0.02) << "the music";
  EXPECT_GT(ChangedShare(run.Shot("playing"), run.Shot("you win"), {160, 150, 320, 150}), 0.05);
  const char* screens[] = {"results", "load vorn",       "configuration", "portal",    "server",
                           "welcome", "leave the lobby", "portal again",  "main again"};
  for (size_t i = 0; i < std::size(screens); ++i) {
    EXPECT_GT(LitShare(run.Shot(screens[i])), 0.02) << screens[i];
    if (i > 0) {
      EXPECT_GT(ChangedShare(run.Shot(screens[i - 1]), run.Shot(screens[i])), 0.02) << screens[i];
    }
  }
  for (const char* choice : {"results", "load vorn", "portal", "welcome", "leave the lobby", "main again"}) {
    EXPECT_GT(ColourShare(run.Shot(choice), kHighlight), 0.005) << choice << ": its selected button";
  }
  EXPECT_LT(ChangedShare(run.Shot("portal"), run.Shot("portal again")), 0.02);
  EXPECT_GT(LitShare(run.Shot("title again")), 0.01);
  EXPECT_GT(LitShare(run.Shot("end of demo"), kThanks), 0.05);
  EXPECT_GT(ChangedShare(run.Shot("title again"), run.Shot("end of demo")), 0.1);
  const double selected = LitShare(run.Shot("demos again"), kFirstBall);
  EXPECT_GT(selected, 0.9) << "the game's logo is selected";
  EXPECT_GT(selected, LitShare(run.Shot("demos again"), kSecondBall) + 0.2);
}

}  // namespace
