// The disc tray opened at awkward moments: it is the player's to open, and a program waits for the disc or says that
// the tray is open, but never stops.

#include <gmock/gmock.h>

#include <string>
#include <vector>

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

}  // namespace
