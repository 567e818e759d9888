/*
 * Checks the help strip, the right-hand panel, a tips page and the text entry field against real
 * render objects. The strip's tests ask for a change through static calls, step frames until it
 * has settled, and read the outcome from text objects found by name. The field's tests step no
 * frames after booting: they feed key codes and compare the text kept, the part shown, the
 * cursor's place and the cue sounds. Sounds pile up until Take empties them, so a count is only
 * meaningful after a Take just before the keys.
 */
#include "tests/vorn/menu/ScreenTest.h"
#include "vorn/core/Console.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetKBUserUtil.h"
#include "vorn/menu/framework/MetTipsScreen.h"
#include "vorn/menu/framework/widgets/MetGizmoPanel.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/text/Font.h"
#include "vorn/render/objects/text/Text.h"

namespace test {
namespace {

using testing::ElementsAre;
using HelpRun = MetHelpScreen::Run;

// A run lasts from one escape to the next and takes its font from the escape before it. A string
// that opens with an escape gives no empty run in front, so four escapes make four runs.
TEST(HelpRuns, SplitAtFontEscapes) {
  EXPECT_THAT(MetHelpScreen::SplitRuns("<FC> d <F2>ACCEPT    <FC> b <F2>BACK"),
              ElementsAre(HelpRun{"big_controller.font", " d "}, HelpRun{"font1_blue_1", "ACCEPT    "},
                          HelpRun{"big_controller.font", " b "}, HelpRun{"font1_blue_1", "BACK"}));
  // The F9 escape gets the same font as text before any escape, yet it still begins a run of its
  // own; neighbours with equal fonts are not joined.
  EXPECT_THAT(MetHelpScreen::SplitRuns("plain <F9>other"),
              ElementsAre(HelpRun{"font1_plain_3", "plain "}, HelpRun{"font1_plain_3", "other"}));
  // An escape that is never closed is text like any other.
  EXPECT_THAT(MetHelpScreen::SplitRuns("a <F2"), ElementsAre(HelpRun{"font1_plain_3", "a <F2"}));
  EXPECT_TRUE(MetHelpScreen::SplitRuns("").empty());
}

// Each test starts with the help strip fully up, so an animation seen later comes from the test's
// own calls.
class Overlay : public ScreenTest {
 protected:
  void SetUp() override {
    Boot();
    help = Screen<MetHelpScreen>(MetHelpScreen::kName);
    help->ShowScreen(MetHelpScreen::kName);
    ASSERT_TRUE(FramesUntil([&] { return Up(help); }));
  }
  // Fills a line number, counted from 1, into the object's name: 2 gives sl_opt_title_02.txt.
  static Rnd::Text* Line(const char* format, int i) { return Rnd::Text::Find(MakeString(format, i)); }

  MetHelpScreen* help = nullptr;
};

TEST_F(Overlay, LaysTheLegendOutInItsFourLinesCentredOnTheFirst) {
  // Read before the first legend is set, because laying a legend out moves the lines and this is
  // the centre to measure against.
  const float baseX = Line("sl_opt_title_0%d.txt", 1)->LocalXfm().pos.x;
  MetHelpScreen::SetLegend("<FC> d <F2>ACCEPT    <FC> b <F2>BACK");
  float left = 1e9f, right = -1e9f;
  for (int i = 1; i <= 4; ++i) {
    Rnd::Text* line = Line("sl_opt_title_0%d.txt", i);
    EXPECT_FALSE(line->PreWrapText().Empty()) << i;
    left = std::min(left, line->LocalXfm().pos.x);
    // The right edge is the line's own x plus the position just behind its last character.
    right = std::max(right, line->LocalXfm().pos.x + line->CharPos(line->PreWrapText().Length()).x);
  }
  EXPECT_EQ(Line("sl_opt_title_0%d.txt", 2)->GetFont(), Rnd::Font::Find("font1_blue_1"));
  EXPECT_NEAR((left + right) / 2, baseX, 1.0f);
  // More runs than lines: the surplus is left out.
  MetHelpScreen::SetLegend("<F1>a<F2>b<F1>c<F2>d<F1>e<F2>f");
  // Six runs meet four lines, so the fourth holds d, and e and f are dropped.
  EXPECT_EQ(Line("sl_opt_title_0%d.txt", 4)->PreWrapText(), "d");
}

TEST_F(Overlay, ANewInfoWaitsForTheOneComingIn) {
  MetHelpScreen::ShowInfo("first", renderer->GetClock());
  MetHelpScreen::ShowInfo("second", renderer->GetClock());
  // No frame has run between the two calls, so the second text must be held back, not replace the
  // first.
  EXPECT_EQ(help->GetInfo(), "first");
  EXPECT_EQ(Line("sl_pan_opt_info_0%d.txt", 1)->PreWrapText(), "first");
  ASSERT_TRUE(FramesUntil([&] { return help->GetInfo() == "second"; }));
  // GetInfo already names a text while it is still coming in, so the end of the animation needs a
  // wait of its own.
  ASSERT_TRUE(FramesUntil([&] { return !help->IsAnimatingInfo(); }));
  EXPECT_EQ(Line("sl_pan_opt_info_0%d.txt", 1)->PreWrapText(), "second");
  // The same text again changes nothing; an empty one takes the line away.
  MetHelpScreen::ShowInfo("second", renderer->GetClock());
  EXPECT_FALSE(help->IsAnimatingInfo());
  MetHelpScreen::ShowInfo("", renderer->GetClock());
  ASSERT_TRUE(FramesUntil([&] { return !help->IsAnimatingInfo(); }));
  EXPECT_EQ(help->GetInfo(), "");
  EXPECT_EQ(Line("sl_pan_opt_info_0%d.txt", 1)->PreWrapText(), "");
}

TEST_F(Overlay, AnInfoAskedForAsTheOverlayReturnsComesInAfterOneCutShortByItsLeaving) {
  // The overlay leaves while "first" comes in, and a screen shows it again with its own info at once.
  MetHelpScreen::ShowInfo("first", renderer->GetClock());
  help->HideScreen(MetHelpScreen::kName);
  ASSERT_TRUE(FramesUntil([&] { return !renderer->IsVisible(help); }));
  EXPECT_EQ(help->GetInfo(), "");
  help->ShowScreen(MetHelpScreen::kName);
  // Asked for before a frame has run since the strip was shown again, so the text has to survive
  // the strip's entry.
  MetHelpScreen::ShowInfo("second", renderer->GetClock());
  ASSERT_TRUE(FramesUntil([&] { return Up(help) && !help->IsAnimatingInfo(); }));
  EXPECT_EQ(help->GetInfo(), "second");
  EXPECT_EQ(Line("sl_pan_opt_info_0%d.txt", 1)->PreWrapText(), "second");
}

TEST_F(Overlay, TheRightPanelHidesItsEqualiserAsSoonAsItLeaves) {
  auto* panel = Screen<MetGizmoPanel>("MetRightGizmoScreen");
  auto* equaliser = Rnd::View::Find("rpl_gizmo_eq.view");
  panel->ShowScreen("MetRightGizmoScreen");
  ASSERT_TRUE(FramesUntil([&] { return Up(panel); }));
  // The qualified call reads the flag through Drawable's own Showing, even if View overrides it.
  EXPECT_TRUE(equaliser->Rnd::Drawable::Showing());
  const float before = panel->Views()[0]->Frame();
  Frame();
  EXPECT_GT(panel->Views()[0]->Frame(), before);
  panel->HideScreen("MetRightGizmoScreen");
  // No frame runs after HideScreen, so the hiding must happen in that call and not at the end of
  // the leaving animation.
  EXPECT_FALSE(equaliser->Rnd::Drawable::Showing());
}

/// A tips page between two listeners, on the title bar's panel.
class Page : public MetTipsScreen {
 public:
  // The last two names are where back and select lead, in that order.
  Page(MetRenderer* renderer, int zone)
      : MetTipsScreen(renderer, zone, "tst", "metagame/shared", "screen_title", "TestListener", "TestNext") {}
  void LoadView() override {
    MetTipsScreen::LoadView();
    title = "TIPS";
    info = "read on";
  }
};

TEST_F(Overlay, ATipsPageLeadsOnBackOrOutOfTheTips) {
  auto& next = MetScreenRegistry::Screens()["TestNext"];
  // The registry entry owns the screen; the plain pointers below are valid only as long as the
  // entries keep theirs.
  next.screen = std::make_unique<Listener>(renderer.get(), kNoZone);
  auto& page = MetScreenRegistry::Screens()["TestPage"];
  page.screen = std::make_unique<Page>(renderer.get(), kNoZone);
  MetScreen* tips = page.screen.get();
  const struct {
    MetMenuEventType event;
    MetScreen* leadsTo;
  } cases[] = {{MetMenuEventType::Select, next.screen.get()},
               {MetMenuEventType::Back, listener},
               {MetMenuEventType::Square, MetScreen::FindScreen("MetNetWelcomeScreen")}};
  for (const auto& c : cases) {
    tips->ShowScreen("TestPage");
    tips->FocusScreen("TestPage");
    ASSERT_TRUE(FramesUntil([&] { return Up(tips) && renderer->GetFocusScreen() == tips; }));
    EXPECT_EQ(Screen<MetScreenTitleScreen>(MetScreenTitleScreen::kName)->GetTitle(), "TIPS");
    // Drops the sounds of the page's opening, so that only up and left are judged: a tips page
    // ignores both silently.
    sounds.Take();
    Send(MetMenuEventType::Up);
    Send(MetMenuEventType::Left);
    EXPECT_TRUE(sounds.Take().empty());
    Send(c.event);
    ASSERT_TRUE(FramesUntil([&] { return !renderer->IsVisible(tips); }));
    // The welcome screen is looked up by name and may be absent; then only the page's leaving is
    // checked.
    if (c.leadsTo) {
      EXPECT_EQ(renderer->GetFocusScreen(), c.leadsTo) << static_cast<int>(c.event);
    }
  }
}

// Builds the objects that the field looks up under its prefix fld. They must exist before
// LoadObjects, and fld_lastcursor.txt at x 100 is the end mark the later tests measure against.
class TextField : public ScreenTest {
 protected:
  void SetUp() override {
    Boot();
    auto* view = Rnd::Create<Rnd::View>("fld.view").release();
    // The first entry spells out std::pair to give the list its element type; the braced ones are
    // converted to it.
    for (const auto& [name, x] :
         {std::pair{"fld_newtext.txt", 0.0f}, {"fld_cursor.txt", 0.0f}, {"fld_lastcursor.txt", 100.0f}}) {
      auto* text = Rnd::Create<Rnd::Text>(name).release();
      text->SetFont(Rnd::Font::Find("font1_plain_3"));
      text->SetLocalPos({x, 0, 0});
      view->AddDraw(text);
      made.push_back(text);
    }
    made.push_back(view);
    field.LoadObjects();
  }
  void TearDown() override {
    // The objects were released from their owners on creation, so they are deleted here, the texts
    // before the view that draws them.
    for (Rnd::Object* object : made) delete object;
  }
  void TypeKeys(const std::string& keys) {
    // The cast keeps characters above 127 from turning into negative key codes.
    for (const char c : keys) field.ApplyKeyCode(static_cast<unsigned char>(c));
  }

  MetKBUserUtil field{"fld"};
  std::vector<Rnd::Object*> made;
};

TEST_F(TextField, AcceptsCharactersWhileTheyFitAndRefusesTheNextWithACue) {
  // The fourth argument limits the width and the fifth the number of characters; -1 switches
  // either limit off.
  field.SetText("", 0, 1, 60, -1);
  auto* text = Rnd::Text::Find("fld_newtext.txt");
  sounds.Take();
  TypeKeys(std::string(40, 'm'));
  // The count depends on the font, so it is measured. At 0 or 40 the checks below would prove
  // nothing.
  const int accepted = field.GetText().Length();
  ASSERT_GT(accepted, 0);
  ASSERT_LT(accepted, 40);
  text->SetText(field.GetText());
  const float end = text->CharPos(accepted).x;
  // The limit is compared in whole units: an end at 59.9 counts as 59 and still fits, and one more
  // m must reach 60.
  EXPECT_LT(static_cast<int>(end), 60);
  EXPECT_GE(static_cast<int>(end + text->TextWidth("m", 1)), 60);
  EXPECT_EQ(sounds.Take().size(), static_cast<size_t>(40 - accepted));

  field.SetText("", 0, 1, -1, 3);
  TypeKeys("abcd");
  EXPECT_EQ(field.GetText(), "abc");
  EXPECT_TRUE(field.ApplyKeyCode(10));
  EXPECT_EQ(field.GetText(), "abc");
  field.SetText("", 0, 1, -1, -1);
  sounds.Take();
  field.ApplyKeyCode(8);
  EXPECT_TRUE(sounds.Take().empty());

  // Several lines: the limit is the number of lines the text wraps into at the width, and the field shows its text
  // unwrapped again after each trial.
  field.SetText("", 1, 2, 60, -1);
  sounds.Take();
  std::string words;
  for (int i = 0; i < 20; ++i) words += "mm ";
  TypeKeys(words);
  const ZuStr kept = field.GetText();
  ASSERT_GT(kept.Length(), 0);
  ASSERT_LT(kept.Length(), std::ssize(words));
  // Each of the 60 keys is either kept or answered with one cue, so the two counts add up to 60.
  EXPECT_EQ(sounds.Take().size(), words.size() - kept.Length());
  field.ApplyKeyCode('m');
  EXPECT_EQ(field.GetText(), kept);
  EXPECT_EQ(sounds.Take().size(), 1u);
  // Shown on one line, two lines' worth runs past the end mark at 100 and the field shows its tail.
  EXPECT_EQ(text->PreWrapText(), field.GetShown());
  EXPECT_LT(field.GetShown().Length(), kept.Length());
  EXPECT_EQ(Rnd::Text::Find("fld_cursor.txt")->LocalXfm().pos.x, 100);
  // Wraps the same text object by hand to confirm the limit independently: the kept text fits two
  // lines and one more m needs a third. Wrapping is switched off again because the field shows its
  // text through this object.
  text->SetWordWrap(true);
  text->SetWrapWidth(60);
  text->SetText(kept);
  EXPECT_LE(text->NumLines(), 2);
  text->SetText(kept + "m");
  EXPECT_GT(text->NumLines(), 2);
  text->SetWordWrap(false);
}

TEST_F(TextField, ALongLineShowsItsTailWithTheCursorAtTheEndMark) {
  field.SetText("", 0, 1, -1, -1);
  TypeKeys("the quick brown fox jumps over the lazy dog");
  auto* text = Rnd::Text::Find("fld_newtext.txt");
  EXPECT_TRUE(field.GetText().View().ends_with(field.GetShown().View()));
  EXPECT_LT(field.GetShown().Length(), field.GetText().Length());
  // The tail has to end before the mark, while the cursor stands on the mark itself.
  EXPECT_LT(text->CharPos(field.GetShown().Length()).x, 100);
  EXPECT_EQ(Rnd::Text::Find("fld_cursor.txt")->LocalXfm().pos.x, 100);
  // A field too narrow for anything shows nothing rather than looping.
  Rnd::Text::Find("fld_lastcursor.txt")->SetLocalPos({-5, 0, 0});
  // The end mark now lies at -5, left of the text's start at 0, so not even one character fits
  // before it.
  field.LoadObjects();
  field.SetText("", 0, 1, -1, -1);
  TypeKeys("abc");
  EXPECT_EQ(field.GetShown(), "");
}

TEST_F(TextField, ALongTextSetIntoTheFieldIsShownWholeWithTheCursorBehindIt) {
  const ZuStr line = "the quick brown fox jumps over the lazy dog";
  field.SetText(line, 0, 1, -1, -1);
  auto* text = Rnd::Text::Find("fld_newtext.txt");
  EXPECT_EQ(text->PreWrapText(), line);
  EXPECT_EQ(field.GetShown(), line);
  // SetText does not scroll as typing does, so the cursor follows the text's real end past the
  // mark at 100.
  const float end = text->CharPos(line.Length()).x;
  ASSERT_GT(end, 100) << "the line runs past the end mark";
  EXPECT_EQ(Rnd::Text::Find("fld_cursor.txt")->LocalXfm().pos.x, end);
  // Typing scrolls it to its tail again.
  TypeKeys("s");
  EXPECT_LT(field.GetShown().Length(), field.GetText().Length());
  EXPECT_EQ(Rnd::Text::Find("fld_cursor.txt")->LocalXfm().pos.x, 100);
}

}  // namespace
}  // namespace test
