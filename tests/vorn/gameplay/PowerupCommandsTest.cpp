/*
 * Script commands are run with no game in play and judged by the text Eval returns: wrong argument
 * counts give a TypeError, add_powerup still answers None, and select_powerup gives a
 * RuntimeError.
 */
#include "tests/support/vorn/VornTest.h"

namespace {

class PowerupCommands : public test::VornTest {
 protected:
  PowerupCommands() { StartPython(""); }
};

TEST_F(PowerupCommands, CheckTheirArgumentsAndOnlySelectingNeedsAGame) {
  const std::string usage = "TypeError: required args: int:player-num, int:powerup-type";
  EXPECT_EQ(Eval("zu.add_powerup(0)"), usage);
  EXPECT_EQ(Eval("zu.add_powerup(0, 4, 1)"), usage);
  EXPECT_EQ(Eval("zu.add_powerup(0, 4)"), "None");
  EXPECT_EQ(Eval("zu.select_powerup()"), "TypeError: wrong # args for select_powerup");
  EXPECT_EQ(Eval("zu.select_powerup(-1)"), "RuntimeError: no game is running");
}

}  // namespace
