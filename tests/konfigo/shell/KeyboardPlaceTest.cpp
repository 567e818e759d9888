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
  /// Runs until the keyboard's slide and the page's lift stop.
  void Settle() {
    for (int i = 0, last = INT_MIN, lastLift = INT_MIN;
         i < 300 && (Osk().offset != last || Menu().lift.now != lastLift); ++i) {
      last = Osk().offset;
      lastLift = Menu().lift.now;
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

/// The rows of a page's text or field as they are drawn, moved up by the page's lift; empty when it is left out.
ScreenRows AsDrawn(const TComponent& widget, ScreenRows rows) {
  if (widget.liftedOut) return {};
  return {rows.top - widget.lift, rows.bottom - widget.lift};
}

ScreenRows TextRows(const TString& text) {
  const int line = FontGetHeight(text.fontStyle, text.fontSize);
  const int breaks = static_cast<int>(std::ranges::count(text.text, '\n'));
  return {static_cast<int>(text.y) - line, static_cast<int>(text.y) + breaks * line};
}

// Pages with more fields than fit above the keyboard move their content instead: the keyboard then covers no text
// and no field that is drawn, and what moves stays below the background cubes in the top right corner.
TEST_F(KeyboardPlace, LeavesTheEditedFieldAndTheLegendInViewOnEveryPage) {
  constexpr int kBelowCubes = 116;
  Boot();
  ASSERT_TRUE(FramesUntilPage(kPageRegistrationSplash, 60));
  int fields = 0, lifted = 0;
  for (int number = 1; number < kPageCount; ++number) {
    MenuPage& page = MenuPageNumber(number);
    if (!page.screen || !page.screen->keyboardLayout || page.edits.empty()) continue;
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
      const ScreenRows field = AsDrawn(*edit, edit->Rows(static_cast<int>(edit->y)));
      const std::string where = "page " + std::to_string(number) + ", field " + edit->key + ": keys " +
                                std::to_string(keys.top) + " to " + std::to_string(keys.bottom);
      ASSERT_FALSE(keys.Empty()) << where;
      ASSERT_FALSE(field.Empty()) << where << ": the edited field is drawn";
      EXPECT_GE(keys.top, 0) << where;
      EXPECT_FALSE(keys.Crosses(field)) << where << ", field " << field.top << " to " << field.bottom;
      EXPECT_FALSE(keys.Crosses(legend)) << where << ", legend from " << legend.top;
      std::vector<ScreenRows> shown;
      for (const TString* text : page.strings) {
        if (text->visible && !text->text.empty()) shown.push_back(AsDrawn(*text, TextRows(*text)));
      }
      for (const TEdit* other : page.edits) {
        if (other != edit && other->visible == 1)
          shown.push_back(AsDrawn(*other, other->Rows(static_cast<int>(other->y))));
      }
      for (const ScreenRows& rows : shown) {
        if (rows.Empty()) continue;
        EXPECT_FALSE(keys.Crosses(rows)) << where << ", something drawn at " << rows.top << " to " << rows.bottom;
        if (edit->lift != 0) {
          EXPECT_GE(rows.top, kBelowCubes) << where << ", moved to " << rows.top;
        }
      }
      lifted += edit->lift != 0;
      ++fields;
    }
  }
  EXPECT_GE(fields, 20) << "the set-up and registration fields";
  EXPECT_GT(lifted, 0) << "some pages move their content";
}

// The ISP name, the caller's numbers, the age and the area code: pages with room for the keyboard below their
// fields, where it covers neither a prompt, nor a field, nor the frame's rule above the legend.
TEST_F(KeyboardPlace, CoversNoPromptFieldOrRuleWhereThereIsRoom) {
  constexpr int kRuleTop = 351;
  Boot();
  ASSERT_TRUE(FramesUntilPage(kPageRegistrationSplash, 60));
  for (const int number : {41, 65, 119, 203}) {
    MenuPage& page = MenuPageNumber(number);
    MenuGoto(number, false, true);
    ASSERT_TRUE(FramesUntilPage(number, 400)) << number;
    std::vector<ScreenRows> kept;
    for (const TString* text : page.strings) {
      if (text->visible && !text->text.empty()) kept.push_back(TextRows(*text));
    }
    for (const TEdit* edit : page.edits) kept.push_back(edit->Rows(static_cast<int>(edit->y)));
    ASSERT_FALSE(kept.empty()) << number;
    for (TEdit* edit : page.edits) {
      RestoreFocus(*page.panel, edit);
      Settle();
      const ScreenRows keys = DrawnRows();
      const std::string where = "page " + std::to_string(number) + ", field " + edit->key + ": keys " +
                                std::to_string(keys.top) + " to " + std::to_string(keys.bottom);
      EXPECT_LE(keys.bottom, kRuleTop) << where;
      for (const ScreenRows& rows : kept) {
        EXPECT_FALSE(keys.Crosses(rows)) << where << ", something at " << rows.top << " to " << rows.bottom;
      }
    }
  }
}

TEST_F(KeyboardPlace, RisesNoHigherThanItsPageAsksWhenNothingIsInTheWay) {
  Boot();
  ASSERT_TRUE(FramesUntilPage(kPageRegistrationSplash, 60));
  // 220 is among the pages that raise the number pad 50 pixels.
  const struct {
    int page, layout, target;
  } cases[] = {{kTestPage, 1, 10}, {kTestPage + 1, 2, 10}, {220, 2, 60}, {221, 1, 10}};
  for (const auto& c : cases) {
    MenuCreate(c.page, "Place", "", "", "", "");
    MenuAddEdit("Name", 200, 80, 200, "name");
    MenuBuildingPage().screen->keyboardLayout = c.layout;
  }
  Menu().building = 0;
  for (const auto& c : cases) {
    MenuGoto(c.page, false, true);
    ASSERT_TRUE(FramesUntilPage(c.page));
    Settle();
    EXPECT_EQ(Osk().target, c.target) << c.page;
    EXPECT_LE(std::abs(c.target - Osk().offset), 9) << c.page << " stops within 9 pixels, from either side";
  }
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
