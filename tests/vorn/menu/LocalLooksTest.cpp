// The screens of local play as the player sees them. VORN_TEST_SHOTS names a folder for the pictures.

#include <cstdlib>

#include "host/gfx/Display.h"
#include "host/gfx/Picture.h"
#include "tests/support/Playthrough.h"
#include "tests/vorn/menu/ScreenTest.h"
#include "vorn/game/GameParams.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/screens/MetLocalScreens.h"
#include "vorn/profile/avatar/MetPersonaData.h"

namespace test {
namespace {

class LocalLooks : public ScreenTest {
 protected:
  LocalLooks() : ScreenTest(true) {}

  void ShowAlone(const char* name) {
    listener->ShowScreen(name);
    listener->FocusScreen(name);
    FramesFor(400);
  }
  void HideAgain(const char* name) {
    listener->HideScreen(name);
    FramesFor(400);
  }
};

TEST_F(LocalLooks, TheTipsPagesAndTheCharacterChoiceFillTheScreenBetweenTitleAndHelp) {
  Boot();
  TheApp().GetGameManager()->SetPlayMode(static_cast<int>(PlayMode::Local));
  listener->ShowScreen("MetHelpScreen");
  for (int page = 1; page <= 5; ++page) {
    const std::string name = "MetMultiTips" + std::to_string(page) + "Screen";
    ShowAlone(name.c_str());
    const host::gfx::Picture shot = Shot("multi_tip_" + std::to_string(page));
    // The page's face and texts in the middle of the screen.
    EXPECT_GT(LitShare(shot, {.x = 80, .y = 140, .width = 480, .height = 220}), 0.02) << page;
    HideAgain(name.c_str());
  }
  for (int players = 2; players <= 4; ++players) {
    MetSharedState& state = *MetSharedState::Get();
    state.autosave = 0;
    state.localPlayers = players;
    state.nextScreen = "MetLocNumPlayScreen";
    ShowAlone("MetLocPickCharScreen");
    ASSERT_EQ(dynamic_cast<MetLocPickCharScreen*>(MetScreen::FindScreen("MetLocPickCharScreen"))->LaidOutPlayers(),
              players);
    const host::gfx::Picture shot = Shot("character_loc_" + std::to_string(players) + "p");
    // The outermost columns stand inside the screen, clear of the side panels.
    EXPECT_GT(LitShare(shot, {.x = 320 - 60 * players, .y = 150, .width = 20, .height = 150}), 0.05) << players;
    EXPECT_LT(LitShare(shot, {.x = 0, .y = 150, .width = 40, .height = 150}), 0.2) << players;
    HideAgain("MetLocPickCharScreen");
  }
}

}  // namespace
}  // namespace test
