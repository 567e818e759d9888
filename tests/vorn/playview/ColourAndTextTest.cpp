/*
 * Checks the colours that names give, the HUD texts with a number put in, and the names of effect
 * kinds. The text table must be filled by MetInitTextTable before a text is looked up.
 */
#include <gtest/gtest.h>

#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/playview/hud/HudElements.h"
#include "vorn/playview/hud/HudTexts.h"
#include "vorn/playview/tunnel/TnlColours.h"

namespace test {
namespace {

TEST(Colours, NamesGiveTheirColoursAndOthersCyanOrWhite) {
  const struct {
    const char* name;
    Vector4 colour, panel;
  } cases[] = {{"green", {0, 1, 0, 1}, {0, 1, 0, 2}},
               {"purple", {0.65f, 0, 1, 1}, {0.65f, 0, 1, 2}},
               {"null", {1, 1, 1, 1}, {0, 0, 0.5f, 2}},
               {"orange", {0, 1, 1, 1}, {1, 1, 1, 1}}};
  for (const auto& c : cases) {
    EXPECT_EQ(ColourFromName(c.name), c.colour) << c.name;
    EXPECT_EQ(TnlPanelColourFromName(c.name, 2), c.panel) << c.name;
  }
}

TEST(HudTexts, NumbersAreSubstitutedWithoutFormatting) {
  MetInitTextTable();
  EXPECT_EQ(MetGetText(1400), "START");
  EXPECT_EQ(MetGetText(1457), "CONTROLLER");
  EXPECT_EQ(MetGetText(1458), "");
  EXPECT_EQ(HudTextWithNumber(1456, 250), "NEUTRALIZED!\n250 POINTS");
  EXPECT_EQ(HudTextWithNumber(1416, 3), "x3");
  // This text has no place for a number and comes back unchanged.
  EXPECT_EQ(HudTextWithNumber(1400, 3), "START");
}

TEST(HudTexts, EffectKindsHaveNames) {
  MetInitTextTable();
  EXPECT_EQ(FxName(0), "NEUTRALIZER");
  EXPECT_EQ(FxName(3), "AUTOCATCHER");
  EXPECT_EQ(FxName(12), "MULTIPLIER");
  // Kinds run from 0 to 12; a number on either side gives an empty name.
  EXPECT_EQ(FxName(-1), "");
  EXPECT_EQ(FxName(13), "");
}

}  // namespace
}  // namespace test
