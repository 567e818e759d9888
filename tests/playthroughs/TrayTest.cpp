// The disc tray opened at awkward moments: it is the player's to open, and a program waits for the disc, says that the
// tray is open, or stops with the name of the file it could not open, but never hangs.

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "tests/support/Files.h"
#include "tests/support/Playthrough.h"

namespace {

using testing::HasSubstr;
using testing::Not;

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The disc menu starts the network set-up, whose exit hands back to the menu; the menu reloads its resources, and
// the tray opens in the middle of that reload (at the moment when the menu reads its resource set) and closes a second
// and a half later.
TEST(playthrough, tray_while_the_disc_menu_reloads) {
  constexpr int kTrayOpens = 12'800;
  test::Playthrough run("kioska");
  run.Options({"--", R"(cdrom0:\KONFIGO\KONFIGO.ELF;1)", "0", "0", "0", "60", "900", "1", "100", "0", "5", "0"});
  // Cross on the network set-up; in it, cross past the welcome, then start and cross to leave.
  run.Tap(4200, "cross").Tap(9500, "cross").Tap(11'500, "start").Tap(12'500, "cross");
  run.At(kTrayOpens, "tray open").At(kTrayOpens + 1500, "tray close");
  run.Shoot(18'400, "last");
  ASSERT_EQ(run.Run(18'500), 0) << run.Errors();
  // The menu started twice: once at the start, once more when the network set-up handed back.
  EXPECT_EQ(Count(run.Text(), "MenuInit: FirstTime = 0, CurApp = 0, ExitWhy = 5."), 2u) << run.Text();
  EXPECT_THAT(run.Errors(), Not(HasSubstr("damaged")));
  // The menu came back after the tray closed, with its demo list.
  EXPECT_EQ(Count(run.Text(), "LoadGlobalData complete."), 2u) << run.Text();
  EXPECT_GT(test::LitShare(run.Shot("last")), 0.02);
}

// The network set-up, with its disc taken out in the moment between two of its looks at the tray: the tray box stays
// up, silent, until the disc is back, and the music then plays again.
TEST(playthrough, konfigo_sees_a_tray_opened_and_closed_between_two_looks) {
  test::Playthrough run("konfigo");
  run.Options({"--", "0", "1", "0", "60", "900", "1", "100", "0", "100", "2"});
  run.At(4000, "tray open").At(4000, "disc").At(4000, "tray close").Shoot(6000, "out");
  run.At(8000, "tray open").At(8000, "disc " + test::SampleDiscPath().string()).At(8500, "tray close");
  run.Shoot(11'000, "back");
  ASSERT_EQ(run.Run(11'500), 0) << run.Errors();
  const std::string text = run.Text();
  EXPECT_THAT(text, HasSubstr("MainCDIsOut called"));
  EXPECT_THAT(text, HasSubstr("setup cd back in"));
  EXPECT_THAT(text, Not(HasSubstr("717snd Error"))) << "the music was started with no disc";
  EXPECT_LE(Count(text, "MainStartMusic()"), 3u) << text;
  // The box's dark blue body, over the page.
  EXPECT_GT(test::ColourShare(run.Shot("out"), 0x401010, {130, 215, 380, 100}), 0.6);
  EXPECT_LT(run.Loudness(5000, 7500), 0.002) << "no music while the disc is out";
  EXPECT_GT(run.Loudness(10'000, 11'000), 0.02) << "the music is back";
  EXPECT_LT(test::ColourShare(run.Shot("back"), 0x401010, {130, 215, 380, 100}), 0.3);
}

// vorn opens its archives at start-up with plain file calls, which do not wait for the disc: with the tray open from
// the start, the loading archive does not open and vorn stops, naming it.
TEST(playthrough, tray_open_while_vorn_opens_its_archives) {
  test::Playthrough run("vorn");
  run.At(0, "tray open").At(2000, "tray close");
  EXPECT_EQ(run.Run(5000), 1);
  EXPECT_THAT(run.Errors(), HasSubstr("Can't open loading.ark arkfile!"));
}

}  // namespace
