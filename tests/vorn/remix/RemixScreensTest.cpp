/*
 * Drives the screens that name, save, load, copy and delete remixes through booted menus, and
 * checks both what they show and what ends up in the host's card folders. A shared fixture puts in
 * the cards, saves remixes as a starting state and receives the save results itself; the fixtures
 * derived from it open one screen each. Tests send pad events and then run frames until a box, a
 * focused screen or a callback turns up, since screens and card work advance with the frames. A
 * fixed run of frames instead lets things settle or shows that nothing happened. Events go to
 * whatever has the focus, so the waits between them must stay.
 */
#include <gmock/gmock.h>

#include <filesystem>
#include <optional>
#include <string>

#include "host/card/Card.h"
#include "tests/support/Playthrough.h"
#include "tests/support/vorn/RemixJam.h"
#include "tests/vorn/menu/ScreenTest.h"
#include "vorn/core/Console.h"
#include "vorn/core/ExprId.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/stream/MemStream.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/RemixIndex.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetKeyboardScreen.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/texts/MetTextTable.h"
#include "vorn/menu/online/rooms/MetNetRoomNames.h"
#include "vorn/menu/screens/results/MetRemixSaver.h"
#include "vorn/net/lobby/TextFilter.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/remix/MetRemixDataScreen.h"
#include "vorn/remix/MetRemixDelScreen.h"
#include "vorn/remix/MetRemixLoadScreen.h"
#include "vorn/remix/MetRemixManager.h"
#include "vorn/remix/MetSaveRemixScreen.h"
#include "vorn/render/core/Button.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Font.h"
#include "vorn/render/objects/text/Text.h"
#include "vorn/script/ScriptEval.h"

namespace test {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::IsEmpty;

// Port codes as the save flow takes them. The host's card helpers count slots from 0 instead, so
// kSlot2 (256) goes with Folder(1, n) and IndexOf(1, n).
constexpr int kSlot1 = 0;
constexpr int kSlot2 = 256;

/// What a starting screen hears of a naming.
struct Saver : MetRemixSaver {
  // Results are collected rather than overwritten, so a second report would show up too. The tests
  // expect 1 after a save and 0 after a discard.
  void OnNamingDone(int result) override { done.push_back(result); }
  void OnSaveConfirmed() override { ++started; }
  void ShowSaver(bool show) override { backdrop.push_back(show); }
  std::vector<int> done;
  int started = 0;
  std::vector<bool> backdrop;
};

VornAppearance Maker(const char* name) {
  VornAppearance maker;
  maker.SetUsername(name);
  return maker;
}

// A text object that does not exist yields "<missing>", so a comparison fails with a readable
// value instead of dereferencing null.
std::string TextOf(const char* name) {
  const Rnd::Text* text = Rnd::Text::Find(name);
  return text ? std::string(text->PreWrapText().View()) : "<missing>";
}

/// The remix screens on the sample disc's menus, with formatted cards in both slots.
class RemixScreens : public ScreenTest, public MemcardUser {
 protected:
  explicit RemixScreens(bool drawn = false) : ScreenTest(drawn) {}

  void SetUp() override {
    // Both cards are in before the boot, and the manager and level names are fetched after it. A
    // derived SetUp must therefore call this one before it looks up its screen.
    host::card::Insert({0, 0}, host::card::Inserted::NewFormatted);
    host::card::Insert({1, 0}, host::card::Inserted::NewFormatted);
    Boot();
    manager = MetRemixManager::Instance();
    ASSERT_NE(manager, nullptr);
    level = MetSessionTable::Names().front();
  }

  /// Saves a jam on a card as the save flow does.
  int SaveOnCard(int port, const std::string& name, const std::vector<VornAppearance>& makers = {}) {
    // The phrases contain the name, so remixes with different names also differ in their data.
    PutJam(std::string(level.View()), "phrases of " + name);
    MemcardFrontEnd::Get().SetUser(this);
    MemcardFrontEnd::Get().SaveRemix(port, ZuStr(name), makers, level, 7);
    // -1 marks a result still to come. It is set after the call, so the wait counts on OnSaveRemix
    // arriving while frames run. On a timeout -1 is returned, which fails the callers' check for
    // 0.
    saved = -1;
    EXPECT_TRUE(FramesUntil([&] { return saved != -1; }));
    return saved;
  }
  void OnSaveRemix(int, int result) override { saved = result; }

  static fs::path Folder(int slot, int number) {
    char name[32];
    // The number is padded to two digits: Folder(0, 1) ends in "BAQZRT-40412r01" on the first
    // card.
    std::snprintf(name, sizeof name, "BAQZRT-40412r%02d", number);
    return host::card::Folder({slot, 0}) / name;
  }
  // Reads the file anew on each call, so the checks see what is on the card and not what the
  // manager holds in its lists.
  static RemixIndex IndexOf(int slot, int number) {
    const host::Bytes bytes = ReadFile(Folder(slot, number) / "index");
    IOBMemStream stream(bytes);
    RemixIndex index;
    index.Load(stream);
    return index;
  }
  // Keeps the order of the index, which the ElementsAre checks depend on.
  static std::vector<std::string> Names(int slot, int number) {
    std::vector<std::string> names;
    for (const RemixIndexElement& element : IndexOf(slot, number).elements)
      names.emplace_back(element.RemixName().View());
    return names;
  }

  /// The box of that key is up and takes input; with `message`, once it says that, since a list load's progress
  /// notice and the notice of a damaged card share their key.
  bool BoxShows(const char* key, const std::optional<ZuStr>& message = std::nullopt) {
    // Focus and enabled input are part of the condition because callers go on to send the box an
    // answer. The box is looked up again in each frame, as there may be none yet when the wait
    // starts.
    return FramesUntil([&] {
      MetMsgScreen* box = MetMsgScreen::Get();
      return box && box->IsShown() && box->GetKey() == key && (!message || box->GetMessage() == *message) &&
             renderer->GetFocusScreen() == box && renderer->GetInputEnabled();
    });
  }
  // Counts on the box opening with choice 0 highlighted. Answer(1, 2) sends Right and then Select
  // from pad 2; Answer(0) is a plain Select. In the boxes that ask a question, 0 is the refusal
  // and 1 the consent.
  void Answer(int index, int pad = 1) {
    if (index == 1) Send(MetMenuEventType::Right, pad);
    Send(MetMenuEventType::Select, pad);
  }
  bool FocusedUp(MetScreen* screen) {
    return FramesUntil(
        [&] { return renderer->GetFocusScreen() == screen && Up(screen) && renderer->GetInputEnabled(); });
  }
  // Waits for the box to be gone and the card work to be finished, so that files can be read and
  // the next operation started.
  bool CardsIdle() {
    return FramesUntil([&] { return !MetMsgScreen::Get()->IsShown() && MemcardFrontEnd::Get().IsIdle(); });
  }

  MetRemixManager* manager = nullptr;
  ZuStr level;
  int saved = -1;
};

// The naming screen

class Naming : public RemixScreens {
 protected:
  void SetUp() override {
    RemixScreens::SetUp();
    screen = Screen<MetSaveRemixScreen>(MetSaveRemixScreen::kName);
    ASSERT_NE(screen, nullptr);
    // Same name as the first maker passed to Begin; the naming screen shows it as "Blip:".
    persona.appearance.SetUsername("Blip");
  }
  // Opens the naming for the pad `owner`. With `loaded` the parameters say that a saved remix is
  // being replayed, and the screen then proposes the manager's current remix name instead of a new
  // one. The assertion at the end returns from this helper, not from the test that called it.
  void Begin(const ZuStr& songLevel, int owner = 1, bool loaded = false) {
    GameParams params;
    params.level = songLevel;
    params.kind = static_cast<int>(GameKind::Jam);
    params.loadinggame = loaded ? 1 : 0;
    PutJam(std::string(songLevel.View()));
    // The screen reports to the saver long after this call returns, which is why persona and saver
    // are members of the fixture and not locals here.
    MetSaveRemixScreen::Begin(&persona, owner, &saver, {kSlot1, "1", 8000, 0, 1}, {Maker("Blip"), Maker("Zed")}, params,
                              true);
    ASSERT_TRUE(FocusedUp(screen));
  }

  MetSaveRemixScreen* screen = nullptr;
  MetPersonaData persona;
  Saver saver;
};

TEST_F(Naming, ProposesTheSongAndSavesTheTitleForTheOwnerAlone) {
  Begin(level);
  // The proposal is the level's display name with a number behind it.
  const ZuStr proposed = ScriptEvalString(ExprId::LevelName, level) + " 01";
  EXPECT_EQ(screen->GetTitle(), proposed);
  EXPECT_EQ(TextOf("ers_player_pan.txt"), "PLAYER 1");
  EXPECT_EQ(TextOf("ers_vornname_player.txt"), "Blip:");
  EXPECT_EQ(TextOf("ers_instructions.txt"), std::string(MetGetText(766).View()) + " 1.");

  // Another controller's SAVE and DISCARD do nothing; its keyboard does type.
  Send(MetMenuEventType::Select, 2);
  Send(MetMenuEventType::Square, 2);
  FramesFor(100);
  EXPECT_EQ(renderer->GetFocusScreen(), screen);
  EXPECT_EQ(saver.started, 0);
  // Key 8 is backspace. Four of them take away " 01" and the last letter of the name, so "Song 01"
  // would become "Son" and then, with the key below, "Son!".
  for (int i = 0; i < 4; ++i) Send(MetMenuEventType::Key, 2, 8);
  Send(MetMenuEventType::Key, 2, '!');
  const ZuStr typed = ZuStr(proposed.View().substr(0, proposed.Length() - 4)) + "!";
  EXPECT_EQ(screen->GetTitle(), typed);

  Send(MetMenuEventType::Select, 1);
  ASSERT_TRUE(BoxShows("save_remix"));
  EXPECT_EQ(saver.started, 1);
  ASSERT_TRUE(FramesUntil([&] { return !saver.done.empty(); }));
  EXPECT_THAT(saver.done, ElementsAre(1));
  // The first remix on an empty card goes into folder 01, with its data in a file named "1" beside
  // the index.
  const RemixIndex index = IndexOf(0, 1);
  ASSERT_EQ(index.elements.size(), 1u);
  EXPECT_EQ(index.elements[0].RemixName(), typed);
  EXPECT_EQ(index.elements[0].LevelName(), level);
  EXPECT_EQ(index.elements[0].creators.size(), 2u);
  const host::Bytes data = ReadFile(Folder(0, 1) / "1");
  // The size is asserted first because the next line reads a zero-terminated title from byte 37 of
  // the data and must not run past a short file.
  ASSERT_GT(data.size(), 70u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data.data()) + 37), std::string(typed.View()));
}

TEST_F(Naming, AnEmptyTitleIsNeverSavedAndUsbEnterSavesLikeSave) {
  Begin(level);
  // More backspaces than the title has characters; the surplus ones find an empty title and do
  // nothing.
  for (int i = 0; i < 40; ++i) Send(MetMenuEventType::Key, 1, 8);
  ASSERT_TRUE(screen->GetTitle().Empty());
  Send(MetMenuEventType::Select, 1);
  // Key 10 is Enter on a keyboard, a second way to save that has to refuse an empty title as well.
  Send(MetMenuEventType::Key, 1, 10);
  FramesFor(200);
  EXPECT_EQ(saver.started, 0) << "neither SAVE nor Enter takes an empty title";
  EXPECT_EQ(sounds.Take().back(), EffectListener::kError);
  // Pad 1 owns this naming, yet the letters come from pad 3 and Enter from pad 4: the keyboard is
  // not tied to the owner, unlike the SAVE button.
  for (const char c : std::string("Dub")) Send(MetMenuEventType::Key, 3, c);
  Send(MetMenuEventType::Key, 4, 10);
  ASSERT_TRUE(FramesUntil([&] { return !saver.done.empty(); }));
  EXPECT_THAT(Names(0, 1), ElementsAre("Dub"));
}

TEST_F(Naming, DiscardAsksTheOwnerAndNoBringsTheNamingBack) {
  // Must be set before Begin, because the title is taken from the current remix when the screen
  // opens.
  manager->SetCurrentRemix({.levelName = level, .remixName = "Loaded One"});
  Begin(level, 2, true);
  EXPECT_EQ(screen->GetTitle(), "Loaded One") << "a replayed remix keeps its name";
  Send(MetMenuEventType::Square, 2);
  ASSERT_TRUE(BoxShows("discard_remix"));
  EXPECT_EQ(MetMsgScreen::Get()->GetMessage(), MetGetText(742));
  EXPECT_THAT(saver.backdrop, ElementsAre(false));
  // Pad 1 is not the owner here and sends both Right and Select. If its Right moved the highlight,
  // the owner's plain Select below would discard the jam instead of bringing the naming back.
  Answer(1, 1);
  FramesFor(100);
  EXPECT_TRUE(MetMsgScreen::Get()->IsShown()) << "only the owner answers";
  Answer(0, 2);
  ASSERT_TRUE(FocusedUp(screen));
  // The saver is told to hide when the question comes up and to show again when the naming
  // returns.
  EXPECT_THAT(saver.backdrop, ElementsAre(false, true));
  Send(MetMenuEventType::Square, 2);
  ASSERT_TRUE(BoxShows("discard_remix"));
  Answer(1, 2);
  ASSERT_TRUE(FramesUntil([&] { return !saver.done.empty(); }));
  EXPECT_THAT(saver.done, ElementsAre(0));
  FramesFor(200);
  // Not even the folder is made on the card when the naming is discarded.
  EXPECT_FALSE(fs::exists(Folder(0, 1)));
}

TEST_F(Naming, AWideLevelNameGivesWayToItsShortNameAndAShortNameTooWideStopsTheProgram) {
  const std::string entry = "level_list['" + std::string(level.View()) + "']";
  // Replaces the level's two name functions in the script: the full name becomes 60 wide letters,
  // which do not fit the field, so the title is built from the short name as "Wide 01".
  ScriptExecString(entry + ".get_name = lambda: 'W' * 60\n" + entry + ".get_abbrev_name = lambda: 'Wide'");
  Begin(level);
  EXPECT_EQ(screen->GetTitle(), "Wide 01");
  ScriptExecString(entry + ".get_abbrev_name = lambda: 'W' * 40");
  // Enter is called directly so that the title is proposed again, now with a short name of 40 wide
  // letters. With no narrower name to turn to, the program halts with a message that quotes the
  // whole title.
  EXPECT_THAT(test::HaltMessage([&] { screen->Enter(); }),
              testing::HasSubstr(std::string(40, 'W') + " 01 is too long to fit in the box!"));
}

TEST_F(Naming, AHostsLevelNameIsNeverEvaluatedAndItsTitleIsCutToFit) {
  // A level name that is itself a piece of script and stands in no table, as a host elsewhere
  // might send it.
  const ZuStr foreign = "level_list['x'].no(); a name that no table holds and far too wide";
  Begin(foreign);
  const ZuStr title = screen->GetTitle();
  EXPECT_GT(title.Length(), 3);
  EXPECT_LE(title.Length(), MetSaveRemixScreen::kMaxTitleChars);
  const Rnd::Text* field = Rnd::Text::Find("ers_newtext.txt");
  EXPECT_LE(field->TextWidth(title.View(), title.Length()), field->WrapWidth());
  // rfind from position 0 is a test for a prefix: the title is the start of the raw name, cut to
  // the field's width, with no number added.
  EXPECT_EQ(std::string(foreign.View()).rfind(std::string(title.View()), 0), 0u);
}

TEST_F(Naming, RefusingToOverwriteAsksForANameAndBackingOutBringsTheNamingBack) {
  ASSERT_EQ(SaveOnCard(kSlot1, "Same"), 0);
  Begin(level);
  for (int i = 0; i < 40; ++i) Send(MetMenuEventType::Key, 1, 8);
  for (const char c : std::string("Same")) Send(MetMenuEventType::Key, 1, c);
  Send(MetMenuEventType::Select, 1);
  ASSERT_TRUE(BoxShows("mem_remix_dupe"));
  // Refuses the overwrite, which leads to the keyboard for another name.
  Answer(0);
  MetScreen* keyboard = MetScreen::FindScreen(MetKeyboardScreen::kName);
  ASSERT_TRUE(FocusedUp(keyboard));
  // Backed out of, the keyboard gives no title: the naming is shown again, and nothing more is saved.
  screen->OnFocus();
  ASSERT_TRUE(FocusedUp(screen));
  EXPECT_EQ(saver.backdrop.back(), true);
  EXPECT_THAT(Names(0, 1), ElementsAre("Same"));

  // A title accepted on the keyboard is saved, an empty one like any other.
  Send(MetMenuEventType::Select, 1);
  ASSERT_TRUE(BoxShows("mem_remix_dupe"));
  Answer(0);
  ASSERT_TRUE(FocusedUp(keyboard));
  // The order matters: the keyboard hands over its title first, and the focus coming back then
  // acts on it. OnFocus without a title before it counts as backing out, so an empty title has to
  // be told apart from none.
  screen->OnKeyboardDone("");
  screen->OnFocus();
  ASSERT_TRUE(FramesUntil([&] { return !saver.done.empty(); }));
  // The refused remix is still there and the new one stands behind it; nothing was overwritten.
  EXPECT_THAT(Names(0, 1), ElementsAre("Same", ""));
}

// The data panel

TEST_F(RemixScreens, TheDataPanelShowsFourMakersAtMostAndSaysWhenTheSongIsMissing) {
  auto* panel = Screen<MetRemixDataScreen>(MetRemixDataScreen::kName);
  ASSERT_NE(panel, nullptr);
  panel->ShowScreen(MetRemixDataScreen::kName);
  ASSERT_TRUE(FramesUntil([&] { return Up(panel); }));
  const std::vector<Rnd::Text*>& names = panel->GetCreatorNames();
  const std::vector<Rnd::Mesh*>& faces = panel->GetCreatorMeshes();
  ASSERT_EQ(names.size(), 4u);

  // Two makers for four places: the places left over must lose both their name and their face.
  panel->ShowRemix(
      {.levelName = level, .remixName = "Two", .date = "01/02/03  04:05", .creators = {Maker("A"), Maker("B")}});
  EXPECT_EQ(names[0]->PreWrapText(), "A");
  EXPECT_EQ(names[1]->PreWrapText(), "B");
  EXPECT_TRUE(faces[1]->Showing());
  EXPECT_EQ(names[2]->PreWrapText(), "");
  EXPECT_FALSE(faces[2]->Showing());
  EXPECT_FALSE(faces[3]->Showing());
  EXPECT_FALSE(panel->GetUnavailableText()->Showing());
  EXPECT_FALSE(panel->GetSongTitle()->PreWrapText().Empty());
  EXPECT_EQ(TextOf("mcrl_dob.txt"), "01/02/03  04:05");

  std::vector<VornAppearance> six;
  for (const char* name : {"1", "2", "3", "4", "5", "6"}) six.push_back(Maker(name));
  // Six makers for four places, and a level this disc does not have. The first four are shown, the
  // date stays, and the notice appears while the song title is left empty.
  panel->ShowRemix({.levelName = "elsewhere", .remixName = "Far", .date = "d", .creators = six});
  EXPECT_EQ(names[3]->PreWrapText(), "4");
  EXPECT_TRUE(faces[3]->Showing());
  EXPECT_TRUE(panel->GetUnavailableText()->Showing());
  EXPECT_EQ(panel->GetUnavailableText()->PreWrapText(), MetGetText(117));
  EXPECT_EQ(panel->GetSongTitle()->PreWrapText(), "");
  EXPECT_EQ(TextOf("mcrl_dob.txt"), "d");

  // Hiding the fields leaves the notice as it is.
  panel->ShowFields(false);
  EXPECT_TRUE(panel->GetUnavailableText()->Showing());
  EXPECT_FALSE(faces[0]->Showing());
}

// The load screen

class Loading : public RemixScreens {
 protected:
  void SetUp() override {
    RemixScreens::SetUp();
    screen = Screen<MetRemixLoadScreen>(MetRemixLoadScreen::kName);
    ASSERT_NE(screen, nullptr);
  }
  // The flag and the parameters are set before the manager is asked for the list, since they
  // decide what opens. `cardInUse` lets the card's remixes be offered; `kind` decides the title
  // over the factory list and the screen that Back leads to.
  void OpenList(bool cardInUse, int kind = static_cast<int>(GameKind::Jam)) {
    MetSharedState::Get()->autosave = cardInUse ? 1 : 0;
    GameParams params;
    params.kind = kind;
    params.level = level;
    TheApp().GetGameManager()->SetGameParams(params);
    manager->ListForLoading();
    ASSERT_TRUE(FocusedUp(screen));
  }
  static std::string Title() { return TextOf("fst_title.txt"); }

  MetRemixLoadScreen* screen = nullptr;
};

TEST_F(Loading, OpensOnTheCardsRemixesOrOnTheFactoryOnes) {
  // With the card not in use the factory list opens under the title for jams. The same list for a
  // game has another title and goes back to another screen.
  OpenList(false);
  EXPECT_EQ(screen->GetSourceButton(), MetRemixLoadScreen::kFactory);
  EXPECT_EQ(Title(), std::string(MetGetText(783).View()));
  Send(MetMenuEventType::Back);
  ASSERT_TRUE(FocusedUp(MetScreen::FindScreen("MetRemixTypeScreen")));

  // A card in use without remixes: the factory's, too.
  OpenList(true, static_cast<int>(GameKind::Game));
  EXPECT_EQ(screen->GetSourceButton(), MetRemixLoadScreen::kFactory);
  EXPECT_EQ(Title(), std::string(MetGetText(782).View()));
  Send(MetMenuEventType::Back);
  ASSERT_TRUE(FocusedUp(MetScreen::FindScreen("MetSoloStagesScreen")));

  ASSERT_EQ(SaveOnCard(kSlot1, "Mine"), 0);
  OpenList(true);
  EXPECT_EQ(screen->GetSourceButton(), MetRemixLoadScreen::kSaved);
  EXPECT_EQ(Title(), std::string(MakeString(MetGetText(780).c_str(), "1")));
  ASSERT_EQ(screen->List().size(), 1u);
  // Left and right swap the sources either way, from the first remix, and retitle without showing the bar again.
  Send(MetMenuEventType::Right);
  EXPECT_EQ(screen->GetSourceButton(), MetRemixLoadScreen::kFactory);
  EXPECT_EQ(Title(), std::string(MetGetText(783).View()));
  // With two sources both directions do the same: from the factory list, Left goes to the saved
  // one and Left again returns.
  Send(MetMenuEventType::Left);
  Send(MetMenuEventType::Left);
  EXPECT_EQ(screen->GetSourceButton(), MetRemixLoadScreen::kFactory);
  Send(MetMenuEventType::Right);
  EXPECT_EQ(screen->GetSourceButton(), MetRemixLoadScreen::kSaved);
  EXPECT_EQ(screen->GetScrollList()->GetSelected(), 0);
}

TEST_F(Loading, ARemixOfAnotherDiscIsGreyAndRefusedAndAPlayableOneIsLoadedForTheArenas) {
  ASSERT_EQ(SaveOnCard(kSlot1, "Mine"), 0);
  OpenList(true);
  // Put straight into the manager's list, since SaveOnCard saves under a level of this disc. It
  // lands in row 0 and moves "Mine" to row 1; SelectSource then makes the screen take up the
  // changed list.
  manager->mRemixLists[kSlot1].insert(manager->mRemixLists[kSlot1].begin(),
                                      RemixInfo{.levelName = "not_on_this_disc", .remixName = "Stranger"});
  screen->SelectSource();
  // A text of the test's own stands in for a list row, so the font and the return value can be
  // checked row by row. Grey marks a remix that cannot be played.
  Rnd::Text row("remix_test_row.txt");
  EXPECT_TRUE(screen->SetItemText(0, 0, &row, 0));
  EXPECT_EQ(row.PreWrapText(), "Stranger");
  EXPECT_EQ(row.GetFont(), Rnd::Font::Find("font1_pinkgrey_2"));
  screen->SetItemText(1, 0, &row, 0);
  EXPECT_EQ(row.GetFont(), Rnd::Font::Find("font1_pink_2"));
  EXPECT_FALSE(screen->SetItemText(2, 0, &row, 0)) << "no such row";
  EXPECT_EQ(row.PreWrapText(), "");

  // Empties the record of sounds, so that the last one taken below belongs to the refused Select.
  sounds.Take();
  Send(MetMenuEventType::Select);
  FramesFor(200);
  EXPECT_EQ(renderer->GetFocusScreen(), screen) << "a remix of another disc stays";
  EXPECT_EQ(sounds.Take().back(), EffectListener::kError);

  // Clears the shared stream, so the bytes checked at the end can come from this load alone.
  TheApp().ResetMemStream();
  Send(MetMenuEventType::Down);
  Send(MetMenuEventType::Select);
  ASSERT_TRUE(FocusedUp(MetScreen::FindScreen("MetArenasScreen")));
  const GameParams& params = *TheApp().GetGameManager()->GetGameParams();
  EXPECT_EQ(params.loadinggame, 1);
  EXPECT_EQ(params.custom, "Mine");
  EXPECT_EQ(params.level, level);
  EXPECT_EQ(manager->GetCurrentRemix().remixName, "Mine");
  EXPECT_EQ(MetSharedState::Get()->nextScreen, MetRemixLoadScreen::kName);
  const std::string data = SharedStreamBytes();
  ASSERT_GT(data.size(), 70u);
  EXPECT_EQ(std::string(data.c_str() + 37), "Mine");
}

TEST_F(Loading, HostingSendsTheNameToTheFilterAndHostsUnderTheFilteredOne) {
  ASSERT_EQ(SaveOnCard(kSlot1, "Mine"), 0);
  TheApp().GetGameManager()->SetPlayMode(static_cast<int>(PlayMode::Net));
  // Starts from a known value, because the check below expects 0 after the hosting screen has had
  // its turn.
  MetNetHoster::SetKeepParams(0);
  OpenList(true);
  Send(MetMenuEventType::Back);
  ASSERT_TRUE(FramesUntil([&] { return !renderer->IsVisible(screen); }));
  // Back goes to the hosting screen, which takes the flag to keep its own parameters.
  EXPECT_TRUE(FramesUntil([&] { return renderer->GetFocusScreen() == MetScreen::FindScreen(MetNetName::kHosting); }));
  EXPECT_EQ(MetNetHoster::GetKeepParams(), 0) << "the hosting screen has taken the flag";

  OpenList(true);
  // The queue is compared with its length before the Select, so requests already waiting do not
  // disturb the check.
  const int waiting = TextFilter::NumWaiting();
  Send(MetMenuEventType::Select);
  ASSERT_TRUE(FramesUntil([&] { return TextFilter::NumWaiting() == waiting + 1; }));
  EXPECT_EQ(manager->GetCurrentRemix().remixName, "Mine");
  EXPECT_EQ(TheApp().GetGameManager()->GetGameParams()->custom, "") << "nothing is hosted before the filter answers";

  // The filter's answer, from inside the launch room: the remix is loaded for it under the filtered name.
  MetSharedState::Get()->nextScreen = MetNetName::kHostRoom;
  GameParams params = *TheApp().GetGameManager()->GetGameParams();
  params.level = level;
  params.loadinggame = 1;
  TheApp().ResetMemStream();
  // The answer is given by a direct call, so the test needs no filter to reply. "M***" stands for
  // a name the filter has altered.
  StartHostTask(screen, params).OnFiltered("M***");
  EXPECT_EQ(TheApp().GetGameManager()->GetGameParams()->custom, "M***");
  ASSERT_TRUE(FramesUntil([&] { return SharedStreamBytes().size() > 70; }));
  // The filtered name is used for hosting only; the data in the stream still holds the name it was
  // saved under.
  EXPECT_EQ(std::string(SharedStreamBytes().c_str() + 37), "Mine");
}

// The delete and copy screen

class Deleting : public RemixScreens {
 protected:
  void SetUp() override {
    RemixScreens::SetUp();
    screen = Screen<MetRemixDelScreen>(MetRemixDelScreen::kName);
    ASSERT_NE(screen, nullptr);
  }
  // The screen must know its card before the lists are loaded. There is no wait here, because the
  // outcome differs by test: the list, a notice of damage, or the box saying there is nothing to
  // show.
  void OpenList(const MemcardState& card) {
    screen->SetCard(card);
    manager->LoadRemixLists({MetRemixDelScreen::kName, "MetHelpScreen"}, {card}, false);
  }

  MetRemixDelScreen* screen = nullptr;
  const MemcardState card1{kSlot1, "1", 8000, 0, 1};
};

TEST_F(Deleting, CopiesToTheOtherSlotWithLevelMakersAndData) {
  ASSERT_EQ(SaveOnCard(kSlot1, "Shared", {Maker("Ann"), Maker("Bo")}), 0);
  OpenList(card1);
  ASSERT_TRUE(FocusedUp(screen));
  EXPECT_EQ(TextOf("fst_title.txt"), std::string(MakeString(MetGetText(778).c_str(), "1")));
  Send(MetMenuEventType::Circle);
  ASSERT_TRUE(BoxShows("remix_copy_ask"));
  EXPECT_EQ(MetMsgScreen::Get()->GetMessage(), MakeString(MetGetText(744).c_str(), "2"));
  // Pad 3 may answer here, whereas the discard question of the naming listens to its owner alone.
  Answer(1, 3);
  ASSERT_TRUE(BoxShows("save_remix"));
  ASSERT_TRUE(FocusedUp(screen));
  EXPECT_EQ(screen->GetTargetCard().portCode, kSlot2);
  const RemixIndex copied = IndexOf(1, 1);
  ASSERT_EQ(copied.elements.size(), 1u);
  EXPECT_EQ(copied.elements[0].RemixName(), "Shared");
  EXPECT_EQ(copied.elements[0].LevelName(), level);
  ASSERT_EQ(copied.elements[0].creators.size(), 2u);
  EXPECT_EQ(copied.elements[0].creators[1].GetUsername(), "Bo");
  // The copy is byte for byte the same, so the name inside the data is kept as well.
  EXPECT_EQ(ReadFile(Folder(1, 1) / "1"), ReadFile(Folder(0, 1) / "1"));
}

TEST_F(Deleting, ARefusedOverwriteAsksForANewNameAndTheCopyTakesWhateverNameIsGiven) {
  ASSERT_EQ(SaveOnCard(kSlot1, "Twice"), 0);
  ASSERT_EQ(SaveOnCard(kSlot2, "Twice"), 0);
  MetScreen* keyboard = MetScreen::FindScreen(MetKeyboardScreen::kName);
  OpenList(card1);
  // Backing out of the keyboard (no name at all) copies nothing; an empty name accepted on it is a name like any
  // other.
  for (const char* name : {static_cast<const char*>(nullptr), "Twice Again", ""}) {
    SCOPED_TRACE(name ? name : "backed out");
    ASSERT_TRUE(FocusedUp(screen));
    Send(MetMenuEventType::Circle);
    ASSERT_TRUE(BoxShows("remix_copy_ask"));
    Answer(1);
    ASSERT_TRUE(BoxShows("mem_remix_dupe"));
    Answer(0);
    ASSERT_TRUE(FocusedUp(keyboard));
    // A null name skips this call, and the OnFocus below then finds no title and drops the copy.
    if (name) screen->OnKeyboardDone(name);
    screen->OnFocus();
    ASSERT_TRUE(CardsIdle());
  }
  ASSERT_TRUE(FocusedUp(screen));
  EXPECT_THAT(Names(1, 1), ElementsAre("Twice", "Twice Again", ""));
}

TEST_F(Deleting, DeleteRewritesTheIndexKeepsTheFolderAndAnEmptyListRefusesBoth) {
  ASSERT_EQ(SaveOnCard(kSlot1, "Gone"), 0);
  OpenList(card1);
  ASSERT_TRUE(FocusedUp(screen));
  Send(MetMenuEventType::Square);
  ASSERT_TRUE(BoxShows("del_remix_ask"));
  Answer(0);
  ASSERT_TRUE(FocusedUp(screen)) << "NO brings the list back";
  Send(MetMenuEventType::Square);
  ASSERT_TRUE(BoxShows("del_remix_ask"));
  Answer(1);
  // After the deletion the list is loaded again, and its progress notice shows that this has
  // begun.
  ASSERT_TRUE(FramesUntil([&] { return MetMsgScreen::Get()->GetKey() == "mem_load"; }));
  ASSERT_TRUE(FocusedUp(screen));
  EXPECT_THAT(Names(0, 1), IsEmpty());
  EXPECT_TRUE(fs::exists(Folder(0, 1)));
  // The remix's data file goes, while the folder and its now empty index stay.
  EXPECT_FALSE(fs::exists(Folder(0, 1) / "1"));
  EXPECT_THAT(screen->List(), IsEmpty());

  sounds.Take();
  Send(MetMenuEventType::Square);
  Send(MetMenuEventType::Circle);
  FramesFor(200);
  EXPECT_EQ(renderer->GetFocusScreen(), screen);
  // With nothing to delete or copy, the buttons are ignored in silence: no box and no error sound.
  EXPECT_THAT(sounds.Take(), IsEmpty());

  // Back out, and the next visit of an empty card says so.
  Send(MetMenuEventType::Back);
  FramesFor(300);
  OpenList(card1);
  ASSERT_TRUE(BoxShows("no_remix"));
  EXPECT_EQ(MetMsgScreen::Get()->GetMessage(), MakeString(MetGetText(745).c_str(), "1"));
}

TEST_F(Deleting, ACardWithADamagedIndexSaysSoAndShowsTheOtherFoldersAndNoCardSaysNoCard) {
  ASSERT_EQ(SaveOnCard(kSlot1, "Kept"), 0);
  // Copied while the index is still whole, so folder 02 remains readable once folder 01 is
  // damaged.
  fs::copy(Folder(0, 1), Folder(0, 2));
  // The length is given because the bytes contain zeros; built from the literal alone, the string
  // would end at the first one.
  const std::string damaged("\x01\0\0\0\x05\0\0\0", 8);
  WriteFile(Folder(0, 1) / "index", damaged);
  const ZuStr cannotLoad = MakeString(MetGetText(764).c_str(), "1");
  // The list load names the card, and the remix of folder 02 is listed.
  OpenList(card1);
  ASSERT_TRUE(BoxShows("mem_load", cannotLoad)) << MetMsgScreen::Get()->GetMessage();
  Answer(0);
  ASSERT_TRUE(FocusedUp(screen));
  EXPECT_EQ(TextOf("v_00_mcrd_line_name.txt"), "Kept");
  renderer->LeaveAllScreens();
  FramesFor(300);

  // With no folder left to show, the screen says that loading failed and goes back.
  fs::remove_all(Folder(0, 2));
  OpenList(card1);
  ASSERT_TRUE(BoxShows("mem_load", cannotLoad)) << MetMsgScreen::Get()->GetMessage();
  Answer(0);
  ASSERT_TRUE(BoxShows("no_remix"));
  EXPECT_EQ(MetMsgScreen::Get()->GetMessage(), ZuStr("Loading failed."));
  Answer(0);
  FramesFor(100);
  // The damaged index is left as it was: neither loading nor failing to load rewrites it.
  EXPECT_EQ(ReadFile(Folder(0, 1) / "index"), host::Bytes(damaged.begin(), damaged.end()));

  // A missing card ends in the same box as a card without remixes, but with a text of its own.
  host::card::Remove({0, 0});
  OpenList(card1);
  ASSERT_TRUE(BoxShows("no_remix"));
  EXPECT_EQ(MetMsgScreen::Get()->GetMessage(), MakeString(MetGetText(765).c_str(), "1"));
}

TEST_F(Deleting, AListLeftByAForcedLeaveMakesWayForTheNext) {
  ASSERT_EQ(SaveOnCard(kSlot1, "Stays"), 0);
  OpenList(card1);
  ASSERT_TRUE(FocusedUp(screen));
  // Leaves without Back, so the list never goes through its usual way out. Opening it again must
  // still work and start at the first row.
  renderer->LeaveAllScreens();
  FramesFor(300);
  OpenList(card1);
  ASSERT_TRUE(FocusedUp(screen));
  EXPECT_EQ(screen->GetScrollList()->GetSelected(), 0);
  EXPECT_EQ(TextOf("v_00_mcrd_line_name.txt"), "Stays");
}

// How the lists look

class RemixLooks : public RemixScreens {
 protected:
  // These tests take pictures, so the screens have to be drawn.
  RemixLooks() : RemixScreens(true) {}
};

TEST_F(RemixLooks, TheListsShowTheirRemixesBesideTheData) {
  // Two remixes with different makers, so that moving down changes both the highlighted row and
  // the data panel.
  ASSERT_EQ(SaveOnCard(kSlot1, "Night Drive", {Maker("Ann"), Maker("Bo")}), 0);
  ASSERT_EQ(SaveOnCard(kSlot1, "Morning After", {Maker("Cy")}), 0);
  auto* remixes = Screen<MetRemixDelScreen>(MetRemixDelScreen::kName);
  remixes->SetCard({kSlot1, "1", 8000, 0, 1});
  manager->LoadRemixLists({MetRemixDelScreen::kName, "MetHelpScreen"}, {{kSlot1, "1", 8000, 0, 1}}, false);
  ASSERT_TRUE(FocusedUp(remixes));
  // Gives the screen time to come to rest before the picture; later pictures are compared with
  // this one, and movement would count as a change.
  FramesFor(400);
  const host::gfx::Picture list = Shot("remix_delete");
  // The list on the left, the data panel on the right, the title bar above and the legend below.
  EXPECT_GT(LitShare(list, {.x = 20, .y = 120, .width = 260, .height = 40}), 0.05) << "the rows";
  EXPECT_GT(LitShare(list, {.x = 340, .y = 110, .width = 260, .height = 160}), 0.05) << "the data panel";
  Send(MetMenuEventType::Down);
  FramesFor(100);
  EXPECT_GT(ChangedShare(list, Shot("remix_delete_second")), 0.002) << "the highlight and the data follow";

  Send(MetMenuEventType::Back);
  FramesFor(400);
  auto* load = Screen<MetRemixLoadScreen>(MetRemixLoadScreen::kName);
  MetSharedState::Get()->autosave = 1;
  GameParams params;
  params.kind = static_cast<int>(GameKind::Jam);
  TheApp().GetGameManager()->SetGameParams(params);
  manager->ListForLoading();
  ASSERT_TRUE(FocusedUp(load));
  // Added behind the two saved remixes, so it is row 2, and the two Downs below reach it from row
  // 0.
  manager->mRemixLists[kSlot1].push_back(RemixInfo{.levelName = "elsewhere", .remixName = "From Another Disc"});
  load->SelectSource();
  Send(MetMenuEventType::Down);
  Send(MetMenuEventType::Down);
  FramesFor(400);
  const host::gfx::Picture grey = Shot("remix_load_unplayable");
  EXPECT_GT(LitShare(grey, {.x = 340, .y = 110, .width = 260, .height = 160}), 0.02) << "the notice";
  Send(MetMenuEventType::Right);
  FramesFor(400);
  // The factory list has to differ visibly from the picture of the unplayable remix, in more than
  // one percent of the screen.
  EXPECT_GT(ChangedShare(grey, Shot("remix_load_factory")), 0.01);
}

}  // namespace
}  // namespace test
