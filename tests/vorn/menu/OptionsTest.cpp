// The options on the sample disc's menus, by pad input: the options menu, the controller set-up, the game settings
// and the credits.

#include "host/card/Card.h"
#include "tests/vorn/menu/SoloMenus.h"
#include "vorn/core/Console.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/ControllerMap.h"
#include "vorn/menu/framework/MetHelpScreen.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/framework/widgets/MetCredits.h"
#include "vorn/menu/screens/MetCreditsScreen.h"
#include "vorn/menu/screens/MetMainScreen.h"
#include "vorn/menu/screens/options/MetConfigControllerScreen.h"
#include "vorn/menu/screens/options/MetOptionsScreens.h"
#include "vorn/render/core/Button.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Text.h"

namespace {

class Options : public test::SoloMenus {
 protected:
  /// From the title screen to the options menu.
  void WalkToOptions() {
    BootToTitle();
    ASSERT_TRUE(TapTo(MetJoy::kStart, "MetMainScreen"));
    for (int i = 0; i < MetMainScreen::kOptions; ++i) Tap(MetJoy::kDown);
    ASSERT_TRUE(TapTo(MetJoy::kCross, "MetConfigOptionsButtonsScreen"));
    ASSERT_EQ(Title(), "CONFIGURATION OPTIONS");
  }
  /// From the options menu to one of its screens, chosen with that pad.
  [[nodiscard]] bool Choose(int button, const char* screen, int pad = 1) {
    for (int i = 0; i < button; ++i) Tap(MetJoy::kDown);
    Tap(MetJoy::kCross, pad);
    return FramesUntil([&] { return Focused(screen); });
  }
  MetConfigControllerScreen& Controller() { return *Screen<MetConfigControllerScreen>("MetConfigControllerScreen"); }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int row = 0; row < MetConfigControllerScreen::kRows; ++row)
      rows.emplace_back(Controller().RowValue(row).View());
    return rows;
  }
  static bool IconShown(const char* name) { return Rnd::Mesh::Find(name)->Showing(); }
};

TEST_F(Options, TheControllerSetUpShowsTheStoredMapAndBlanksADuplicateButton) {
  WalkToOptions();
  ASSERT_TRUE(Choose(MetConfigOptionsButtonsScreen::kController, "MetConfigControllerScreen"));
  EXPECT_EQ(Title(), "PLAYER 1 CONFIGURATION");
  EXPECT_THAT(Rows(),
              testing::ElementsAre("e", "a", "g", "b", "h", "c", "d", "left analog stick", "right analog stick"));
  ASSERT_TRUE(FramesUntil([&] { return Controller().IsActive() && IconShown("dzx_l1_hi.mesh"); }));
  EXPECT_FALSE(IconShown("dzx_square_hi.mesh"));

  // Left on 'e' wraps to 'h' among the shoulder buttons; right on a secondary row's 'd' wraps to 'a'.
  Tap(MetJoy::kLeft);
  EXPECT_EQ(Controller().RowValue(0), "h");
  EXPECT_TRUE(IconShown("dzx_r2_hi.mesh"));
  EXPECT_FALSE(IconShown("dzx_l1_hi.mesh"));
  Tap(MetJoy::kRight);
  EXPECT_EQ(Controller().RowValue(0), "e");
  // Circle restores the defaults; the highlight keeps the row's last button until the row is stepped or left.
  Tap(MetJoy::kLeft);
  Tap(MetJoy::kCircle);
  EXPECT_EQ(Controller().RowValue(0), "e");
  EXPECT_TRUE(IconShown("dzx_r2_hi.mesh"));
  EXPECT_FALSE(IconShown("dzx_l1_hi.mesh"));
  Tap(MetJoy::kDown);
  Tap(MetJoy::kUp);
  EXPECT_TRUE(IconShown("dzx_l1_hi.mesh"));
  EXPECT_FALSE(IconShown("dzx_r2_hi.mesh"));

  // Circle, which row 5 holds, on row 1: leaving the row blanks row 5, and confirm then refuses.
  Tap(MetJoy::kDown);
  Tap(MetJoy::kRight);
  Tap(MetJoy::kRight);
  EXPECT_EQ(Controller().RowValue(1), "c");
  Tap(MetJoy::kDown);
  EXPECT_EQ(Controller().RowValue(5), "o");
  Tap(MetJoy::kCross);
  ASSERT_TRUE(Asked("missingconfigvals"));
  Answer();
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetConfigControllerScreen"); }));
  EXPECT_EQ(Controller().RowValue(5), "o") << "the working copy stays";

  // Circle shows the defaults; back leaves the stored map as it was.
  Tap(MetJoy::kCircle);
  EXPECT_EQ(Controller().RowValue(5), "c");
  Tap(MetJoy::kUp);
  Tap(MetJoy::kLeft);
  ASSERT_TRUE(TapTo(MetJoy::kTriangle, "MetConfigOptionsButtonsScreen"));
  EXPECT_EQ(GlobalSettings::Get()->controllerConfigs[0], ControllerMap());
}

TEST_F(Options, AStoredButtonOutsideItsRowStepsToItsNeighbour) {
  // A card's map may put a face button on a shoulder row, or an input that no choice stands for (shown as the letter
  // before 'a'): left and right step from it by one letter, even out of the eight buttons, which the set-up then lacks.
  const struct {
    int row;
    int stored;
    int key;
    const char* shown;
  } cases[] = {{0, 2, MetJoy::kLeft, "b"}, {0, 2, MetJoy::kRight, "d"},  {0, 3, MetJoy::kRight, "e"},
               {0, 0, MetJoy::kLeft, "`"}, {1, -1, MetJoy::kRight, "a"}, {0, -1, MetJoy::kLeft, "_"}};
  WalkToOptions();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << ", choice " << c.stored);
    ControllerMap stored;
    stored.Assign(c.row, c.stored);
    GlobalSettings::Get()->controllerConfigs[0] = stored;
    ASSERT_TRUE(Choose(MetConfigOptionsButtonsScreen::kController, "MetConfigControllerScreen"));
    ASSERT_TRUE(FramesUntil([&] { return Controller().IsActive(); }));
    ASSERT_EQ(Controller().RowValue(c.row), std::string(1, static_cast<char>('a' + c.stored)));
    for (int i = 0; i < c.row; ++i) Tap(MetJoy::kDown);
    Tap(c.key);
    EXPECT_EQ(Controller().RowValue(c.row), c.shown);
    ASSERT_TRUE(TapTo(MetJoy::kTriangle, "MetConfigOptionsButtonsScreen"));
    ASSERT_TRUE(FramesUntil(
        [&] { return Screen<MetConfigOptionsButtonsScreen>("MetConfigOptionsButtonsScreen")->IsActive(); }));
  }

  // A row left on an input without a choice keeps the set-up from being written.
  ControllerMap stored;
  stored.Assign(6, -1);
  GlobalSettings::Get()->controllerConfigs[0] = stored;
  ASSERT_TRUE(Choose(MetConfigOptionsButtonsScreen::kController, "MetConfigControllerScreen"));
  ASSERT_TRUE(FramesUntil([&] { return Controller().IsActive(); }));
  EXPECT_EQ(Controller().RowValue(6), "`");
  Tap(MetJoy::kCross);
  ASSERT_TRUE(Asked("missingconfigvals"));
  EXPECT_EQ(GlobalSettings::Get()->controllerConfigs[0], stored);
}

TEST_F(Options, OnlyTheControllerThatChoseTheSetUpEditsIt) {
  WalkToOptions();
  renderer->SetMaxPad(4);
  ASSERT_TRUE(Choose(MetConfigOptionsButtonsScreen::kController, "MetConfigControllerScreen", 2));
  EXPECT_EQ(Controller().GetController(), 1);
  EXPECT_EQ(Title(), "PLAYER 2 CONFIGURATION");
  ASSERT_TRUE(FramesUntil([&] { return Controller().IsActive(); }));
  // The first controller's presses do nothing.
  Tap(MetJoy::kLeft, 1);
  Tap(MetJoy::kTriangle, 1);
  EXPECT_EQ(Controller().RowValue(0), "e");
  EXPECT_TRUE(Focused("MetConfigControllerScreen"));
  Tap(MetJoy::kLeft, 2);
  EXPECT_EQ(Controller().RowValue(0), "h");
}

TEST_F(Options, AConfirmedSetUpIsFormattedOntoANewCardAndReadBack) {
  WalkToOptions();
  host::card::Insert({0, 0}, host::card::Inserted::NewUnformatted);
  MetSharedState::Get()->autosave = 1;
  ASSERT_TRUE(Choose(MetConfigOptionsButtonsScreen::kController, "MetConfigControllerScreen"));
  ASSERT_TRUE(FramesUntil([&] { return Controller().IsActive(); }));
  // The expression to the right stick: confirm moves the remix effects to the left one.
  for (int i = 0; i < 7; ++i) Tap(MetJoy::kDown);
  Tap(MetJoy::kRight);
  Tap(MetJoy::kCross);
  EXPECT_EQ(Controller().RowValue(8), "left analog stick");
  ControllerMap expected;
  expected.Assign(7, 9);
  EXPECT_EQ(GlobalSettings::Get()->controllerConfigs[0], expected);
  EXPECT_NE(expected, ControllerMap());

  ASSERT_TRUE(Asked("mem_format_check"));
  Tap(MetJoy::kLeft);
  Answer();
  ASSERT_TRUE(Asked("mem_format_done"));
  Answer();
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetConfigOptionsButtonsScreen"); }));

  // What the card holds is what a later run reads.
  GlobalSettings read;
  MemcardFrontEnd::Get().LoadGlobalSettings(0, read);
  ASSERT_TRUE(FramesUntil([&] { return MemcardFrontEnd::Get().IsIdle(); }));
  EXPECT_EQ(read.controllerConfigs[0], expected);
}

TEST_F(Options, GameSettingsToggleAWorkingCopyThatOnlyConfirmKeeps) {
  WalkToOptions();
  MetSharedState::Get()->autosave = 0;
  GlobalSettings::Get()->options.expansionPack = 7;
  ASSERT_TRUE(Choose(MetConfigOptionsButtonsScreen::kGame, "MetConfigGameOptionsScreen"));
  EXPECT_EQ(Title(), "GAME SETTINGS");
  auto* game = Screen<MetConfigGameOptionsScreen>("MetConfigGameOptionsScreen");
  auto label = [&](int option) {
    return std::string(game->Buttons().GetButton(option)->GetText()->PreWrapText().View());
  };
  EXPECT_EQ(label(0), "STEREO");
  EXPECT_EQ(label(1), "ON");
  Tap(MetJoy::kLeft);
  EXPECT_EQ(label(0), "MONO");
  EXPECT_NE(Rnd::Button::Find("arr_left_01.but")->GetState(), Rnd::Button::kPlain) << "the arrow blinks";
  ASSERT_TRUE(TapTo(MetJoy::kTriangle, "MetConfigOptionsButtonsScreen"));
  EXPECT_EQ(GlobalSettings::Get()->options.stereo, 1);

  // Vibration off, confirmed: without a card in use it goes straight back to the options.
  ASSERT_TRUE(Choose(MetConfigOptionsButtonsScreen::kGame, "MetConfigGameOptionsScreen"));
  Tap(MetJoy::kDown);
  Tap(MetJoy::kRight);
  EXPECT_EQ(label(1), "OFF");
  ASSERT_TRUE(TapTo(MetJoy::kCross, "MetConfigOptionsButtonsScreen"));
  const GameOptions& options = GlobalSettings::Get()->options;
  EXPECT_EQ(options.vibration, 0);
  EXPECT_EQ(options.stereo, 1);
  EXPECT_EQ(options.expansionPack, 7);
}

TEST_F(Options, CreditsRunOutOrEndOnBackAndReturnToTheOptions) {
  WalkToOptions();
  ASSERT_TRUE(Choose(MetConfigOptionsButtonsScreen::kCredits, "MetCreditsScreen"));
  auto* credits = Screen<MetCreditsScreen>("MetCreditsScreen");
  EXPECT_FALSE(renderer->IsVisible(Screen("MetHelpScreen"))) << "the credits hide the help strip";
  ASSERT_GT(credits->EndFrame(), 0.0f);
  ASSERT_GT(credits->Credits()->Count(), 10);
  // Select and the directions do nothing; back ends the credits at once.
  Tap(MetJoy::kCross);
  Tap(MetJoy::kDown);
  EXPECT_TRUE(Focused("MetCreditsScreen"));
  ASSERT_TRUE(TapTo(MetJoy::kTriangle, "MetConfigOptionsButtonsScreen"));
  EXPECT_TRUE(renderer->IsVisible(Screen("MetHelpScreen")));
  for (int n = 1; n <= credits->Credits()->Count(); ++n) {
    const Rnd::Text* text = Rnd::Text::Find(MakeString("ctxt_%3.3i", n));
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->Showing()) << n;
  }

  // Left alone, they leave a little after the scroll has ended.
  ASSERT_TRUE(Choose(MetConfigOptionsButtonsScreen::kCredits, "MetCreditsScreen"));
  const float start = renderer->GetClock();
  ASSERT_TRUE(FramesUntil([&] { return credits->IsLeaving(); }, 20000));
  const float ran = renderer->GetClock() - start;
  EXPECT_GT(ran, credits->EndFrame() + MetCreditsScreen::kLinger);
  EXPECT_LT(ran, credits->EndFrame() + MetCreditsScreen::kLinger + 20);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetConfigOptionsButtonsScreen"); }));
}

}  // namespace
