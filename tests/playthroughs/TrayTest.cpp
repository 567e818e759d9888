// The disc tray opened at awkward moments: it is the player's to open, and a program waits for the disc or says that
// the tray is open, but never stops.

#include <gmock/gmock.h>

#include <string>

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

// Presses on all four pads that take the disc menu to a demo which hands straight back; the tray opens while the menu
// reloads its resources, and closes a second later (and opens and closes once more).
TEST(playthrough, tray_while_the_disc_menu_reloads) {
  test::Playthrough run("kioska");
  run.Input(test::ReadTextFile(TESTS_DIR "/playthroughs/inputs/tray_during_menu_reload.txt"));
  run.Shoot(29'900, "last");
  ASSERT_EQ(run.Run(30'000), 0) << run.Errors();
  EXPECT_THAT(run.Errors(), Not(HasSubstr("damaged")));
  // The menu came back after the tray closed, with its demo list.
  EXPECT_EQ(Count(run.Text(), "LoadGlobalData complete."), 2u) << run.Text();
  EXPECT_GT(test::LitShare(run.Shot("last")), 0.02);
}

}  // namespace
