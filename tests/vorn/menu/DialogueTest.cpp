/*
 * Opens the one shared message box over a listener screen, answers it with menu events and checks
 * what the listener hears. A test opens the box through the static functions, runs frames until it
 * is shown, sends input and runs frames until it has left, since the answer is reported only then.
 * The listener logs that as a pair of the box's key and the chosen button's index, or -1 for a
 * progress box, which has no buttons. Buttons, texts and size views are looked up by name in the
 * loaded menus.
 */
#include "tests/vorn/menu/ScreenTest.h"
#include "vorn/core/msg/MenuMsgs.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/render/core/Button.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/text/Text.h"

namespace test {
namespace {

using testing::ElementsAre;
using testing::Pair;

class Dialogue : public ScreenTest {
 protected:
  // The box is fetched after Boot, and a missing one ends the test here, before anything uses the
  // pointer.
  void SetUp() override {
    Boot();
    box = MetMsgScreen::Get();
    ASSERT_NE(box, nullptr);
  }
  void OpenUp(const ZuStr& key, int buttons, std::vector<ZuStr> labels = {"YES", "NO"},
              const ZuStr& message = "Sure?") {
    MetMsgScreen::Open(key, "WARNING", message, buttons, labels, listener);
    // The box needs frames to come in. Tests that open it directly have to wait in the same way
    // before they send input.
    ASSERT_TRUE(FramesUntil([&] { return box->IsShown(); }));
  }
  static std::string Label(const char* button) {
    return std::string(Rnd::Button::Find(button)->GetText()->PreWrapText().View());
  }

  MetMsgScreen* box = nullptr;
};

TEST_F(Dialogue, ATwoButtonBoxStartsOnTheFirstWrapsLeftAndReportsAfterItsExit) {
  OpenUp("save_remix", 2);
  EXPECT_THAT(listener->shown, ElementsAre("save_remix"));
  EXPECT_EQ(box->GetActiveList()->GetSelected(), 0);
  EXPECT_EQ(Label("dlg2_01.but"), "YES");
  // Empties the sound log, so that the next check sees just the cue of the move.
  sounds.Take();
  // Left from button 0 of two wraps round to button 1, which is the index reported below.
  Send(MetMenuEventType::Left);
  EXPECT_EQ(box->GetActiveList()->GetSelected(), 1);
  EXPECT_THAT(sounds.Take(), ElementsAre(EffectListener::kCycleLeft));
  Send(MetMenuEventType::Select);
  // Input stays off until the listener focuses a screen, and the answer comes once the box has left.
  EXPECT_FALSE(renderer->GetInputEnabled());
  EXPECT_TRUE(listener->done.empty());
  ASSERT_TRUE(FramesUntil([&] { return !renderer->IsVisible(box); }));
  EXPECT_THAT(listener->done, ElementsAre(Pair("save_remix", 1)));
  EXPECT_FALSE(renderer->GetInputEnabled());
}

TEST_F(Dialogue, AProgressBoxLingersFor480UnitsAfterItIsHidden) {
  OpenUp("saving", 0, {});
  box->HideScreen(MetMsgScreen::kName);
  // The clock is read straight after the hide, so the linger is measured from there and not from
  // the opening.
  const float hidden = renderer->GetClock();
  ASSERT_TRUE(FramesUntil([&] { return !renderer->IsVisible(box); }));
  EXPECT_GT(renderer->GetClock(), hidden + MetMsgScreen::kProgressLinger);
  // Nobody could choose anything, so the report carries -1 instead of a button index.
  EXPECT_THAT(listener->done, ElementsAre(Pair("saving", -1)));
}

TEST_F(Dialogue, ANewQuestionAfterAHiddenProgressBoxWaitsForItsAnswer) {
  OpenUp("saving", 0, {});
  box->HideScreen(MetMsgScreen::kName);
  // One frame is far less than the linger, so the progress box is still up when the question
  // replaces it.
  Frame();
  OpenUp("retry", 2, {"RETRY", "BACK"});
  // Twice the linger is long enough for the old box's hiding to take effect, if the question had
  // not cancelled it.
  FramesFor(2 * MetMsgScreen::kProgressLinger);
  EXPECT_TRUE(Up(box));
  EXPECT_EQ(box->GetKey(), "retry");
  EXPECT_EQ(renderer->GetFocusScreen(), box);
  EXPECT_TRUE(renderer->GetInputEnabled());
  Send(MetMenuEventType::Select);
  EXPECT_TRUE(box->IsLeaving());
  ASSERT_TRUE(FramesUntil([&] { return !renderer->IsVisible(box); }));
  // The replaced progress box is not reported at all; the list holds the question alone.
  EXPECT_THAT(listener->done, ElementsAre(Pair("retry", 0)));
}

TEST_F(Dialogue, TheMessageChoosesTheSizeOfTheBox) {
  // The lines of the message decide: two fit the small box, three to five the medium one, six need
  // the large one. The cases stand on both sides of each step.
  const struct {
    const char* message;
    const char* size;
  } cases[] = {{"one\ntwo", "dlg_small.view"},
               {"one\ntwo\nthree", "dlg_medium.view"},
               {"1\n2\n3\n4\n5", "dlg_medium.view"},
               {"1\n2\n3\n4\n5\n6", "dlg_large.view"}};
  for (const auto& c : cases) {
    // The first round opens the box; the later ones change it in place while it is up.
    MetMsgScreen::OpenOrUpdate("size", "SETTINGS", c.message, 1, {"OK"}, listener);
    ASSERT_TRUE(FramesUntil([&] { return box->IsShown(); }));
    EXPECT_EQ(box->GetSizeView(), Rnd::View::Find(c.size)) << c.message;
    const auto& group = Rnd::View::Find("dlg_group.view")->Draws();
    // The group must hold the new size view alone: one left over from the round before would be
    // drawn along with it.
    ASSERT_EQ(group.size(), 1u);
    EXPECT_EQ(group[0], Rnd::View::Find(c.size));
  }
}

TEST_F(Dialogue, ABoxOfAnotherSizeStandsUnderItsHeadingFromTheFirstPicture) {
  const Rnd::Text* heading = Rnd::Text::Find("dlg_warning.txt");
  // The height of the heading over the box in world space, taken from whichever size view is
  // current.
  const auto headingAbove = [&] { return heading->WorldXfm().pos.z - box->GetSizeView()->WorldXfm().pos.z; };
  OpenUp("first", 1, {"OK"}, "1\n2\n3");
  const float resting = headingAbove();
  Send(MetMenuEventType::Select);
  ASSERT_TRUE(FramesUntil([&] { return !renderer->IsVisible(box); }));
  // The medium box last stood where the exit left it; a small box comes in between.
  OpenUp("second", 1, {"OK"}, "one");
  // The small box is still up, so this swaps the view in place. No frame runs before the distance
  // is measured, so the medium box must be in position at once.
  MetMsgScreen::OpenOrUpdate("third", "WARNING", "1\n2\n3", 1, {"OK"}, listener);
  EXPECT_EQ(box->GetSizeView(), Rnd::View::Find("dlg_medium.view"));
  EXPECT_NEAR(headingAbove(), resting, 0.5f);
}

TEST_F(Dialogue, ANoticeClosesWithBackFromAnyPadAndNothingElse) {
  MetMsgScreen::OpenNotice("mem_autosave", "VORNATICA", "Saved as you go.", listener);
  ASSERT_TRUE(FramesUntil([&] { return box->IsShown(); }));
  const auto& group = Rnd::View::Find("dlg_group.view")->Draws();
  EXPECT_EQ(group[group.size() - 1], Rnd::View::Find("dlg_cancel_sm.view"));
  sounds.Take();
  // Pad 3 shows that the notice is not tied to the first pad. Select neither closes it nor makes a
  // sound.
  Send(MetMenuEventType::Select, 3);
  FramesFor(100);
  EXPECT_TRUE(Up(box));
  EXPECT_TRUE(sounds.Take().empty());
  Send(MetMenuEventType::Back, 3);
  EXPECT_THAT(sounds.Take(), ElementsAre(EffectListener::kLeave));
  ASSERT_TRUE(FramesUntil([&] { return !renderer->IsVisible(box); }));
  EXPECT_THAT(listener->done, ElementsAre(Pair("mem_autosave", 0)));
}

TEST_F(Dialogue, AnOwnedBoxHearsOnlyItsPad) {
  OpenUp("player2", 2);
  // The owner is set after the opening and holds for the box that is up.
  MetMsgScreen::SetOwnerPad(2);
  Send(MetMenuEventType::Right, 1);
  Send(MetMenuEventType::Select, 1);
  // Time enough to see that pad 1's Select did not start the exit. Pad 2 then moves from button 0
  // to button 1 and answers.
  FramesFor(50);
  EXPECT_TRUE(Up(box));
  Send(MetMenuEventType::Right, 2);
  Send(MetMenuEventType::Select, 2);
  ASSERT_TRUE(FramesUntil([&] { return !renderer->IsVisible(box); }));
  EXPECT_THAT(listener->done, ElementsAre(Pair("player2", 1)));
}

TEST_F(Dialogue, LabelsCarryOverWhenNoneAreGivenAndAreBlankWhenTooFew) {
  OpenUp("first", 2, {"RETRY", "BACK"});
  // An empty list keeps the labels RETRY and BACK of the box before; a list that is too short, as
  // below, blanks the buttons it does not reach.
  MetMsgScreen::OpenOrUpdate("second", "WARNING", "Again?", 2, {}, listener);
  EXPECT_EQ(Label("dlg2_02.but"), "BACK");
  EXPECT_EQ(box->GetKey(), "second");
  // In place: no new enter, so the listener hears of no second showing.
  EXPECT_EQ(listener->shown.size(), 1u);
  MetMsgScreen::OpenOrUpdate("third", "WARNING", "Once more?", 2, {"OK"}, listener);
  EXPECT_EQ(Label("dlg2_01.but"), "OK");
  EXPECT_EQ(Label("dlg2_02.but"), "");
  EXPECT_EQ(Rnd::Text::Find("dlg_message.txt")->PreWrapText(), "Once more?");
}

TEST_F(Dialogue, AQuestionHasAButtonForEachTextNumberLabelledFromTheTable) {
  MetMsgScreen::Ask("format", "WARNING", "Format?", {MetText::kNo, MetText::kYes}, listener);
  ASSERT_TRUE(FramesUntil([&] { return box->IsShown(); }));
  EXPECT_EQ(box->GetActiveList()->Count(), 2);
  EXPECT_EQ(Label("dlg2_01.but"), "NO");
  EXPECT_EQ(Label("dlg2_02.but"), "YES");
  // One text number instead of two makes the box change from the two-button list to the one-button
  // list without closing.
  MetMsgScreen::AskOrUpdate("formatted", "FORMAT", "Done.", {MetText::kContinue}, listener);
  EXPECT_EQ(box->GetActiveList()->Count(), 1);
  EXPECT_EQ(Label("dlg1_01.but"), "CONTINUE");
}

TEST_F(Dialogue, PassesItsMessagesOnToTheScreenBeneath) {
  OpenUp("share", 0, {});
  MetNetShareFailMsg failed;
  // The box has the focus and so receives the message first; the listener must find it in its own
  // log.
  renderer->GetFocusScreen()->Receive(failed);
  EXPECT_THAT(listener->messages, ElementsAre(MetNetShareFailMsg::kTypeId));
}

TEST_F(Dialogue, OnlyTheLastOpenerHearsTheAnswer) {
  Listener* first = listener;
  auto& entry = MetScreenRegistry::Screens()["TestSecond"];
  // The registry entry owns the second listener, so the raw pointer below stays good while the
  // entry keeps it.
  entry.screen = std::make_unique<Listener>(renderer.get(), kNoZone);
  auto* second = static_cast<Listener*>(entry.screen.get());
  OpenUp("one", 1, {"OK"});
  MetMsgScreen::Open("two", "ERROR", "Failed.", 1, {"OK"}, second);
  ASSERT_TRUE(FramesUntil([&] { return box->IsShown(); }));
  Send(MetMenuEventType::Select);
  ASSERT_TRUE(FramesUntil([&] { return !renderer->IsVisible(box); }));
  // The first listener hears nothing about "one" either: its question was replaced before it was
  // answered.
  EXPECT_TRUE(first->done.empty());
  EXPECT_THAT(second->done, ElementsAre(Pair("two", 0)));
}

}  // namespace
}  // namespace test
