// Where the on-screen keyboard comes to rest on the pages that open it.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "konfigo/shell/gfx/Font.h"
#include "konfigo/shell/gfx/Gfx.h"
#include "konfigo/shell/osk/Osk.h"
#include "tests/konfigo/shell/KonfigoConsole.h"

namespace konfigo {
namespace {

class KeyboardPlace : public Konfigo {
 protected:
  /// Runs until the keyboard's slide stops.
  void Settle() {
    for (int i = 0, last = INT_MIN; i < 300 && Osk().offset != last; ++i) {
      last = Osk().offset;
      Frames(1);
    }
  }

  /// The rows that the keys were drawn in during one frame, as the vertex hook left them.
  ScreenRows DrawnRows() {
    ScreenRows rows{INT_MAX, INT_MIN};
    const OskVertexHook slide = Osk().vertexHook;
    OskSetVertexHook([&rows, &slide](const OskKey* key, std::array<int, 2>& vertex) {
      const int result = slide(key, vertex);
      const int y = vertex[1] / 16 - kOffsetY;
      rows = {std::min(rows.top, y), std::max(rows.bottom, y + 1)};
      return result;
    });
    Frames(1);
    OskSetVertexHook(slide);
    return rows;
  }
};

/// The first row of the frame's rule above the button legend.
constexpr int kRuleTop = 351;

// The pages' widgets lie on a panel at the screen's corner, so their places are screen pixels.
ScreenRows LegendRows(const MenuPage& page) {
  ScreenRows legend{INT_MAX, INT_MIN};
  for (const TInstruction* caption : page.captions) {
    if (!caption || !caption->visible) continue;
    const ScreenRows rows = caption->Rows(static_cast<int>(caption->y));
    legend = {std::min(legend.top, rows.top), std::max(legend.bottom, rows.bottom)};
  }
  return legend;
}

// Wherever a page puts its fields, the keyboard comes to rest 10 pixels up, or 60 for the number pad on pages 199 to
// 225, and stops within 9 pixels of that, from either side.
TEST_F(KeyboardPlace, RestsAtItsTargetWhereverTheFieldStands) {
  Boot();
  ASSERT_TRUE(FramesUntilPage(kPageRegistrationSplash, 60));
  // 220 is among the pages that raise the number pad 50 pixels.
  const struct {
    int page, layout, target;
  } cases[] = {{kTestPage, 1, 10}, {kTestPage + 1, 2, 10}, {220, 2, 60}, {221, 1, 10}};
  for (const auto& c : cases) {
    MenuCreate(c.page, "Place", "", "", "", "");
    MenuAddEdit("Name", 200, 330, 200, "name");
    MenuBuildingPage().screen->keyboardLayout = c.layout;
  }
  Menu().building = 0;
  std::map<int, int> lowest;
  for (const auto& c : cases) {
    MenuGoto(c.page, false, true);
    ASSERT_TRUE(FramesUntilPage(c.page));
    Settle();
    EXPECT_EQ(Osk().target, c.target) << c.page;
    EXPECT_LE(std::abs(c.target - Osk().offset), 9) << c.page << " stops within 9 pixels, from either side";
    const ScreenRows keys = DrawnRows();
    lowest[c.page] = keys.bottom + Osk().offset;
  }
  EXPECT_EQ(lowest[kTestPage + 1], lowest[220]) << "the same pad, only its slide differs";
}

// Sliding out, the keyboard is drawn once more at the offset that takes it below -139, and hidden the frame after.
TEST_F(KeyboardPlace, HidesTheFrameAfterItsSlideOutPassesBelow139) {
  Boot();
  ASSERT_TRUE(FramesUntilPage(kPageRegistrationSplash, 60));
  OskState& osk = Osk();
  osk.closing = true;
  osk.hidden = false;
  osk.offset = -139;
  OskFrame();
  EXPECT_EQ(osk.offset, -140);
  EXPECT_FALSE(osk.hidden);
  OskFrame();
  EXPECT_EQ(osk.offset, -140);
  EXPECT_TRUE(osk.hidden);
}

// Our pages place their fields above the keyboard where its slide stops, and the keyboard above the legend; also where
// a keyboard comes down from the raised number pad, as on the account page after BACK from the area code.
TEST_F(KeyboardPlace, LeavesTheEditedFieldAndTheLegendInViewOnEveryPage) {
  Boot();
  ASSERT_TRUE(FramesUntilPage(kPageRegistrationSplash, 60));
  int fields = 0;
  const auto check = [&](int number) {
    MenuPage& page = MenuPageNumber(number);
    ASSERT_EQ(page.panel->y, 0);
    MenuGoto(number, false, true);
    ASSERT_TRUE(FramesUntilPage(number, 400)) << number;
    const ScreenRows legend = LegendRows(page);
    EXPECT_FALSE(legend.Empty()) << number;
    for (TEdit* edit : page.edits) {
      if (edit->visible != 1 || edit->disabled) continue;
      RestoreFocus(*page.panel, edit);
      Settle();
      const ScreenRows keys = DrawnRows();
      const ScreenRows field = edit->Rows(static_cast<int>(edit->y));
      const std::string where = "page " + std::to_string(number) + ", field " + edit->key + ": keys " +
                                std::to_string(keys.top) + " to " + std::to_string(keys.bottom);
      ASSERT_FALSE(keys.Empty()) << where;
      EXPECT_GE(keys.top, 0) << where;
      EXPECT_FALSE(keys.Crosses(field)) << where << ", field " << field.top << " to " << field.bottom;
      EXPECT_FALSE(keys.Crosses(legend)) << where << ", legend from " << legend.top;
      EXPECT_LE(keys.bottom, kRuleTop) << where << ": the rule above the legend stays whole";
      ++fields;
    }
  };
  for (int number = 1; number < kPageCount; ++number) {
    const MenuPage& page = MenuPageNumber(number);
    if (page.screen && page.screen->keyboardLayout && !page.edits.empty()) check(number);
  }
  check(203);
  check(202);
  EXPECT_GE(fields, 20) << "the set-up and registration fields";
}

// Each key's label is drawn as glyphs on its face: their corners pass the vertex hook after the face's four and lie
// within the face as drawn, four a glyph.
TEST_F(KeyboardPlace, LabelsAreDrawnOnTheirKeysThroughTheVertexHook) {
  Boot();
  ASSERT_TRUE(FramesUntilPage(kPageRegistrationSplash, 60));
  MenuCreate(kTestPage, "Place", "", "", "", "");
  MenuAddEdit("Name", 200, 80, 200, "name");
  MenuBuildingPage().screen->keyboardLayout = 1;
  Menu().building = 0;
  MenuGoto(kTestPage, false, true);
  ASSERT_TRUE(FramesUntilPage(kTestPage));
  Settle();

  std::map<const OskKey*, std::vector<std::array<int, 2>>> drawn;
  const OskVertexHook slide = Osk().vertexHook;
  OskSetVertexHook([&drawn, &slide](const OskKey* key, std::array<int, 2>& vertex) {
    const int result = slide(key, vertex);
    drawn[key].push_back(vertex);
    return result;
  });
  Frames(1);
  OskSetVertexHook(slide);

  ASSERT_EQ(drawn.size(), OskCurrentLayout().keys.size());
  for (const auto& [key, vertices] : drawn) {
    const std::string label =
        key->code >= kKeyEnterCode ? std::string(OskLabel(key->code)) : std::string(1, static_cast<char>(key->code));
    const auto glyphs = static_cast<size_t>(std::ranges::count_if(label, [](char c) { return c != ' '; }));
    ASSERT_EQ(vertices.size(), 4 + 4 * glyphs) << label;
    const auto [left, right] = std::minmax({vertices[0][0], vertices[1][0], vertices[2][0], vertices[3][0]});
    const auto [top, bottom] = std::minmax({vertices[0][1], vertices[1][1], vertices[2][1], vertices[3][1]});
    for (size_t i = 4; i < vertices.size(); ++i) {
      EXPECT_GE(vertices[i][0], left) << label;
      EXPECT_LE(vertices[i][0], right) << label;
      EXPECT_GE(vertices[i][1], top) << label;
      EXPECT_LE(vertices[i][1], bottom) << label;
    }
  }
}

}  // namespace
}  // namespace konfigo
