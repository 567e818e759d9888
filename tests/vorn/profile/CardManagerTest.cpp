/*
 * Drives the memory-card manager from the options: the slot picker, the content picker and the
 * profile list. Tests send menu events, wait for a screen to take the focus or for a box with a
 * given key, and then compare the texts shown and the profiles on the card. Opening the manager
 * runs the card check, which records the card states; the slot picker builds its slots from these,
 * and the chosen card is passed on to the later screens. Some tests overwrite the recorded states
 * or call a screen's callbacks directly, to set up a case without the menus.
 */
#include <gmock/gmock.h>

#include <functional>
#include <string>

#include "host/card/Card.h"
#include "tests/support/Files.h"
#include "tests/support/vorn/StubNetManager.h"
#include "tests/vorn/profile/CardScreenTest.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/MetTitleScreens.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/profile/memcard/MemcardFrontEnd.h"
#include "vorn/profile/memcard/MemcardTask.h"
#include "vorn/profile/screens/MetMCVornDelScreen.h"
#include "vorn/profile/screens/MetMemCardLoadScreen.h"
#include "vorn/profile/screens/MetMemCardTypeScreen.h"
#include "vorn/render/core/View.h"
#include "vorn/render/objects/text/Text.h"

namespace test {
namespace {

using Type = MetMenuEventType;
constexpr const char* kOptions = "MetConfigOptionsButtonsScreen";

/// The memory-card manager of the options, on the sample disc's card in slot 1 and sometimes a second in slot 2.
class CardManager : public CardScreenTest {
 protected:
  void SetUp() override {
    // Boot comes first, since the screens are looked up by name in what it has loaded. A failed
    // ASSERT here keeps the test body from running on null pointers.
    Boot();
    slots = Screen<MetMemCardLoadScreen>(MetMemCardLoadScreen::kName);
    content = Screen<MetMemCardTypeScreen>(MetMemCardTypeScreen::kName);
    profiles = Screen<MetMCVornDelScreen>(MetMCVornDelScreen::kName);
    ASSERT_TRUE(slots && content && profiles);
  }
  // The list is static and would carry its profiles into the next test.
  void TearDown() override { MetSharedState::CardProfileList().clear(); }

  /// The options screen opens the manager, which runs the card check first and then shows itself.
  void OpenFromOptions() {
    // Has to be set before the manager opens: it names the screen that back leads to from the slot
    // picker.
    MetSharedState::Get()->nextScreen = kOptions;
    MetUi::ShowAndFocus(*listener, {MetMemCardLoadScreen::kName});
    ASSERT_TRUE(FocusedOn(slots, 6000));
  }
  /// From the slot picker, with the slot selected, to the profile list of its card.
  void OpenProfiles() {
    Send(Type::Select);
    ASSERT_TRUE(FocusedOn(content));
    // The content picker opens on remixes; one step down is the profile row.
    Send(Type::Down);
    Send(Type::Select);
    ASSERT_TRUE(FocusedOn(profiles));
  }
  static std::string Text(const char* name) {
    Rnd::Text* text = MetUi::FindText(name);
    // The marker keeps a missing text object apart from one that shows nothing.
    return text ? std::string(text->PreWrapText().View()) : "<none>";
  }
  static std::string Title() {
    return std::string(Screen<MetScreenTitleScreen>("MetScreenTitleScreen")->GetTitle().View());
  }
  static std::vector<MemcardState>& States() { return GlobalSettings::Get()->cardStates; }

  MetMemCardLoadScreen* slots = nullptr;
  MetMemCardTypeScreen* content = nullptr;
  MetMCVornDelScreen* profiles = nullptr;
};

TEST_F(CardManager, TheSlotsOfferedAreSlotOneAndItsPartner) {
  // The label of port 0 decides the partner: a plain 1 goes with port 256, while 1-A goes with
  // port 1, even with port 256 found in between. Where port 0 is absent, the first card found
  // stands alone, as 1-B does in the fourth case. The list that begins with port 3 offers nothing,
  // although port 0 follows.
  const struct {
    std::vector<MemcardState> found;
    std::vector<std::string> offered;
  } cases[] = {
      {{{0, "1", 8000, 2}, {1, "1-B", 8000, 2}, {256, "2", 8000, 2}}, {"1", "2"}},
      {{{0, "1-A", 8000, 2}, {256, "2", 8000, 2}, {1, "1-B", 8000, 2}}, {"1-A", "1-B"}},
      {{{256, "2", 8000, 2}}, {"2"}},
      {{{1, "1-B", 8000, 2}, {256, "2", 8000, 2}}, {"1-B"}},
      {{{3, "1-D", 8000, 2}, {0, "1", 8000, 2}}, {}},
      {{{0, "1", 0, -1}}, {}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    // Written straight into the settings, so that the picker works on this list without a card
    // check.
    States() = c.found;
    slots->RebuildSlots();
    std::vector<std::string> offered;
    for (const MemcardState& slot : slots->Slots()) offered.emplace_back(slot.slotLabel.View());
    EXPECT_EQ(offered, c.offered) << (c.found.empty() ? "none" : c.found.front().slotLabel.c_str());
  }
}

TEST_F(CardManager, TwoCardsGiveTwoSlotsThatWrapAndBackWalksToTheOptions) {
  host::card::Insert({1, 0}, host::card::Inserted::NewFormatted);
  OpenFromOptions();
  ASSERT_EQ(slots->Slots().size(), 2u);
  EXPECT_EQ(Title(), "MEMORY CARD: SELECT");
  EXPECT_EQ(Text("mcl_card_slot_number.txt"), "1");
  EXPECT_EQ(Text("mcl_instructions.txt"), "select MEMORY CARD slot number");
  EXPECT_THAT(Text("mcl_available.txt"), testing::EndsWith(" kb available"));
  Send(Type::Right);
  ASSERT_TRUE(FocusedOn(slots));
  EXPECT_EQ(Text("mcl_card_slot_number.txt"), "2");
  Send(Type::Right);
  ASSERT_TRUE(FocusedOn(slots));
  EXPECT_EQ(slots->GetSelected(), 0) << "right from slot 2 wraps to slot 1";

  // Refresh runs the check again and comes back on the first slot.
  Send(Type::Right);
  ASSERT_TRUE(FocusedOn(slots));
  // Slot 2 is selected at this point, so the 0 read at the end shows a return to the first slot.
  Send(Type::Circle);
  // The box proves that the check has begun; without this wait the picker, still in focus, could
  // pass the next line at once.
  ASSERT_TRUE(FramesUntil([] { return MetMsgScreen::Get()->IsShown(); }));
  ASSERT_TRUE(FocusedOn(slots, 6000));
  EXPECT_EQ(slots->GetSelected(), 0);

  // The second card's content: its title names slot 2. Back leads to the slot picker without a new check.
  Send(Type::Right);
  ASSERT_TRUE(FocusedOn(slots));
  Send(Type::Select);
  ASSERT_TRUE(FocusedOn(content));
  EXPECT_EQ(content->GetCard().portCode, 256);
  EXPECT_EQ(Title(), "MEMORY CARD SLOT 2");
  Send(Type::Back);
  ASSERT_TRUE(FocusedOn(slots));
  EXPECT_FALSE(MetMsgScreen::Get()->IsShown());
  Send(Type::Back);
  ASSERT_TRUE(FocusedOn(MetScreen::FindScreen(kOptions)));
}

TEST_F(CardManager, WithoutACardInSlotOneTheCheckSaysSoAndSavingGoesOff) {
  host::card::Remove({0, 0});
  host::card::Insert({1, 0}, host::card::Inserted::NewFormatted);
  // OpenFromOptions does not fit here, because the check stops at a box before the picker gets the
  // focus.
  MetSharedState::Get()->nextScreen = kOptions;
  MetUi::ShowAndFocus(*listener, {MetMemCardLoadScreen::kName});
  ASSERT_TRUE(BoxShows("mem_check12"));
  // An octal escape ends after three digits, so \256 is one byte and the 2 after it is a plain
  // character.
  EXPECT_THAT(std::string(MetMsgScreen::Get()->GetMessage().View()),
              testing::StartsWith("No memory card (8MB) (for DoriZovevud\2562) detected in MEMORY CARD slot 1.  You "
                                  "may delete files from the memory card (8MB) (for DoriZovevud\2562) in MEMORY CARD "
                                  "slot 2"));
  Answer(0);
  ASSERT_TRUE(FocusedOn(slots));
  EXPECT_EQ(MetSharedState::Get()->autosave, 0);
  ASSERT_EQ(slots->Slots().size(), 1u);
  EXPECT_EQ(Text("mcl_card_slot_number.txt"), "2");

  // With no card at all there is nothing to pick: accept and the arrows do nothing, and back still leaves.
  host::card::Remove({1, 0});
  Send(Type::Circle);
  ASSERT_TRUE(BoxShows("mem_check12"));
  EXPECT_THAT(std::string(MetMsgScreen::Get()->GetMessage().View()), testing::HasSubstr("slots 1 or 2"));
  Answer(0);
  ASSERT_TRUE(FocusedOn(slots));
  EXPECT_TRUE(slots->Slots().empty());
  EXPECT_EQ(Text("mcl_instructions.txt"), "no memory cards are available");
  EXPECT_FALSE(Rnd::View::Find("memcard_info.view")->Showing());
  // The legend says BACK alone until the picker has come in, and then the picker's own legend.
  const auto legend = [] { return std::string(Screen<MetHelpScreen>("MetHelpScreen")->GetLegend().View()); };
  EXPECT_TRUE(FramesUntil([&] { return legend() == "<FC> d <F2>LOAD    <FC> b <F2>BACK"; })) << legend();
  // Clears the sounds made so far; the silence afterwards shows that select and left were not
  // acted on.
  sounds.Take();
  Send(Type::Select);
  Send(Type::Left);
  Frame();
  EXPECT_TRUE(sounds.Take().empty());
  EXPECT_EQ(renderer->GetFocusScreen(), slots);
  Send(Type::Back);
  ASSERT_TRUE(FocusedOn(MetScreen::FindScreen(kOptions)));
}

TEST_F(CardManager, ACardsProfilesAreListedAndDeletingTheLastLeavesAnEmptyList) {
  PutOnCard({"ANNA", "BORIS"});
  OpenFromOptions();
  OpenProfiles();
  ASSERT_EQ(profiles->Profiles().size(), 2u);
  EXPECT_EQ(Title(), "MEMORY CARD SLOT 1");
  EXPECT_EQ(Text("mcfl_name.txt"), "ANNA");
  EXPECT_EQ(Text("v_00_mcfl_line_name.txt"), "ANNA");
  EXPECT_EQ(Text("v_01_mcfl_line_name.txt"), "BORIS");
  sounds.Take();
  Send(Type::Up);
  EXPECT_TRUE(sounds.Take().empty()) << "up on the first row";
  Send(Type::Down);
  EXPECT_EQ(profiles->GetList()->GetSelected(), 1);
  EXPECT_EQ(Text("mcfl_name.txt"), "BORIS");
  EXPECT_FALSE(sounds.Take().empty());
  Send(Type::Down);
  EXPECT_TRUE(sounds.Take().empty()) << "down on the last row";

  // NO reloads the card and starts again on the first profile; YES deletes, one after the other.
  Send(Type::Square);
  ASSERT_TRUE(BoxShows("okDelete"));
  Answer(0);
  ASSERT_TRUE(FocusedOn(profiles));
  // BORIS was selected before the box opened, so row 0 shows that the list was started afresh.
  EXPECT_EQ(profiles->GetList()->GetSelected(), 0);
  for (const char* left : {"BORIS", ""}) {
    Send(Type::Square);
    ASSERT_TRUE(BoxShows("okDelete"));
    Answer(1);
    ASSERT_TRUE(FocusedOn(profiles, 6000));
    // Deletion works on the first row both times: ANNA goes and BORIS is left, then BORIS goes.
    // The empty string marks the second round, whose result is checked after the loop.
    if (*left) {
      EXPECT_THAT(OnCard(0), testing::ElementsAre(left));
    }
  }
  EXPECT_TRUE(OnCard(0).empty());
  // The file stays, holding a count of 0 and nothing else.
  EXPECT_EQ(test::ReadTextFile(host::card::Folder({0, 0}) / "BAQZRT-40412gen" / "pers.dat"), std::string(4, '\0'));
  EXPECT_TRUE(profiles->Profiles().empty());
  EXPECT_FALSE(MetUi::FindText("mcfl_name.txt")->Showing()) << "no details without a profile";
  Send(Type::Square);
  Send(Type::Circle);
  Frame();
  EXPECT_EQ(renderer->GetFocusScreen(), profiles) << "copy and delete do nothing";

  // Shown again, the empty card says so and returns to the content picker.
  Send(Type::Back);
  ASSERT_TRUE(FocusedOn(content));
  // No step down this time: the content picker still stands on the profile row.
  Send(Type::Select);
  ASSERT_TRUE(BoxShows("no_vorn_on_card"));
  Answer(0);
  ASSERT_TRUE(FocusedOn(content));
}

TEST_F(CardManager, AProfileIsCopiedToThePartnerCard) {
  host::card::Insert({1, 0}, host::card::Inserted::NewFormatted);
  PutOnCard({"ANNA", "BORIS"});
  OpenFromOptions();
  OpenProfiles();
  Send(Type::Down);
  Send(Type::Circle);
  ASSERT_TRUE(BoxShows("okCopy"));
  EXPECT_THAT(std::string(MetMsgScreen::Get()->GetMessage().View()), testing::HasSubstr("MEMORY CARD slot 2?"));
  Answer(1);
  ASSERT_TRUE(FocusedOn(profiles, 6000));
  // Port code 256 is slot 2. The copy takes the selected row alone and leaves the source card as
  // it was.
  EXPECT_THAT(OnCard(256), testing::ElementsAre("BORIS"));
  EXPECT_THAT(OnCard(0), testing::ElementsAre("ANNA", "BORIS"));
}

TEST_F(CardManager, OnlineTheFirstPlayersProfileOnTheFirstCardFoundCannotBeDeleted) {
  // The stub is given out for one creation; the factory is reset right after, so that later tests
  // do not get it.
  NetManager::SetFactory([](const VornAppearance&, const ZuStr&) -> std::unique_ptr<NetManager> {
    return std::make_unique<StubNetManager>();
  });
  GameManager& game = *TheApp().GetGameManager();
  game.CreateNetManager("");
  NetManager::SetFactory(nullptr);
  ASSERT_NE(TheApp().GetNetManager(), nullptr);
  MetPersonaData player;
  player.SetUsername("ANNA");
  game.AddPersona(player);
  PutOnCard({"ANNA", "BORIS"});
  OpenFromOptions();
  OpenProfiles();
  // A copy, because the loop below replaces the list it comes from.
  const MemcardState found = States().front();
  ASSERT_EQ(found.portCode, profiles->GetCard().portCode);
  MemcardState other = found;
  other.portCode += 1;
  // Deleting is refused when two things hold: the selected profile has the first player's name,
  // and its card is the first one recorded. Row 1 breaks the first condition; a different card in
  // front, or an empty list, breaks the second.
  const struct {
    std::vector<MemcardState> states;
    int row;
    const char* box;
  } cases[] = {
      {{found}, 0, "netNotAllowDelete"},
      {{found}, 1, "okDelete"},
      {{other, found}, 0, "okDelete"},
      {{}, 0, "okDelete"},  // no check has recorded a card
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.box << " row " << c.row << " of " << c.states.size() << " states");
    States() = c.states;
    // Counts from row 0, where the list stands again after the reload that a NO causes.
    for (int i = 0; i < c.row; ++i) Send(Type::Down);
    Send(Type::Square);
    ASSERT_TRUE(BoxShows(c.box));
    // 0 is NO, so ANNA and BORIS are still there for the next case and for the check at the end.
    Answer(0);
    ASSERT_TRUE(FocusedOn(profiles, 6000));
  }
  EXPECT_THAT(OnCard(0), testing::ElementsAre("ANNA", "BORIS"));
  // The game manager belongs to the app and not to the test, so the player and the connection have
  // to be taken out again.
  game.ClearPersonas();
  game.LeaveNetwork();
}

TEST_F(CardManager, ACardGoneOrUnreadableSendsThePlayerBackToTheContentPicker) {
  OpenFromOptions();
  Send(Type::Select);
  ASSERT_TRUE(FocusedOn(content));
  // Taken out after the check has passed, so that the profile load is the first to notice.
  host::card::Remove({0, 0});
  Send(Type::Down);
  Send(Type::Select);
  ASSERT_TRUE(BoxShows("notifyloadfailed"));
  EXPECT_THAT(std::string(MetMsgScreen::Get()->GetMessage().View()), testing::StartsWith("Load failed."));
  Answer(0);
  ASSERT_TRUE(FocusedOn(content));
  EXPECT_FALSE(renderer->IsVisible(profiles));

  // A damaged profile file is reported as such, and left as it is.
  host::card::Insert({0, 0});
  const auto file = host::card::Folder({0, 0}) / "BAQZRT-40412gen" / "pers.dat";
  std::filesystem::create_directories(file.parent_path());
  // A count of 5 followed by seven bytes of text makes 11; the length is given because of the zero
  // bytes inside.
  test::WriteFile(file, std::string("\x05\x00\x00\x00garbage", 11));
  Send(Type::Select);
  ASSERT_TRUE(BoxShows("notifyloadfailed"));
  // The key is the same as for a missing card; the text tells the two apart.
  EXPECT_THAT(std::string(MetMsgScreen::Get()->GetMessage().View()), testing::StartsWith("Could not load"));
  EXPECT_EQ(test::ReadFile(file).size(), 11u);
}

TEST_F(CardManager, AFailureOrAnEmptyCardOpensABoxOfItsOwnOverTheLoadingNotice) {
  PutOnCard({});
  OpenFromOptions();
  // Set by hand, since the test skips the pickers that would pass the card on.
  profiles->SetCard(States().front());
  MetMsgScreen* box = MetMsgScreen::Get();
  const struct {
    std::function<void()> arrives;
    const char* key;
    const char* text;
  } cases[] = {
      {[&] { profiles->OnConnectState(profiles->GetCard(), kMcFailed); }, "notifyloadfailed", "Load failed."},
      {[&] { profiles->OnLoadPersonas(0, kMcFailed); }, "notifyloadfailed", "Could not load"},
      {[&] { profiles->OnConnectState(profiles->GetCard(), kMcOk); }, "no_vorn_on_card", "There are no Vorn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A showing of the screen whose loading notice is up when the card answers.
    profiles->Enter();
    MetMsgScreen::OpenProgress("vorn_load", "WARNING", "Loading", profiles);
    // The notice has to be fully in before the answer arrives. After that, IsEntering turns true
    // again through a new opening, which the check below relies on.
    ASSERT_TRUE(FramesUntil([&] { return box->IsShown() && !box->IsEntering(); }));
    c.arrives();
    ASSERT_TRUE(FramesUntil([&] { return box->GetKey() == c.key; }));
    EXPECT_TRUE(box->IsEntering()) << "the box is opened, not the notice written over";
    EXPECT_THAT(std::string(box->GetMessage().View()), testing::StartsWith(c.text));
    ASSERT_TRUE(BoxShows(c.key));
    Answer(0);
    ASSERT_TRUE(FocusedOn(content));
  }
}

TEST_F(CardManager, RemixesGoToTheRemixDeleteScreen) {
  OpenFromOptions();
  Send(Type::Select);
  ASSERT_TRUE(FocusedOn(content));
  // No step down here, because remixes are the first row.
  Send(Type::Select);
  // The card holds no remix: the remix screen says so and hands back to the content picker.
  ASSERT_TRUE(BoxShows("no_remix"));
  EXPECT_THAT(std::string(MetMsgScreen::Get()->GetMessage().View()), testing::StartsWith("There are no Remixes"));
  Answer(0);
  ASSERT_TRUE(FocusedOn(content));
}

}  // namespace
}  // namespace test
