/*
 * Drives the profile choice screens with menu events, as a player would, and checks what they
 * show, which cues they play and which profile reaches the game. A test first fills the card list
 * or the memory list, because a screen gathers its choices when it is entered; then it opens the
 * screen and presses its way through. Presses wait for the menus to settle, so the checks after
 * them read a finished state. Both lists are static shared state that outlives the fixture, so
 * whatever a test puts there has to be removed again.
 */
#include <algorithm>
#include <string>

#include "tests/vorn/menu/ScreenTest.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetKeyboardScreen.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/profile/avatar/VornAssetManager.h"
#include "vorn/profile/screens/MetLoadVornScreens.h"
#include "vorn/profile/screens/MetVornCreateScreen.h"
#include "vorn/render/core/Button.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Text.h"

namespace test {
namespace {

using Type = MetMenuEventType;

class LoadVorn : public ScreenTest {
 protected:
  void SetUp() override {
    // Booting comes before the calls to the game manager and the asset manager. The number of
    // pre-made avatars is then read once, and the tests work out list sizes and wrap-around from
    // it instead of fixing a number, so the disc's set may grow.
    Boot();
    TheApp().GetGameManager()->SetPlayMode(static_cast<int>(PlayMode::Solo));
    prefabs = static_cast<int>(TheVornAssetManager()->GetPrefabVornVector().size());
  }
  // This empties the card list alone; a test that fills the memory list clears that one itself.
  void TearDown() override { MetSharedState::CardProfileList().clear(); }

  /// Puts profiles named "p0", "p1" ... on the card in use.
  static void CardProfiles(int count) {
    auto& list = MetSharedState::CardProfileList();
    // Starting from an empty list makes `count` the total: CardProfiles(1) after CardProfiles(3)
    // leaves just "p0".
    list.clear();
    for (int n = 0; n < count; ++n) {
      list.push_back(std::make_unique<MetPersonaData>());
      list.back()->SetUsername(("p" + std::to_string(n)).c_str());
    }
  }
  template <class T>
  T* Open(const char* name) {
    // The help overlay is shown before the screen, so it lies underneath, the order the screens
    // also restore after a cancelled name entry.
    listener->ShowScreen(MetHelpScreen::kName);
    listener->ShowScreen(name);
    listener->FocusScreen(name);
    T* screen = Screen<T>(name);
    // Two waits in turn: first the screen has to be up and hold the focus, then input has to be
    // enabled and the entering over. The first press of a test thus meets a screen that is ready
    // for it.
    EXPECT_TRUE(FramesUntil([&] { return screen && Up(screen) && renderer->GetFocusScreen() == screen; }));
    EXPECT_TRUE(FramesUntil([&] { return renderer->GetInputEnabled() && !screen->IsEntering(); }));
    // Drops the cues of the entering, so that a later Take() returns those of the test's own
    // presses.
    sounds.Take();
    return screen;
  }
  /// An event, and then frames until input is back or the focus has moved.
  void Press(Type type) {
    // The focused screen is noted before the event goes out, since the wait below compares against
    // the screen that received it.
    MetScreen* focus = renderer->GetFocusScreen();
    Send(type);
    // One frame has to pass before waiting: input may still be enabled right after the event is
    // sent, and the condition would then hold at once, before the screen has reacted.
    Frame();
    FramesUntil(
        [&] { return (renderer->GetInputEnabled() && !focus->IsLeaving()) || renderer->GetFocusScreen() != focus; });
  }
  bool FocusedOn(const char* name) {
    return FramesUntil([&] { return Focused(name); });
  }
  static std::string Label(const char* button) {
    const Rnd::Button* object = Rnd::Button::Find(button);
    return object && object->GetText() ? std::string(object->GetText()->PreWrapText().View()) : "<none>";
  }
  static std::string Title() {
    return std::string(Screen<MetScreenTitleScreen>("MetScreenTitleScreen")->GetTitle().View());
  }
  static const auto& Players() { return TheApp().GetGameManager()->GetPersonas(); }

  int prefabs = 0;
};

TEST_F(LoadVorn, TheCardProfilesStepRoundBothEndsAndTheChosenOneGoesToTheGameAsACopy) {
  CardProfiles(3);
  auto* screen = Open<MetLoadVornScreen>(MetLoadVornScreen::kName);
  EXPECT_EQ(Title(), "LOAD YOUR VORN");
  EXPECT_EQ(Label("cid_01.but"), "p0");
  EXPECT_EQ(Label("cid_02.but"), "EDIT p0");
  EXPECT_EQ(Label("cid_03.but"), "CREATE NEW VORN");
  EXPECT_TRUE(screen->LeftArrow()->GetMesh()->Showing());

  // With three profiles, left from index 0 wraps to 2. The two presses to the right below then go
  // 2 to 0 to 1, crossing the other end.
  Press(Type::Left);
  EXPECT_EQ(screen->GetIndex(), 2) << "left from the first is the last";
  EXPECT_EQ(Label("cid_01.but"), "p2");
  EXPECT_THAT(sounds.Take(), testing::Contains(EffectListener::kCycleLeft));
  Press(Type::Right);
  Press(Type::Right);
  EXPECT_EQ(screen->GetIndex(), 1) << "right from the last is the first, then on";

  // Up and down move the selection; left and right then leave the profile alone, without a cue.
  Press(Type::Down);
  EXPECT_EQ(screen->Buttons().GetSelected(), MetLoadVornBaseScreen::kEdit);
  // The help line is polled with a bound of its own, because its text need not have changed by the
  // time the press has settled.
  EXPECT_TRUE(
      FramesUntil([] { return Screen<MetHelpScreen>(MetHelpScreen::kName)->GetInfo() == "edit your Vorn"; }, 600));
  sounds.Take();
  Press(Type::Right);
  EXPECT_EQ(screen->GetIndex(), 1);
  EXPECT_THAT(sounds.Take(), testing::Not(testing::Contains(EffectListener::kCycleRight)));
  // Back up to the first button before confirming, as Select acts on the selected button and here
  // would open the edit choice. The index is still 1, so "p1" is what the game receives.
  Press(Type::Up);

  Press(Type::Select);
  ASSERT_TRUE(FocusedOn("MetModeScreen"));
  ASSERT_EQ(Players().size(), 1u);
  EXPECT_EQ(Players().front()->GetUsername(), "p1");
  // Compares addresses, not names: the game's profile must be a separate object, so that changes
  // during play leave the card's entry alone.
  EXPECT_NE(Players().front().get(), MetSharedState::CardProfileList()[1].get());

  // The index is kept for the next visit, and starts again at 0 once the list has shrunk below it.
  CardProfiles(1);
  screen = Open<MetLoadVornScreen>(MetLoadVornScreen::kName);
  EXPECT_EQ(screen->GetIndex(), 0);
  EXPECT_FALSE(screen->LeftArrow()->GetMesh()->Showing()) << "one profile has no arrows";
  EXPECT_FALSE(screen->RightArrow()->GetText()->Showing());
  Press(Type::Left);
  EXPECT_EQ(screen->GetIndex(), 0);
  EXPECT_THAT(sounds.Take(), testing::Not(testing::Contains(EffectListener::kCycleLeft)));
}

TEST_F(LoadVorn, BackFromEachChoiceReturnsToTheMainMenuWithItsSidePanels) {
  CardProfiles(2);
  // The three screens have different classes, so they are opened through their base, which is all
  // this test needs.
  for (const char* name : {MetLoadVornScreen::kName, MetLoadNewVornScreen::kName, MetLoadPreFabScreen::kName}) {
    SCOPED_TRACE(name);
    Open<MetScreen>(name);
    Press(Type::Back);
    ASSERT_TRUE(FocusedOn("MetMainScreen"));
    EXPECT_TRUE(Up(MetScreen::FindScreen("MetLeftGizmoSmallScreen")));
    EXPECT_TRUE(Up(MetScreen::FindScreen("MetTopLogoScreen")));
    // The main menu comes last, over the small gizmo and the logo.
    const std::vector<std::string> order = {"MetLeftGizmoSmallScreen", "MetTopLogoScreen", "MetMainScreen"};
    std::vector<std::string> shown;
    // Collects just the three names of interest in drawing order, so other visible screens do not
    // disturb the comparison. A missing, repeated or misplaced one makes the lists differ.
    for (const MetScreen* screen : renderer->VisibleScreens()) {
      for (const std::string& other : order) {
        if (screen == MetScreen::FindScreen(other.c_str())) shown.push_back(other);
      }
    }
    EXPECT_EQ(shown, order);
  }
}

TEST_F(LoadVorn, AFullCardOrOneWithoutSpaceRefusesANewProfileWithTheLimitDialogue) {
  struct Case {
    int profiles;
    int freeSpace;
    const char* message;
  };
  // Each case trips one limit alone: eight profiles with plenty of space, then two profiles with
  // 23 kb, one short of the 24 the message asks for. The literals are split after \xae because a
  // hex escape takes in every hex digit that follows, and the "2" would become part of it.
  const Case cases[] = {
      {8, 8000,
       "Vornatica\x99 allows a maximum of 8 Vorn campaigns on a memory card (8MB) (for DoriZovevud\xae"
       "2).  You have reached your limit."},
      {2, 23,
       "Insufficient space on memory card (8MB) (for DoriZovevud\xae"
       "2) detected in MEMORY CARD slot 1.  Warning: Vornatica requires a memory card (8MB) (for "
       "DoriZovevud\xae"
       "2) with at least 24 kb free to create a Vorn campaign."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profiles);
    CardProfiles(c.profiles);
    // The free space is set before the screen opens, and on the first card state, the one the
    // tests treat as the card in use.
    GlobalSettings::Get()->cardStates.front().freeSpace = c.freeSpace;
    auto* screen = Open<MetLoadVornScreen>(MetLoadVornScreen::kName);
    // Two steps down lead from the first button past the edit button to the create button.
    Press(Type::Down);
    Press(Type::Down);
    ASSERT_EQ(screen->Buttons().GetSelected(), MetLoadVornBaseScreen::kCreate);
    Press(Type::Select);
    ASSERT_TRUE(FocusedOn(MetMsgScreen::kName));
    EXPECT_EQ(MetMsgScreen::Get()->GetKey(), "vorn_limit");
    const Rnd::Text* message = Rnd::Text::Find("dlg_message.txt");
    ASSERT_NE(message, nullptr);
    // Compares the opening of the message, so text that may follow it is not pinned down.
    EXPECT_THAT(std::string(message->PreWrapText().View()), testing::StartsWith(c.message));
    Press(Type::Select);
    ASSERT_TRUE(FocusedOn(MetLoadVornScreen::kName)) << "the dialogue returns to the profiles";
    EXPECT_EQ(Title(), "LOAD YOUR VORN");
    EXPECT_EQ(static_cast<int>(MetSharedState::CardProfileList().size()), c.profiles);
  }
}

TEST_F(LoadVorn, ANewCardProfileTakesThePremadeNameOrTheTypedOneAndIsSavedToTheCard) {
  // The screen's current entry comes from the pre-made avatars, so the test has nothing to work on
  // without one.
  ASSERT_GT(prefabs, 0);
  // An empty `typed` stands for confirming the keyboard untouched, which keeps the pre-made name;
  // "zed" replaces it.
  const struct {
    const char* typed;
    bool own;
  } cases[] = {{"", true}, {"zed", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    auto* screen = Open<MetLoadNewVornScreen>(MetLoadNewVornScreen::kName);
    EXPECT_EQ(Title(), "CREATE A VORN");
    EXPECT_EQ(Label("cid_01.but"), "ENTER NAME");
    // Read before the keyboard opens, because confirming a name renames the pre-made entry itself.
    const ZuStr before = screen->Current()->GetUsername();
    Press(Type::Select);
    ASSERT_TRUE(FocusedOn(MetKeyboardScreen::kName));
    // Sends one key event for each character; for the empty string the loop does not run and the
    // next Select accepts the name as it stands.
    for (const char* key = c.typed; *key; ++key) Send(Type::Key, 1, *key);
    Press(Type::Select);
    // On failure the key of the message box is printed, which tells which dialogue stood in the
    // way.
    ASSERT_TRUE(FocusedOn("MetModeScreen")) << MetMsgScreen::Get()->GetKey().c_str();
    ASSERT_EQ(Players().size(), 1u);
    const ZuStr expected = c.own ? before : ZuStr(c.typed);
    EXPECT_EQ(Players().front()->GetUsername(), expected);
    EXPECT_EQ(screen->Current()->GetUsername(), expected) << "the pre-made entry itself is renamed";
    EXPECT_TRUE(screen->KeyboardDone());
    // Saved to the card: the second name replaces the first, whose entry it was read from.
    ASSERT_EQ(MetSharedState::CardProfileList().size(), 1u);
    EXPECT_EQ(MetSharedState::CardProfileList().front()->GetUsername(), expected);
  }
}

TEST_F(LoadVorn, ACancelledNameEntryBringsTheChoiceBackOverTheHelpOverlay) {
  ASSERT_GT(prefabs, 0);
  auto* screen = Open<MetLoadNewVornScreen>(MetLoadNewVornScreen::kName);
  Press(Type::Select);
  ASSERT_TRUE(FocusedOn(MetKeyboardScreen::kName));
  Press(Type::Back);
  ASSERT_TRUE(FocusedOn(MetLoadNewVornScreen::kName));
  EXPECT_FALSE(screen->KeyboardDone());
  EXPECT_TRUE(MetSharedState::CardProfileList().empty()) << "nothing is saved";
  // The overlay is shown first, so that the choice is drawn over it.
  const std::vector<MetScreen*>& shown = renderer->VisibleScreens();
  const auto help = std::ranges::find(shown, Screen<MetScreen>(MetHelpScreen::kName));
  const auto choice = std::ranges::find(shown, static_cast<MetScreen*>(screen));
  ASSERT_NE(help, shown.end());
  ASSERT_NE(choice, shown.end());
  // Both iterators point into the same list of visible screens, so the smaller one is the screen
  // drawn earlier.
  EXPECT_LT(help, choice);
}

TEST_F(LoadVorn, WithoutACardTheMemoryProfilesComeFirstAndTheLimitIsEight) {
  auto& memory = MetSharedState::PersonaList();
  memory.clear();
  memory.push_back(std::make_unique<MetPersonaData>());
  memory.back()->SetUsername("kept");
  auto* screen = Open<MetLoadPreFabScreen>(MetLoadPreFabScreen::kName);
  EXPECT_EQ(Title(), "SELECT A VORN");
  // The choices are the memory profiles followed by the pre-made ones, so index 0 is "kept".
  EXPECT_EQ(screen->ListSize(), 1 + prefabs);
  EXPECT_EQ(Label("cid_01.but"), "kept");
  EXPECT_EQ(Label("cid_02.but"), "EDIT kept");
  Press(Type::Select);
  ASSERT_TRUE(FocusedOn("MetModeScreen"));
  EXPECT_EQ(Players().front()->GetUsername(), "kept");

  // Starts at 1 because "kept" is already in the list; the loop fills it exactly to the limit, and
  // the size check below shows that this is 8.
  for (int n = 1; n < MetLoadPreFabScreen::kMemoryProfileLimit; ++n)
    memory.push_back(std::make_unique<MetPersonaData>());
  screen = Open<MetLoadPreFabScreen>(MetLoadPreFabScreen::kName);
  EXPECT_EQ(screen->ListSize(), 8 + prefabs) << "the list is gathered anew on every entry";
  // Up from the first button wraps to the create button at the end.
  Press(Type::Up);
  ASSERT_EQ(screen->Buttons().GetSelected(), MetLoadVornBaseScreen::kCreate);
  Press(Type::Select);
  ASSERT_TRUE(FocusedOn(MetMsgScreen::kName));
  EXPECT_EQ(MetMsgScreen::Get()->GetKey(), "vorn_limit");
  Press(Type::Select);
  ASSERT_TRUE(FocusedOn(MetLoadPreFabScreen::kName));
  // TearDown leaves this list alone, so the test empties it.
  memory.clear();
}

TEST_F(LoadVorn, TheCreateChoiceCyclesThePremadeAvatarsOnlyOnItsFirstButton) {
  ASSERT_GT(prefabs, 0);
  CardProfiles(1);
  // One profile and ample space keep the limit dialogue out of the way, whatever an earlier step
  // left in the card state.
  GlobalSettings::Get()->cardStates.front().freeSpace = 8000;
  auto* load = Open<MetLoadVornScreen>(MetLoadVornScreen::kName);
  load->Buttons().Select(MetLoadVornBaseScreen::kCreate);
  // The road to the create choice is open.
  Send(Type::Select);
  auto* create = Screen<MetVornCreateScreen>(MetVornCreateScreen::kName);
  ASSERT_TRUE(FocusedOn(MetVornCreateScreen::kName));
  EXPECT_EQ(Title(), "CREATE NEW VORN");
  EXPECT_EQ(create->GetPrefabIndex(), 0);
  // Left from 0 wraps to the last pre-made avatar, prefabs - 1, and right wraps back to 0.
  Press(Type::Left);
  EXPECT_EQ(create->GetPrefabIndex(), prefabs - 1);
  Press(Type::Right);
  EXPECT_EQ(create->GetPrefabIndex(), 0);
  Press(Type::Down);
  // Removes the cue of the step down, so an empty result after the next press proves that press
  // was silent.
  sounds.Take();
  Press(Type::Right);
  EXPECT_EQ(create->GetPrefabIndex(), 0);
  EXPECT_TRUE(sounds.Take().empty()) << "no cue on the second button";
  Press(Type::Back);
  ASSERT_TRUE(FocusedOn(MetLoadVornScreen::kName));
}

}  // namespace
}  // namespace test

namespace test {
namespace {

TEST_F(LoadVorn, NetworkPlayGoesOnToTheNetworkConfigurations) {
  TheApp().GetGameManager()->SetPlayMode(static_cast<int>(PlayMode::Net));
  // The game's profiles are cleared first, so the count of one at the end is the profile chosen
  // here.
  TheApp().GetGameManager()->ClearPersonas();
  CardProfiles(2);
  Open<MetLoadVornScreen>(MetLoadVornScreen::kName);
  Press(Type::Select);
  ASSERT_TRUE(FocusedOn("MetNetConfigScreen"));
  EXPECT_EQ(Players().size(), 1u);
}

}  // namespace
}  // namespace test
