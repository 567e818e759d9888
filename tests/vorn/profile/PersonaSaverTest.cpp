/*
 * Saves profiles through the saver screen and compares the result in three places: the file on the
 * card, the shared list the menus show, and the profiles of the game. A test lays out the card,
 * starts a save from the listener screen, answers the box that comes up and waits until the focus
 * is back there. Whether a profile counts as new or as an existing one hangs on the name it
 * remembers having on the card, which may differ from its current name. The failure tests first
 * run a clean save to count its card operations and then let chosen ones fail.
 */
#include <filesystem>
#include <string>

#include "host/card/Card.h"
#include "host/kernel/Faults.h"
#include "tests/support/Files.h"
#include "tests/vorn/profile/CardScreenTest.h"
#include "vorn/core/Console.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/profile/memcard/MemcardFrontEnd.h"
#include "vorn/profile/screens/MetPersonaSaverScreen.h"

namespace test {
namespace {

namespace fs = std::filesystem;

/// The profile saver on the sample disc's menus, with the card in slot 1 in use.
class PersonaSaver : public CardScreenTest {
 protected:
  void SetUp() override {
    Boot();
    // The tests start with saving to the card switched on; the one about memory profiles turns it
    // off itself.
    ASSERT_EQ(MetSharedState::Get()->autosave, 1);
    saver = Screen<MetPersonaSaverScreen>(MetPersonaSaverScreen::kName);
    ASSERT_NE(saver, nullptr);
  }
  void TearDown() override {
    MetSharedState::CardProfileList().clear();
    MetSharedState::PersonaList().clear();
  }

  // The profile file inside the card's folder on the host. Tests compare its bytes, which reveals
  // a rewrite that a list of names would not show.
  static fs::path ProfileFile() { return host::card::Folder(host::card::Slot{0, 0}) / "BAQZRT-40412gen" / "pers.dat"; }
  static std::unique_ptr<MetPersonaData> Named(const std::string& name) {
    auto persona = std::make_unique<MetPersonaData>();
    persona->SetUsername(name.c_str());
    // `nameCopy` is the name the profile has on the card. Set like this, the profile counts as
    // already stored; a test clears it to make the profile a new one.
    persona->nameCopy = name.c_str();
    return persona;
  }
  void Save(MetPersonaData& persona, int warn) {
    // Takes the card state as it is at this moment. The saver gets the profile's address, so the
    // profile has to live until the save has ended.
    const MemcardState card = GlobalSettings::Get()->cardStates.front();
    ASSERT_TRUE(MetPersonaSaverScreen::Begin({kListener}, &persona, card, warn, 0));
  }
  bool Returned() {
    // Focus alone is not enough: the saver must also have gone from view, or the next save could
    // start while this one is leaving.
    return FramesUntil([&] { return renderer->GetFocusScreen() == listener && !renderer->IsVisible(saver); });
  }

  MetPersonaSaverScreen* saver = nullptr;
};

TEST_F(PersonaSaver, ANewProfileIsAppendedAndTheMenusListTheCardAgain) {
  PutOnCard({"a", "b"});
  auto persona = Named("c");
  persona->nameCopy.Clear();
  Save(*persona, 1);
  ASSERT_TRUE(Returned());
  EXPECT_THAT(OnCard(), testing::ElementsAre("a", "b", "c"));
  ASSERT_EQ(MetSharedState::CardProfileList().size(), 3u);
  EXPECT_EQ(MetSharedState::CardProfileList()[2]->GetUsername(), "c");
  EXPECT_EQ(persona->nameCopy, "c") << "the profile now knows the name it has on the card";
}

// The last card operation of a save reads the card's state again, after the profiles are whole on the card.
TEST_F(PersonaSaver, ACardPulledOnceTheProfilesAreWrittenIsAskedForAndRetryEndsTheSave) {
  PutOnCard({"a"});
  auto persona = Named("c");
  persona->nameCopy.Clear();
  // A first, undisturbed save measures how many card operations a save takes; the difference of
  // the two counts is that number.
  const int first = host::OperationCount(host::FaultSite::Card);
  Save(*persona, 1);
  ASSERT_TRUE(Returned());
  const int operations = host::OperationCount(host::FaultSite::Card) - first;

  // The card is laid out as before, so the second save takes the same number of operations and the
  // last of them can be picked out.
  PutOnCard({"a"});
  persona = Named("d");
  persona->nameCopy.Clear();
  host::card::SetFault(host::card::Fault::Removed);
  // The fault hits the operation with this number, counted from here. With the total as the
  // number, it is the final check of the card.
  host::InjectFault(host::FaultSite::Card, operations);
  Save(*persona, 1);
  ASSERT_TRUE(BoxShows("mem_check")) << "the check after the writes asks about the card";
  // Ends the injected fault and puts the card back, so that the retry can succeed. The fault kind
  // is shared state and returns to Failed for the tests that follow.
  host::InjectFault(host::FaultSite::Card, 1, 0);
  host::card::SetFault(host::card::Fault::Failed);
  host::card::Insert({0, 0});
  // Read before the box is answered: the new profile is already on the card, and the same list
  // after RETRY shows that it was not added twice.
  EXPECT_THAT(OnCard(), testing::ElementsAre("a", "d"));
  Answer(0);
  ASSERT_TRUE(Returned()) << "RETRY finds the card and the save ends";
  EXPECT_THAT(OnCard(), testing::ElementsAre("a", "d"));
}

TEST_F(PersonaSaver, ANinthProfileIsRefusedAndTheFileStaysAsItWas) {
  PutOnCard({"1", "2", "3", "4", "5", "6", "7", "8"});
  const host::Bytes before = ReadFile(ProfileFile());
  auto persona = Named("nine");
  persona->nameCopy.Clear();
  Save(*persona, 1);
  ASSERT_TRUE(BoxShows("vorn_limit"));
  Answer(0);
  ASSERT_TRUE(Returned());
  EXPECT_EQ(ReadFile(ProfileFile()), before);
}

TEST_F(PersonaSaver, ASameNamedNewProfileAsksAndYesReplacesItInPlace) {
  PutOnCard({"a", "b", "c"});
  auto persona = Named("b");
  persona->nameCopy.Clear();
  // Names alone could not show a replacement, as the old and the new entry are both "b"; the
  // birthday tells them apart.
  persona->birthday = "replaced";
  Save(*persona, 1);
  ASSERT_TRUE(BoxShows("vorn_replace"));
  Answer(1);
  ASSERT_TRUE(Returned());
  EXPECT_THAT(OnCard(), testing::ElementsAre("a", "b", "c"));
  EXPECT_EQ(MetSharedState::CardProfileList()[1]->birthday, "replaced");
}

// A profile that replaces a card profile of its name, saved or copied there, becomes the game's first profile too.
TEST_F(PersonaSaver, AReplacedCardProfileBecomesTheGamesFirstProfileForASaveAndACopy) {
  // The last argument of Begin makes the difference between saving (0) and copying (1); both have
  // to end alike.
  for (const int copy : {0, 1}) {
    PutOnCard({"a", "b"});
    GameManager& game = MetGameManager();
    game.ClearPersonas();
    // A different profile stands first, so a single profile named "b" at the end shows that it was
    // replaced and not joined.
    game.AddPersona(*Named("player"));
    auto persona = Named("b");
    persona->birthday = copy ? "copied" : "saved";
    const MemcardState card = GlobalSettings::Get()->cardStates.front();
    // The profile remembers "b" as its card name, yet with the warn flag at 1 the saver still asks
    // before replacing.
    ASSERT_TRUE(MetPersonaSaverScreen::Begin({kListener}, persona.get(), card, 1, copy));
    ASSERT_TRUE(BoxShows("vorn_replace")) << copy;
    Answer(1);
    ASSERT_TRUE(Returned()) << copy;
    EXPECT_THAT(OnCard(), testing::ElementsAre("a", "b")) << copy;
    ASSERT_EQ(game.GetPersonas().size(), 1u);
    EXPECT_EQ(game.GetPersonas().front()->GetUsername(), "b") << copy;
    EXPECT_EQ(game.GetPersonas().front()->birthday, persona->birthday) << copy;
  }
}

TEST_F(PersonaSaver, ARenamedProfileOverwritesItsOldEntryButNotAnotherOne) {
  PutOnCard({"a", "b"});
  auto persona = Named("a");
  // Changes the name but not `nameCopy`, which stays "a". The save finds the old entry by it, so
  // "z" takes the place of "a" and nothing is appended.
  persona->SetUsername("z");
  Save(*persona, 0);
  ASSERT_TRUE(Returned());
  EXPECT_THAT(OnCard(), testing::ElementsAre("z", "b"));

  // Renamed onto the name of another card profile: a new name is asked for, whatever the warn flag.
  auto clash = Named("z");
  clash->SetUsername("b");
  Save(*clash, 0);
  ASSERT_TRUE(BoxShows("new_name_required"));
  Answer(0);
  ASSERT_TRUE(FramesUntil([&] { return renderer->GetFocusScreen() == MetScreen::FindScreen("MetKeyboardScreen"); }));
}

TEST_F(PersonaSaver, ADamagedProfileFileIsNeverRewrittenAndGivingUpANewProfileGoesToTheMainMenu) {
  PutOnCard({"a", "b"});
  host::Bytes damaged = ReadFile(ProfileFile());
  // Half the file is left, so the profiles in it can't be read back whole.
  damaged.resize(damaged.size() / 2);
  WriteFile(ProfileFile(), damaged);
  auto persona = Named("c");
  persona->nameCopy.Clear();
  Save(*persona, 1);
  ASSERT_TRUE(BoxShows("save_fail_no_space"));
  EXPECT_EQ(MetMsgScreen::Get()->GetMessage(), ZuStr("Save failed. ") + MakeString(MetGetText(764).c_str(), "1"));
  EXPECT_EQ(ReadFile(ProfileFile()), damaged);
  // The second answer gives up; the first one would try again.
  Answer(1);
  ASSERT_TRUE(FramesUntil([&] { return renderer->GetFocusScreen() == MetScreen::FindScreen("MetMainScreen"); }));
  EXPECT_TRUE(saver->BackToMain());
  // The main menu comes last, over the help line, the small gizmo and the logo.
  const std::vector<std::string> order = {"MetHelpScreen", "MetLeftGizmoSmallScreen", "MetTopLogoScreen",
                                          "MetMainScreen"};
  std::vector<std::string> shown;
  for (const MetScreen* screen : renderer->VisibleScreens()) {
    for (const std::string& name : order) {
      if (screen == MetScreen::FindScreen(name.c_str())) shown.push_back(name);
    }
  }
  EXPECT_EQ(shown, order);
  EXPECT_EQ(ReadFile(ProfileFile()), damaged);
}

TEST_F(PersonaSaver, WithoutACardInUseTheProfileIsKeptInMemoryByName) {
  PutOnCard({"a"});
  const host::Bytes before = ReadFile(ProfileFile());
  MetSharedState::Get()->autosave = 0;
  // A card state standing for no real card, passed since Begin needs one in any case.
  const MemcardState placeholder{0, "1", -1, -1, 0};
  auto persona = Named("kept");
  ASSERT_TRUE(MetPersonaSaverScreen::Begin({kListener}, persona.get(), placeholder, 0, 0));
  ASSERT_TRUE(Returned());
  // Changed after the first save. The second save under the same name must replace the entry in
  // memory, so the list keeps one profile and that one has the new birthday.
  persona->birthday = "later";
  ASSERT_TRUE(MetPersonaSaverScreen::Begin({kListener}, persona.get(), placeholder, 0, 0));
  ASSERT_TRUE(Returned());
  ASSERT_EQ(MetSharedState::PersonaList().size(), 1u);
  EXPECT_EQ(MetSharedState::PersonaList().front()->birthday, "later");
  EXPECT_EQ(ReadFile(ProfileFile()), before);
}

TEST_F(PersonaSaver, EachFailingCardOperationOfASaveGivesOneFailureBoxAndRetryThenSaves) {
  PutOnCard({"a", "b"});
  const host::Bytes before = ReadFile(ProfileFile());
  auto persona = Named("c");
  persona->nameCopy.Clear();
  const int first = host::OperationCount(host::FaultSite::Card);
  Save(*persona, 1);
  ASSERT_TRUE(Returned());
  const int operations = host::OperationCount(host::FaultSite::Card) - first;
  // Guards the loop below: if the count came out too small, it would pass while testing few
  // failures.
  ASSERT_GE(operations, 14) << "the check, the read, the writes of the four folder files and the check after";
  const host::Bytes after = ReadFile(ProfileFile());

  for (const auto fault : {host::card::Fault::Failed, host::card::Fault::Removed}) {
    host::card::SetFault(fault);
    // The last operation, the check after the writes, fails no save: see
    // ACardPulledOnceTheProfilesAreWrittenIsAskedForAndRetryEndsTheSave.
    for (int nth = 1; nth < operations; ++nth) {
      // The previous pass ended with a completed save, so the file is set back to two profiles.
      WriteFile(ProfileFile(), before);
      auto again = Named("c");
      again->nameCopy.Clear();
      host::InjectFault(host::FaultSite::Card, nth);
      Save(*again, 1);
      // Either box will do, as it depends on the failing operation which one comes up. It must
      // also have the focus and have finished entering, so that it can take an answer.
      const auto failureBox = [&] {
        MetMsgScreen* box = MetMsgScreen::Get();
        return box && box->IsShown() && (box->GetKey() == "mem_check" || box->GetKey() == "save_fail_no_space") &&
               renderer->GetFocusScreen() == box && !box->IsEntering();
      };
      ASSERT_TRUE(FramesUntil(failureBox)) << nth;
      const ZuStr key = MetMsgScreen::Get()->GetKey();
      // The player hears of it once: the box stays until it is answered.
      Frames(60);
      ASSERT_TRUE(failureBox()) << nth;
      EXPECT_EQ(MetMsgScreen::Get()->GetKey(), key) << nth;
      // Nothing half written: the file holds the old profiles, or all three when only the closing of the file
      // failed after it was written.
      const host::Bytes now = ReadFile(ProfileFile());
      EXPECT_TRUE(now == before || now == after) << nth;
      host::InjectFault(host::FaultSite::Card, 1, 0);
      // A failed operation leaves the card in its slot; a removed card has to be inserted before
      // RETRY can find it.
      if (fault == host::card::Fault::Removed) host::card::Insert({0, 0});
      // RETRY opens every file again: none was left open by the failure.
      Answer(0);
      ASSERT_TRUE(Returned()) << "after RETRY from " << key.c_str() << " at " << nth;
      // Byte for byte the file of the undisturbed save, so the failure left no trace in it.
      EXPECT_EQ(ReadFile(ProfileFile()), after) << nth;
    }
  }
  // The fault kind outlives the test, so it goes back to the one used elsewhere.
  host::card::SetFault(host::card::Fault::Failed);
}

}  // namespace
}  // namespace test
