/*
 * Exercises the menu's button list, scrolling list, double texture and picture paths on scene
 * objects that are made and found again by name. The button tests change buttons through the list
 * and compare the state numbers of the whole row. The scrolling tests set a count and a selection
 * first and then call Refresh, which pulls the rows' contents from a provider that records what it
 * was asked. Those records show which items a list touched, while the cursor and arrow meshes show
 * where its window stands.
 */
#include <gmock/gmock.h>

#include "tests/vorn/render/core/Scenery.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/framework/widgets/MetDoubleTex.h"
#include "vorn/menu/framework/widgets/ScrollingList.h"
#include "vorn/render/core/Button.h"
#include "vorn/render/objects/material/Tex.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Text.h"

namespace test {
namespace {

using Rnd::Button;

class ButtonListTest : public SceneryTest {
 protected:
  /// Buttons "b0.but" and so on, each with a text, in a list.
  void MakeButtons(int count) {
    for (int i = 0; i < count; ++i) {
      auto* button = Make<Button>(MakeName("b%d.but", i));
      button->SetText(Make<Rnd::Text>(MakeName("b%d.txt", i)));
      list.AddButton(MakeName("b%d.but", i), "");
    }
  }
  // Puts the number in place of "%d", which the format must contain, or replace() throws. The
  // result points into one static string, so it holds only until the next call: use each name
  // before making another.
  static const char* MakeName(const char* format, int i) {
    static std::string name;
    name = format;
    name.replace(name.find("%d"), 2, std::to_string(i));
    return name.c_str();
  }
  // A place that holds no button gives -1. In the expected vectors 1 is the highlighted button, 2
  // is kMarked, 3 is kDisabled and 0 is a button with none of these.
  std::vector<int> States() const {
    std::vector<int> states;
    for (int i = 0; i < list.Count(); ++i) states.push_back(list.GetButton(i) ? list.GetButton(i)->GetState() : -1);
    return states;
  }

  MetButtonList list;
};

TEST_F(ButtonListTest, MovesSkipDisabledButtonsAndWrapAtBothEnds) {
  MakeButtons(3);
  list.GetButton(1)->SetState(Button::kDisabled);
  list.Select(0);
  EXPECT_EQ(States(), (std::vector<int>{1, 3, 0}));
  // Button 1 is disabled, so the move goes from 0 to 2. The next one wraps to 0, and Prev wraps
  // back to 2.
  list.Next();
  EXPECT_EQ(list.GetSelected(), 2);
  EXPECT_EQ(list.GetCurrent(), list.GetButton(2));
  list.Next();
  EXPECT_EQ(list.GetSelected(), 0);
  list.Prev();
  EXPECT_EQ(list.GetSelected(), 2);
  EXPECT_EQ(States(), (std::vector<int>{0, 3, 1}));
}

TEST_F(ButtonListTest, KeepsItsSelectionWhenEveryButtonIsDisabled) {
  MakeButtons(2);
  for (int i = 0; i < 2; ++i) list.GetButton(i)->SetState(Button::kDisabled);
  // With no button to land on, the search must still end, in both directions, and leave the index
  // at -1.
  list.Next();
  list.Prev();
  EXPECT_EQ(list.GetSelected(), -1);
  EXPECT_EQ(list.GetCurrent(), nullptr);
}

TEST_F(ButtonListTest, SelectsByIndexAndReleasesWithMinusOne) {
  MakeButtons(3);
  list.Select(2);
  // The mark must outlive selections made elsewhere in the list: releasing with -1 takes the
  // highlight off button 2 but leaves button 0 at 2.
  list.GetButton(0)->SetState(Button::kMarked);
  list.Select(2);
  EXPECT_EQ(States(), (std::vector<int>{2, 0, 1}));
  list.Select(-1);
  EXPECT_EQ(States(), (std::vector<int>{2, 0, 0}));
  EXPECT_EQ(list.GetCurrent(), nullptr);

  // A cleared list keeps its index, so selecting that index again highlights nothing.
  list.Select(1);
  list.Clear();
  list.AddButton("b2.but", "");
  list.AddButton("b0.but", "");
  list.Select(1);
  // Index 1 now holds b0, which still carries its mark from above. A highlight would have turned
  // its state from 2 to 1.
  EXPECT_EQ(list.GetButton(1)->GetState(), Button::kMarked);
}

TEST_F(ButtonListTest, LabelsTheButtonsAndKeepsThePlaceOfANameThatIsNoButton) {
  Make<Button>("a.but")->SetText(Make<Rnd::Text>("a.txt"));
  Make<Rnd::View>("not_a.but");
  Make<Button>("c.but")->SetText(Make<Rnd::Text>("c.txt"));
  Rnd::Text::Find("c.txt")->SetText("as loaded");
  list.AddButton("a.but", "PLAY");
  // Neither a view nor an unknown name gives a button, yet both take a place, so "c.but" sits at
  // index 3. Next then steps from 0 over 1 and 2 to 3. Callers can thus rely on the index matching
  // the order of the AddButton calls.
  list.AddButton("not_a.but", "LOST");
  list.AddButton("missing.but", "");
  list.AddButton("c.but", "");
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(Rnd::Text::Find("a.txt")->PreWrapText(), "PLAY");
  EXPECT_EQ(Rnd::Text::Find("c.txt")->PreWrapText(), "as loaded");
  EXPECT_EQ(list.GetButton(3), Button::Find("c.but"));
  list.Select(0);
  list.Next();
  EXPECT_EQ(list.GetSelected(), 3);
  list.Next();
  EXPECT_EQ(list.GetSelected(), 0);
}

/// Fills each row's objects with "item/column" and records the calls.
struct RecordingProvider : ListDataProvider {
  // The column is written into the text too, so a test can tell that the right child got the right
  // cell: item 2 in column 2 reads "2/2".
  bool GetItemText(int item, int column, Rnd::Text* text, int listId) override {
    calls.push_back({item, column, listId});
    text->SetText(std::to_string(item) + "/" + std::to_string(column));
    return true;
  }
  // Leaves the mesh untouched; only the call is of interest.
  bool GetItemMesh(int item, int column, Rnd::Mesh*, int listId) override {
    calls.push_back({item, column, listId});
    return true;
  }

  std::vector<std::array<int, 3>> calls;
};

class ScrollingListTest : public SceneryTest {
 protected:
  // Builds the template row under a parent view, with a text, a mesh and a text as columns 0, 1
  // and 2. The row stands at z 100, and so does the cursor, which makes every expected height 100
  // - 20 * row.
  ScrollingListTest() {
    auto* parent = Make<Rnd::View>("panel.view");
    row = Make<Rnd::View>("line.view");
    parent->AddDraw(row);
    parent->AddTrans(row);
    row->SetLocalPos({10, 0, 100});
    for (const char* name : {"line_name.txt", "line_icon.mesh", "line_score.txt"}) {
      Rnd::Drawable* child = std::string_view(name).ends_with(".txt")
                                 ? static_cast<Rnd::Drawable*>(Make<Rnd::Text>(name))
                                 : Make<Rnd::Mesh>(name);
      // Hidden at first, so a clone's child that shows later was switched on by the list.
      child->SetShowing(false);
      row->AddDraw(child);
      // A child hangs in the row twice, once for drawing and once for its transform. The cast
      // crosses from one base class to the other, as the loop holds only the Drawable.
      row->AddTrans(dynamic_cast<Rnd::Transformable*>(child));
    }
    cursor = Make<Rnd::Mesh>("table_cursor.mesh");
    cursor->SetLocalPos({0, 0, 100});
    up = Make<Rnd::Mesh>("up.mesh");
    down = Make<Rnd::Mesh>("down.mesh");
  }

  // The list keeps using the fixture's provider and meshes, so it has to be destroyed before the
  // fixture is.
  std::unique_ptr<ScrollingList> MakeList(int rows, int listId = 7) {
    return std::make_unique<ScrollingList>(&provider, 20, rows, row, cursor, up, down, listId);
  }
  std::vector<bool> RowsShown(const ScrollingList& list, int rows) const {
    std::vector<bool> shown;
    for (int r = 0; r < rows; ++r) shown.push_back(list.GetRow(r)->Rnd::Drawable::Showing());
    return shown;
  }
  // Counts only column 0, so each filled row gives its item once. Taking the calls also empties
  // the record, which is why tests call this without using the result: it drops what earlier steps
  // asked.
  std::vector<int> ItemsAsked() {
    std::vector<int> items;
    for (const auto& call : std::exchange(provider.calls, {})) {
      if (call[1] == 0) items.push_back(call[0]);
    }
    return items;
  }

  RecordingProvider provider;
  Rnd::View* row;
  Rnd::Mesh* cursor;
  Rnd::Mesh* up;
  Rnd::Mesh* down;
};

TEST_F(ScrollingListTest, ClonesTheTemplateRowOnceARowBesideIt) {
  auto list = MakeList(3);
  EXPECT_FALSE(row->Rnd::Drawable::Showing());
  auto* second = Rnd::View::Find("v_01_line.view");
  ASSERT_EQ(second, list->GetRow(1));
  // One spacing of 20 below the template's 100.
  EXPECT_EQ(second->LocalXfm().pos.z, 80);
  EXPECT_EQ(second->LocalXfm().pos.x, 10);
  EXPECT_EQ(second->TransParent(), Rnd::View::Find("panel.view"));
  ASSERT_NE(Rnd::Text::Find("v_01_line_name.txt"), nullptr);
  EXPECT_TRUE(Rnd::Text::Find("v_01_line_name.txt")->Showing());

  list->SetCount(4);
  list->Refresh();
  EXPECT_EQ(Rnd::Text::Find("v_02_line_score.txt")->PreWrapText(), "2/2");
  // Texts and meshes are counted together, and every call carries the list's id.
  EXPECT_THAT(provider.calls, testing::Contains(std::array<int, 3>{2, 1, 7}));
  // The clones go with the list, but the template belongs to the scene and stays.
  list.reset();
  EXPECT_EQ(Rnd::Manager::Find("v_00_line.view"), nullptr);
  EXPECT_NE(Rnd::Manager::Find("line.view"), nullptr);
}

TEST_F(ScrollingListTest, PlacesItsWindowAboutTheSelection) {
  const struct {
    int count, rows, from, select;
    int cursorRow, top;
    bool upShown, downShown;
  } cases[] = {
      {20, 5, 0, 19, 4, 15, true, false},
      {20, 5, 0, 10, 0, 10, true, true},
      {20, 5, 0, 3, 3, 0, false, true},
      {3, 5, 0, 2, 2, 0, false, false},
      // Inside the window the window stays and the highlight moves.
      {20, 5, 10, 12, 2, 10, true, true},
  };
  // A selection outside the window becomes the top row unless the window would then run past the
  // end: with 20 items and 5 rows, 10 gives top 10, but 19 gives top 15 and row 4. The up arrow
  // needs a top above 0, the down arrow items below the window: 10 + 5 < 20 shows it, 15 + 5 does
  // not.
  for (const auto& c : cases) {
    auto list = MakeList(c.rows);
    list->SetCount(c.count);
    list->SetSelected(c.from);
    list->SetSelected(c.select);
    list->Refresh();
    EXPECT_EQ(list->GetCursorRow(), c.cursorRow) << c.select;
    EXPECT_EQ(list->Top(), c.top) << c.select;
    EXPECT_EQ(up->Showing(), c.upShown) << c.select;
    EXPECT_EQ(down->Showing(), c.downShown) << c.select;
    EXPECT_EQ(cursor->LocalXfm().pos.z, 100 - 20 * c.cursorRow) << c.select;
  }

  // A window left running past the end by a shrink is pulled back to end at the last item.
  auto list = MakeList(5);
  list->SetCount(20);
  list->SetSelected(19);
  list->SetCount(17);
  // Item 16 already lies in the old window from 15, yet the top moves to 17 - 5 = 12.
  list->SetSelected(16);
  EXPECT_EQ(list->Top(), 12);
  EXPECT_EQ(list->GetCursorRow(), 4);
}

TEST_F(ScrollingListTest, ScrollsWithoutWrappingAndNeverAsksPastTheEnd) {
  auto list = MakeList(5);
  list->SetCount(20);
  list->SetSelected(19);
  list->Refresh();
  ItemsAsked();
  // No Refresh follows, so the items recorded below were asked by ScrollDown itself, even though
  // the selection could not move.
  list->ScrollDown();
  EXPECT_EQ(list->GetSelected(), 19);
  EXPECT_EQ(ItemsAsked(), (std::vector<int>{15, 16, 17, 18, 19}));

  // Shrunk under a scrolled window: the rows whose items are gone are hidden, and nothing past the end is asked.
  list->SetSelected(15);
  ASSERT_EQ(list->Top(), 15);
  list->SetCount(17);
  list->Refresh();
  EXPECT_EQ(ItemsAsked(), (std::vector<int>{15, 16}));
  EXPECT_EQ(RowsShown(*list, 5), (std::vector<bool>{true, true, false, false, false}));

  // Shrunk below the window: the top falls below 0 and the rows start at item 0.
  list->SetCount(20);
  list->SetSelected(19);
  // The selection falls back to the last item, 2 - 1 = 1.
  list->SetCount(2);
  list->Refresh();
  EXPECT_EQ(list->GetSelected(), 1);
  EXPECT_LT(list->Top(), 0);
  ItemsAsked();
  list->Refresh();
  EXPECT_EQ(ItemsAsked(), (std::vector<int>{0, 1}));
  EXPECT_FALSE(up->Showing());
}

TEST_F(ScrollingListTest, AnEmptyListHidesEverything) {
  auto list = MakeList(4);
  list->SetCount(5);
  list->SetSelected(3);
  list->SetCount(0);
  EXPECT_FALSE(cursor->Showing());
  list->SetSelected(2);
  EXPECT_EQ(list->GetSelected(), 0);
  EXPECT_EQ(list->GetCursorRow(), 0);
  list->Refresh();
  EXPECT_EQ(RowsShown(*list, 4), (std::vector<bool>(4, false)));
  EXPECT_FALSE(up->Showing());
  EXPECT_FALSE(down->Showing());
  // Nothing has been asked since the list was made, although it had 5 items for a while: setting a
  // count or a selection does not fill the rows, so callers must refresh afterwards.
  EXPECT_TRUE(provider.calls.empty());
}

TEST_F(ScrollingListTest, AnInactiveListHidesItsHighlightButScrollingDownShowsIt) {
  auto list = MakeList(4);
  list->SetActive(false);
  list->SetCount(6);
  EXPECT_FALSE(cursor->Showing());
  list->ScrollUp();
  EXPECT_FALSE(cursor->Showing());
  list->ScrollDown();
  EXPECT_TRUE(cursor->Showing());
  // Hides the texts of the rows only; the icon meshes stay.
  list->ShowItems(false);
  EXPECT_FALSE(Rnd::Text::Find("v_03_line_score.txt")->Showing());
  EXPECT_TRUE(Rnd::Mesh::Find("v_03_line_icon.mesh")->Showing());
}

class DoubleTexTest : public SceneryTest {};

// The pair is given only names, so both textures are made before it.
TEST_F(DoubleTexTest, ShowsTheFirstTextureUntilALoadSwapsThem) {
  auto* first = Make<Rnd::Tex>("one.tex");
  auto* second = Make<Rnd::Tex>("two.tex");
  MetDoubleTex pair("one.tex", "two.tex");
  EXPECT_EQ(pair.GetFront(), first);
  pair.Blank();
  EXPECT_EQ(pair.GetFront(), nullptr);
  EXPECT_FALSE(pair.SwapIfLoaded());

  pair.LoadImage("");
  // Two loads before a swap still make one swap. If each load counted, the front would be back at
  // the first texture.
  pair.LoadImage("");
  EXPECT_TRUE(pair.SwapIfLoaded());
  EXPECT_FALSE(pair.SwapIfLoaded());
  EXPECT_EQ(pair.GetFront(), second);

  pair.LoadImage("");
  pair.CancelLoad();
  EXPECT_FALSE(pair.SwapIfLoaded());
  EXPECT_EQ(pair.GetFront(), second);
}

// Logos and pictures of "random" come from the shared folder, as does the logo of "custom", but
// the arena picture of "custom" comes from its own arena folder. The second argument of TipsPic
// picks the folder: 2 gives _Local and 3 gives _Net.
TEST(PicturePath, NamesTheSharedPicturesOfRandomAndCustom) {
  const struct {
    ZuStr path, expected;
  } cases[] = {
      {MetPicturePath::Logo("random"), "\\MetaGame\\shared\\rand_logo.bmp"},
      {MetPicturePath::Logo("custom"), "\\MetaGame\\shared\\cust_logo.bmp"},
      {MetPicturePath::Logo("neon"), "\\Levels\\neon\\images\\neon_logo.bmp"},
      {MetPicturePath::Pic("random"), "\\MetaGame\\shared\\rand_pic.bmp"},
      {MetPicturePath::Pic("neon"), "\\Levels\\neon\\images\\neon_pic.bmp"},
      {MetPicturePath::ArenaPic("random"), "\\MetaGame\\shared\\as_random.bmp"},
      {MetPicturePath::ArenaPic("custom"), "\\Arenas\\custom\\as_custom.bmp"},
      {MetPicturePath::TipsPic("tip_05_scrn.bmp", 2), "\\MetaGame\\_Local\\tip_05_scrn.bmp"},
      {MetPicturePath::TipsPic("tip_05_scrn.bmp", 3), "\\MetaGame\\_Net\\tip_05_scrn.bmp"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.path, c.expected);
}

}  // namespace
}  // namespace test
