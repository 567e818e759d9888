// konfigo's shell, played headless on the sample disc as the disc menu starts it.

#include <gtest/gtest.h>

#include "tests/support/Playthrough.h"

namespace {

using test::Area;
using test::LitShare;

using test::Has;

/// The disc menu's ten values, with konfigo as application 2.
const std::vector<std::string> kArguments = {"--", "0", "1", "0", "60", "900", "1", "100", "0", "100", "2"};
constexpr Area kWelcomeText{100, 110, 340, 130};
constexpr Area kCardText{100, 120, 400, 140};

TEST(playthrough, konfigo_shell) {
  test::Playthrough run("konfigo");
  run.Options(kArguments).Shoot(3000, "registration").Tap(3500, "cross").Shoot(5000, "card");
  run.Tap(6000, "select").Shoot(7500, "help").Tap(7700, "triangle").Tap(8000, "start").Shoot(8800, "exit");
  run.Tap(9000, "cross");
  ASSERT_EQ(run.Run(11000), 0) << run.Errors();
  const std::string text = run.Text();
  EXPECT_GT(LitShare(run.Shot("registration"), kWelcomeText), 0.03);
  EXPECT_GT(run.Loudness(2000, 3000), 0.02) << "the menu music plays";
  EXPECT_GT(LitShare(run.Shot("card"), kCardText), 0.02);
  EXPECT_GT(test::ChangedShare(run.Shot("card"), run.Shot("help")), 0.2);
  EXPECT_GT(test::ChangedShare(run.Shot("help"), run.Shot("exit")), 0.1) << "the exit box";
  EXPECT_TRUE(Has(text, "MainStopMusic()")) << text;
  // The disc menu comes back with konfigo's result.
  EXPECT_TRUE(Has(text, "MenuInit: FirstTime = 0, CurApp = 2, ExitWhy = 5.")) << text;
}

}  // namespace
