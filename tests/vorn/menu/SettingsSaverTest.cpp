// The settings saver and the tutorial choice on the sample disc's menus.

#include "host/card/Card.h"
#include "tests/vorn/menu/SoloMenus.h"
#include "vorn/game/GameParams.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/screens/options/MetGlobalSettingsSaverScreen.h"
#include "vorn/profile/avatar/MetPersonaData.h"

namespace {

class SettingsSaver : public test::SoloMenus {
 protected:
  /// Boots past the card check, arranges the card and the flags, then starts a save that is to end on the tutorial
  /// choice.
  void Save(const std::function<void()>& arrange) {
    BootToTitle();
    // Runs after the boot, so the boot's own card check and settings read do not see or overwrite
    // what the test arranges.
    arrange();
    // The first screen of the list gets the focus at the end; the second is merely shown beside
    // it.
    MetGlobalSettingsSaverScreen::SaveSettings({"MetTutorialScreen", "MetLeftGizmoScreen"});
  }
};

// With autosave at 0 no question may come up: the test answers no box, so one that waited for
// input would keep the focus from the tutorial choice.
TEST_F(SettingsSaver, WithoutACardInUseItShowsTheNextScreensAtOnce) {
  Save([] { MetSharedState::Get()->autosave = 0; });
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetTutorialScreen"); }));
  EXPECT_TRUE(Shown("MetLeftGizmoScreen") || renderer->IsVisible(Screen("MetLeftGizmoScreen")));
  EXPECT_FALSE(SettingsSaved());
}

TEST_F(SettingsSaver, AnUnformattedCardIsFormattedAfterYesAndTheSettingsAreSavedToIt) {
  Save([] {
    host::card::Insert({0, 0}, host::card::Inserted::NewUnformatted);
    MetSharedState::Get()->autosave = 1;
    GlobalSettings::Get()->tutorialComplete = true;
  });
  ASSERT_TRUE(Asked("mem_format_check"));
  // NO asks again.
  Answer();
  ASSERT_TRUE(Asked("mem_format_check"));
  // NO is highlighted when the box opens, as the confirm above showed, so one step to the left
  // reaches YES.
  Tap(MetJoy::kLeft);
  Answer();
  ASSERT_TRUE(Asked("mem_format_done"));
  Answer();
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetTutorialScreen"); }));
  ASSERT_TRUE(SettingsSaved());
  EXPECT_EQ(renderer->IsVisible(Screen("MetGlobalSettingsSaverScreen")), false);

  // Switched on again, the menus read the saved settings back from the card.
  renderer.reset();
  // What these two static calls clear outlives the renderer object, so the old renderer goes
  // first, then the flags, and then a new one boots as if for the first time.
  MetRenderer::ResetFirstReturn();
  MetKeloScreen::ResetRunFlags();
  renderer = std::make_unique<MetRenderer>();
  // The flag was set to true earlier in this test. Finding it false before the second boot proves
  // that the true value after it was read from the card.
  EXPECT_FALSE(GlobalSettings::Get()->tutorialComplete);
  BootToTitle();
  EXPECT_TRUE(GlobalSettings::Get()->tutorialComplete);
}

TEST_F(SettingsSaver, ASaveWithoutACardOffersToGoOnWithoutSaving) {
  Save([] {
    host::card::Remove({0, 0});
    MetSharedState::Get()->autosave = 1;
  });
  ASSERT_TRUE(Asked("mem_check"));
  // RETRY checks again and asks again; CONTINUE goes on.
  Answer();
  ASSERT_TRUE(Asked("mem_check"));
  // RETRY is highlighted first, so one step to the right reaches CONTINUE.
  Tap(MetJoy::kRight);
  Answer();
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetTutorialScreen"); }));
}

TEST_F(SettingsSaver, ATutorialIsASoloGameOnAPreMadeCharacter) {
  BootToTitle();
  // Starts from local play on purpose: the checks below expect the tutorial to switch the mode to
  // solo by itself.
  Manager().SetPlayMode(static_cast<int>(PlayMode::Local));
  MetScreen* title = Screen("MetLogoScreen");
  title->ShowScreen("MetTutorialScreen");
  title->FocusScreen("MetTutorialScreen");
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetTutorialScreen"); }));
  Tap(MetJoy::kDown);
  Tap(MetJoy::kCross);
  ASSERT_TRUE(FramesUntil([&] { return Shown("MetLoadGameScreen"); }));
  EXPECT_EQ(TextOf("event.txt"), "TUTORIAL");
  const GameParams& params = *Manager().GetGameParams();
  EXPECT_EQ(params.level, "tutorialrmx");
  EXPECT_EQ(params.kind, static_cast<int>(GameKind::Jam));
  EXPECT_EQ(params.difficulty, 0);
  EXPECT_EQ(params.arena, MetSessionTable::SoloArenas().front().name);
  EXPECT_EQ(Manager().GetPlayMode(), static_cast<int>(PlayMode::Solo));
  // The test adds no player, so this one persona was supplied by the tutorial choice.
  EXPECT_EQ(Manager().personas.size(), 1u);
  ASSERT_TRUE(FramesUntil([&] { return MetSharedState::Get()->menuMode == MetMenuMode::Tutorial; }, 600));
}

}  // namespace
