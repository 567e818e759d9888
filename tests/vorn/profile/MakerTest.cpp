/*
 * Plays through the avatar maker with pad events: stamps are browsed, placed, edited and saved,
 * and the checks read the avatar, the instructions beside it and the profile that comes out. Four
 * screens work together. The buttons hold the focus and hand it to the grid for stamp work, while
 * the grid owns the avatar being edited, which the canvas draws, and the directions follow the
 * current step. The static settings of the maker have to be made before its screens are shown. The
 * listener screen stands in for the menus around the maker, so leaving it is seen as the focus
 * coming back there.
 */
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "tests/vorn/profile/CardScreenTest.h"
#include "vorn/game/GameManager.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/screens/MetScreenUtil.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/profile/avatar/PersonaTextures.h"
#include "vorn/profile/avatar/VornAssetManager.h"
#include "vorn/profile/memcard/MemcardState.h"
#include "vorn/profile/screens/MetVornMakerButtonsScreen.h"
#include "vorn/profile/screens/MetVornMakerCanvasScreen.h"
#include "vorn/profile/screens/MetVornMakerDirectionsScreen.h"
#include "vorn/profile/screens/MetVornMakerInventoryScreen.h"
#include "vorn/profile/screens/MetVornMakerSetup.h"
#include "vorn/render/image/APalette.h"
#include "vorn/render/objects/material/Tex.h"
#include "vorn/render/objects/text/Text.h"

namespace test {
namespace {

using Type = MetMenuEventType;
using Buttons = MetVornMakerButtonsScreen;
using Inventory = MetVornMakerInventoryScreen;
using Topic = MetVornMakerDirectionsScreen::Topic;

/// The avatar maker on the sample disc, entered from the listener screen as the create screen enters it.
class Maker : public CardScreenTest {
 protected:
  Maker() : CardScreenTest(true) {}

  void SetUp() override {
    Boot();
    TheApp().GetGameManager()->SetPlayMode(static_cast<int>(PlayMode::Solo));
    // The screens are looked up after booting and kept as plain pointers for the test; the
    // assertion stops a test early when one of them is missing.
    buttons = Screen<Buttons>(Buttons::kName);
    inventory = Screen<Inventory>(Inventory::kName);
    directions = Screen<MetVornMakerDirectionsScreen>(MetVornMakerDirectionsScreen::kName);
    ASSERT_TRUE(buttons && inventory && directions);
  }
  void TearDown() override {
    MetSharedState::CardProfileList().clear();
    MetSharedState::PersonaList().clear();
  }

  /// Enters the maker for that profile (null: a new avatar), as the screens before it do.
  void Enter(MetPersonaData* persona, MetVornMaker::Mode mode = MetVornMaker::kCreate) {
    // These settings are static and must be in place before the screens are shown below, which
    // enter with them. The profile is passed as a plain pointer, so the caller has to keep it
    // alive while the maker works on it.
    MetVornMaker::SetPersona(persona);
    MetVornMaker::SetMode(mode);
    MetVornMaker::SetWarn(persona ? 0 : 1);
    // Names the screen that follows the maker, so backing out of it ends on the listener.
    MetSharedState::Get()->nextScreen = kListener;
    for (const char* name :
         {MetVornMaker::kCanvas, MetVornMaker::kDirections, MetVornMaker::kInventory, MetVornMaker::kButtons}) {
      listener->ShowScreen(name);
    }
    // The buttons are shown last and get the focus; the other three are up by then.
    listener->FocusScreen(MetVornMaker::kButtons);
    ASSERT_TRUE(FocusedOn(buttons));
  }
  void Press(Type type) {
    // Lets a single frame pass, enough for the maker to act on the event. Where the focus has to
    // move, the test waits for it with FocusedOn.
    Send(type);
    Frame();
  }
  /// Highlights a button of the maker and confirms it; a stamp button hands the grid the focus.
  void Choose(int button) {
    while (buttons->Buttons().GetSelected() != button) Press(Type::Down);
    Press(Type::Select);
    // The edit button is not among the exceptions, so opening the own stamps waits for the grid as
    // a category does.
    if (button != Buttons::kRandomize && button != Buttons::kNaming && button != Buttons::kSave) {
      ASSERT_TRUE(FocusedOn(inventory));
    }
  }
  /// Places the stamp under the grid cursor of that category, `steps` cells to the right, and finishes.
  void PlaceStamp(int button, int steps = 0) {
    Choose(button);
    for (int n = 0; n < steps; ++n) Press(Type::Right);
    // The first Select turns the preview into a stamp being placed, and the second one finishes it
    // and gives the focus back to the buttons.
    Press(Type::Select);
    ASSERT_EQ(inventory->GetState(), Inventory::kPlacing);
    Press(Type::Select);
    ASSERT_TRUE(FocusedOn(buttons));
  }
  // A reference to the avatar the grid is editing, so a test can also change it directly, without
  // any presses.
  MetVornAvatar& Avatar() { return inventory->Avatar(); }
  static const auto& Players() { return TheApp().GetGameManager()->GetPersonas(); }

  Buttons* buttons = nullptr;
  Inventory* inventory = nullptr;
  MetVornMakerDirectionsScreen* directions = nullptr;
};

TEST_F(Maker, StampsArePlacedRecolouredMirroredAndReLayered) {
  Enter(nullptr);
  EXPECT_EQ(directions->GetTopic(), Topic::kRandomize);
  // Compares addresses: the canvas shows the very avatar the grid edits, so there is nothing to
  // keep in step.
  EXPECT_EQ(Screen<MetVornMakerCanvasScreen>(MetVornMakerCanvasScreen::kName)->GetAvatar(), &Avatar());

  // Browsing a category previews the stamp under the cursor, one at a time; backing out leaves none.
  Choose(Buttons::kBody);
  const VornAsset* first = Avatar().GetInstance(0).asset;
  Press(Type::Right);
  // Still one instance after moving the cursor: the new preview has replaced the old one instead
  // of joining it.
  ASSERT_EQ(Avatar().GetNumInstances(), 1);
  EXPECT_NE(Avatar().GetInstance(0).asset, first);
  Press(Type::Back);
  ASSERT_TRUE(FocusedOn(buttons));
  EXPECT_EQ(Avatar().GetNumInstances(), 0);

  // Place a body: nudge it right and up, recolour it on the panel, mirror it.
  Choose(Buttons::kBody);
  Press(Type::Select);
  ASSERT_EQ(inventory->GetState(), Inventory::kPlacing);
  EXPECT_EQ(directions->GetTopic(), Topic::kPlacingNew);
  // A nudge moves the stamp by one unit, so three to the right give x = 3 and a single Stick2Down
  // gives y = -1.
  for (int n = 0; n < 3; ++n) Press(Type::Stick2Right);
  Press(Type::Stick2Down);
  EXPECT_EQ(Avatar().GetInstance(0).GetX(), 3.0f);
  EXPECT_EQ(Avatar().GetInstance(0).GetY(), -1.0f);
  Press(Type::R3);
  EXPECT_TRUE(Avatar().GetInstance(0).IsMirrored());
  Press(Type::Circle);
  ASSERT_EQ(inventory->GetState(), Inventory::kColourPanel);
  EXPECT_EQ(directions->GetTopic(), Topic::kColourPanel);
  const Vector4 before = Avatar().GetInstance(0).colour;
  // Twenty steps are more than the panel has columns to the left of the cursor, so this runs into
  // the edge. Column 0 gives u = 1/32, not 0.
  for (int n = 0; n < 20; ++n) Press(Type::Stick2Left);
  EXPECT_EQ(inventory->GetColourX(), 0) << "the cursor stops at the edge";
  EXPECT_FLOAT_EQ(Avatar().GetInstance(0).u, 1.0f / 32);
  EXPECT_NE(Avatar().GetInstance(0).colour, before);
  // Circle closes the panel it opened, and Select then finishes the stamp.
  Press(Type::Circle);
  Press(Type::Select);
  ASSERT_TRUE(FocusedOn(buttons));
  EXPECT_EQ(inventory->GetState(), Inventory::kIdle);
  EXPECT_TRUE(inventory->IsChanged());

  // A head goes in front of the body; in the own stamps, R2 pushes it behind again and the cursor follows.
  PlaceStamp(Buttons::kHead);
  ASSERT_EQ(Avatar().GetNumInstances(), 2);
  // Instance 0 is the frontmost stamp, so the new head is there and the body has moved to 1. It is
  // kept by value, because the layering below moves stamps between the indices.
  const VornAssetInstance head = Avatar().GetInstance(0);
  EXPECT_EQ(head.GetCategory(), 2);
  Choose(Buttons::kEdit);
  EXPECT_TRUE(inventory->ShowsOwnStamps());
  EXPECT_EQ(inventory->GetSelection(), 0) << "own stamps select without a preview";
  Press(Type::Select);
  // R2 swaps the head from index 0 to 1 and R1 brings it back; the column has to follow, or the
  // next press would work on the other stamp.
  Press(Type::R2);
  EXPECT_EQ(Avatar().GetInstance(1), head);
  EXPECT_EQ(inventory->GetColumn(), 1);
  Press(Type::R1);
  EXPECT_EQ(Avatar().GetInstance(0), head);
  Press(Type::Select);
  ASSERT_TRUE(FocusedOn(buttons));
  EXPECT_EQ(Avatar().GetNumInstances(), 2);
}

TEST_F(Maker, BackRestoresAnEditedStampAndDeleteAndResetAreForOwnStampsOnly) {
  Enter(nullptr);
  PlaceStamp(Buttons::kBody);
  PlaceStamp(Buttons::kFace);
  // A copy of the whole avatar to compare with later. The face was placed last and is instance 0,
  // the body is instance 1.
  const Vorn placed = Avatar();

  // Edit the body (the second stamp): move it to the front, nudge, recolour and mirror it, then back out.
  Choose(Buttons::kEdit);
  // One step to the right puts the cursor on instance 1, the body.
  Press(Type::Right);
  Press(Type::Select);
  EXPECT_EQ(directions->GetTopic(), Topic::kEditingOwn);
  // Bringing the body to the front changes the order of the stamps, so backing out has to undo its
  // position as well as its look.
  Press(Type::R1);
  Press(Type::Stick2Up);
  Press(Type::R3);
  Press(Type::Circle);
  // With the colour panel open the stick moves the colour cursor, not the stamp.
  Press(Type::Stick2Right);
  EXPECT_FALSE(Avatar() == placed);
  Press(Type::Back);
  EXPECT_TRUE(Avatar() == placed) << "colour, transform and drawing position come back";
  EXPECT_EQ(inventory->GetState(), Inventory::kBrowsing);
  EXPECT_EQ(inventory->GetColumn(), 1) << "the cursor stands on the restored stamp";

  // Reset brings the stamp to the front with its transform cleared; delete removes it.
  Press(Type::Select);
  // Moves the stamp first, so that the cleared transform below can come from the reset alone.
  Press(Type::Stick2Up);
  Press(Type::L2);
  // The body was instance 1 in the copy and is now instance 0.
  EXPECT_EQ(Avatar().GetInstance(0).asset, placed.GetInstance(1).asset);
  EXPECT_EQ(Avatar().GetInstance(0).transform, Transform());
  Press(Type::Square);
  EXPECT_EQ(Avatar().GetNumInstances(), 1);
  EXPECT_EQ(inventory->GetState(), Inventory::kBrowsing);
  Press(Type::Back);
  ASSERT_TRUE(FocusedOn(buttons));

  // A new stamp from a category has neither.
  Choose(Buttons::kLogos);
  Press(Type::Select);
  Press(Type::Square);
  Press(Type::L2);
  // The face and the new stamp are both still there and placing goes on, so neither button had any
  // effect.
  EXPECT_EQ(Avatar().GetNumInstances(), 2);
  EXPECT_EQ(inventory->GetState(), Inventory::kPlacing);
  // Backing out of a new stamp takes it away again, leaving only the preview under the cursor.
  Press(Type::Back);
  // Two again, but now the face and a preview. The second Back leaves the grid and takes the
  // preview along, which leaves the face.
  EXPECT_EQ(Avatar().GetNumInstances(), 2);
  Press(Type::Back);
  EXPECT_EQ(Avatar().GetNumInstances(), 1);
}

TEST_F(Maker, EachHighlightedButtonShowsItsInstructionsWithTheirInfoLineAndLegend) {
  constexpr const char* kAccept = "<FC> d <F2>ACCEPT    <FC> b <F2>BACK";
  // The save button appears with and without card saving: its topic depends on the setting, not on
  // the button alone.
  const struct {
    bool cardSaving;
    int button;
    int topic;
    const char* info;
    const char* legend;
  } cases[] = {
      {true, Buttons::kBody, Topic::kBody, "<FC> d <F1> select a body stamp", kAccept},
      {true, Buttons::kLogos, Topic::kLogos, "<FC> d <F1> select a logo stamp", kAccept},
      {true, Buttons::kNaming, Topic::kNaming, "<FC> d <F1> name your Vorn", kAccept},
      {true, Buttons::kSave, Topic::kSaveToCard, "<FC> d <F1> save your Vorn", "<FC> d <F2>SAVE    <FC> b <F2>BACK"},
      {false, Buttons::kSave, Topic::kAccept, "<FC> d <F1> proceed", kAccept},
      {false, Buttons::kRandomize, Topic::kRandomize, "<FC> d <F1> generate a random Vorn", kAccept},
  };
  // Kept so that the shared setting can be put back at the end.
  const int saving = MetSharedState::Get()->autosave;
  // The screens before the maker leave the help overlay up.
  listener->ShowScreen(MetHelpScreen::kName);
  Enter(nullptr);
  const MetHelpScreen* help = Screen<MetHelpScreen>(MetHelpScreen::kName);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    // Set before the presses, because the topic is chosen when a button gets highlighted.
    MetSharedState::Get()->autosave = c.cardSaving ? 1 : 0;
    // Presses at least once, even if the wanted button is already selected. The second save case
    // needs this: the highlight has to go all the way round and arrive again to pick up the
    // changed setting.
    do {
      Press(Type::Down);
    } while (buttons->Buttons().GetSelected() != c.button);
    EXPECT_EQ(directions->GetTopic(), c.topic);
    EXPECT_TRUE(FramesUntil([&] { return help->GetInfo() == c.info; })) << help->GetInfo().c_str();
    EXPECT_EQ(help->GetLegend(), c.legend);
  }

  // The save line names the card slot in use, and slot 1 while none is stored.
  std::vector<MemcardState>& cards = GlobalSettings::Get()->cardStates;
  // A copy of the card states, which are shared and get replaced below.
  const std::vector<MemcardState> kept = cards;
  cards.clear();
  EXPECT_EQ(MetVornMakerDirectionsScreen::Cell(Topic::kSaveToCard, 1, 1), "CARD slot 1");
  cards.push_back({0, "1-A", 8000, 2, 1});
  EXPECT_EQ(MetVornMakerDirectionsScreen::Cell(Topic::kSaveToCard, 1, 1), "CARD slot 1-A");
  cards = kept;
  MetSharedState::Get()->autosave = saving;
}

TEST_F(Maker, TheSeventeenthStampIsRefusedWithTheErrorCue) {
  Enter(nullptr);
  VornAssetManager* assets = TheVornAssetManager();
  VornAssetInstance piece;
  piece.SetAsset(assets->GetCategoryList(1).front());
  // Adds the stamps straight to the avatar instead of placing sixteen by hand. The limit counts
  // them all the same: the preview comes on top and makes 17.
  for (int n = 0; n < 16; ++n) Avatar().AddInstance(piece, true);
  Choose(Buttons::kHead);
  EXPECT_EQ(Avatar().GetNumInstances(), 17) << "sixteen stamps and the preview";
  EXPECT_EQ(directions->GetTopic(), Topic::kFull);
  EXPECT_EQ(Screen<MetHelpScreen>(MetHelpScreen::kName)->GetLegend(), "<FC> b <F2>BACK");
  // Empties the recorded cues, so the error cue found below belongs to the refused Select.
  sounds.Take();
  Press(Type::Select);
  EXPECT_THAT(sounds.Take(), testing::Contains(EffectListener::kError));
  EXPECT_EQ(inventory->GetState(), Inventory::kBrowsing);

  // The own stamps reach only the first sixteen, and their grid has two rows.
  Press(Type::Back);
  Choose(Buttons::kEdit);
  EXPECT_EQ(directions->GetTopic(), Topic::kBrowsing);
  // More steps than the grid has cells either way, so both directions stop at the edge: column 7
  // and row 1. With eight columns that is cell 1 * 8 + 7 = 15, the sixteenth stamp.
  for (int n = 0; n < 9; ++n) Press(Type::Right);
  for (int n = 0; n < 4; ++n) Press(Type::Down);
  EXPECT_EQ(inventory->GetColumn(), 7);
  EXPECT_EQ(inventory->GetRow(), 1);
  EXPECT_EQ(inventory->GetSelection(), 15);
}

TEST_F(Maker, SaveWritesANewProfileAndItsPictureHasTheAvatarsPixels) {
  // The test relies on saving to a card being on, since the save button would otherwise offer to
  // proceed instead.
  ASSERT_EQ(MetSharedState::Get()->autosave, 1);
  Enter(nullptr);
  EXPECT_EQ(inventory->GetName(), "player 1");
  PlaceStamp(Buttons::kBody);
  inventory->SetName("BLOBBY");
  EXPECT_EQ(std::string(MetUi::FindText("VORN_NAME.txt")->PreWrapText().View()), "BLOBBY");
  while (buttons->Buttons().GetSelected() != Buttons::kSave) Press(Type::Down);
  EXPECT_EQ(directions->GetTopic(), Topic::kSaveToCard);
  EXPECT_EQ(MetVornMakerDirectionsScreen::Cell(Topic::kSaveToCard, 1, 1), "CARD slot 1");
  Press(Type::Select);

  // The saver writes it to the card and the menus go on to the mode screen.
  ASSERT_TRUE(FramesUntil([&] {
    // Looked up anew on each pass, and a null result counts as not there yet.
    MetScreen* mode = MetScreen::FindScreen("MetModeScreen");
    return mode && renderer->GetFocusScreen() == mode;
  }));
  ASSERT_EQ(Players().size(), 1u);
  const MetPersonaData& saved = *Players().front();
  EXPECT_EQ(saved.GetUsername(), "BLOBBY");
  EXPECT_EQ(saved.appearance.GetAvatar().GetNumInstances(), 1);
  // A default profile supplies the value to differ from, so the test does not depend on the date
  // it runs.
  EXPECT_NE(saved.birthday, MetPersonaData().birthday) << "the clock's date";
  ASSERT_EQ(MetSharedState::CardProfileList().size(), 1u);
  EXPECT_EQ(MetSharedState::CardProfileList().front()->GetUsername(), "BLOBBY");
  // The maker now points at the game's own profile, not at the entry in the card list.
  EXPECT_EQ(inventory->GetPersona(), Players().front().get());

  // The one-colour avatar's picture: opaque pixels, and its sixteen shades with black.
  saved.BurnName(0);
  // The menus are drawn before the picture is read from the texture.
  DrawMenus();
  const ImageDesc& picture = *GetPersonaNameTexture(0)->Mip(0);
  // Counts the pixels whose palette index is not 0, index 0 being the see-through one.
  int opaque = 0;
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) opaque += picture.Row(y)[x] != 0;
  EXPECT_GT(opaque, 100);
  ASSERT_NE(picture.palette, nullptr);
  EXPECT_EQ(picture.palette->count, 17);
}

TEST_F(Maker, BackWithEditsAsksFirstWhileSavingToACard) {
  // The test owns the profile and hands the maker a pointer to it, so it can see afterwards
  // whether the edits were written back.
  auto persona = std::make_unique<MetPersonaData>();
  persona->SetUsername("KEPT");
  Enter(persona.get(), MetVornMaker::kEdit);
  EXPECT_EQ(inventory->GetName(), "KEPT");

  // Without edits, back returns at once.
  Press(Type::Back);
  ASSERT_TRUE(FocusedOn(listener));
  EXPECT_EQ(MetMsgScreen::Get()->IsShown(), false);

  // NO comes first and must leave the profile without stamps; YES then adds one to that same
  // profile. If NO had kept its stamp, the second case would count two.
  const struct {
    int answer;
    int stamps;
  } cases[] = {{1, 0}, {0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    Enter(persona.get(), MetVornMaker::kEdit);
    PlaceStamp(Buttons::kBody);
    Press(Type::Back);
    ASSERT_TRUE(BoxShows("check_if_changed"));
    EXPECT_EQ(std::string(MetMsgScreen::Get()->GetMessage().View()), "KEPT has been edited.  Do you wish to save?");
    // YES is preselected, so answer 0 needs Select alone and answer 1 one step to the right first.
    if (c.answer == 1) Send(Type::Right);
    Send(Type::Select);
    ASSERT_TRUE(FocusedOn(listener));
    EXPECT_EQ(persona->appearance.GetAvatar().GetNumInstances(), c.stamps);
  }
  // One entry after both passes: answering NO has saved nothing.
  EXPECT_EQ(MetSharedState::CardProfileList().size(), 1u) << "YES saved it to the card";
}

TEST_F(Maker, RandomizeStartsFromAPremadeAvatarInCreateModeAndMutatesInEditMode) {
  Enter(nullptr);
  EXPECT_EQ(std::string(MetUi::FindText("RANDOMIZE.txt")->PreWrapText().View()), "RANDOMIZE");
  // Randomize is the button highlighted on entry, so no search for it is needed.
  Press(Type::Select);
  EXPECT_GT(Avatar().GetNumInstances(), 0);
  // A random avatar in create mode does not count as an edit, so the Back below returns without
  // asking.
  EXPECT_FALSE(inventory->IsChanged());
  EXPECT_EQ(inventory->GetPersona(), nullptr);
  Press(Type::Back);
  ASSERT_TRUE(FocusedOn(listener));

  const MetPersonaData& prefab = *TheVornAssetManager()->GetPrefabVornVector().front();
  // Sets the maker up by hand, because Enter() would set a profile, while this way in starts from
  // the avatar of a pre-made one.
  MetVornMaker::SetAvatar(prefab, 0);
  MetVornMaker::SetMode(MetVornMaker::kEdit);
  listener->ShowScreen(MetVornMaker::kInventory);
  listener->ShowScreen(MetVornMaker::kButtons);
  listener->FocusScreen(MetVornMaker::kButtons);
  ASSERT_TRUE(FocusedOn(buttons));
  EXPECT_TRUE(Avatar() == prefab.appearance.GetAvatar());
  EXPECT_EQ(std::string(MetUi::FindText("RANDOMIZE.txt")->PreWrapText().View()), "MUTATE");
  EXPECT_EQ(directions->GetTopic(), Topic::kMutate);
  Press(Type::Select);
  EXPECT_TRUE(inventory->IsChanged());
  // A mutation alters the stamps but keeps their number.
  EXPECT_EQ(Avatar().GetNumInstances(), prefab.appearance.GetAvatar().GetNumInstances());
}

TEST(MakerDirections, EveryTopicFillsSevenLinesAndTheEmptyOnesStayBlank) {
  using D = MetVornMakerDirectionsScreen;
  // Rows run from 0 to 6, so this is the last line; column 0 holds the sign of the button and
  // column 1 the words. Cell is static, so no menus have to be booted here.
  EXPECT_EQ(D::Cell(Topic::kEditingOwn, 6, 0), "a");
  EXPECT_EQ(D::Cell(Topic::kEditingOwn, 6, 1), "delete stamp");
  EXPECT_EQ(D::Cell(Topic::kPlacingNew, 5, 1), "");
  for (int row = 0; row < D::kRows; ++row) {
    EXPECT_EQ(D::Cell(Topic::kNothing, row, 0), "");
    EXPECT_EQ(D::Cell(Topic::kNothing, row, 1), "");
  }
  // Topic numbers without instructions, negative ones included, give blank cells.
  EXPECT_EQ(D::Cell(17, 0, 1), "");
  EXPECT_EQ(D::Cell(-1, 0, 1), "");
}

}  // namespace
}  // namespace test
