// The online screens that stand alone, on the sample disc's menus: the lobby server's settings and the screen that
// explains a network interruption.

#include <string>

#include "host/card/Card.h"
#include "tests/vorn/menu/SoloMenus.h"
#include "vorn/core/msg/MenuMsgs.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/framework/MetKeyboardScreen.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/online/MetNetSettingsScreen.h"

namespace {

// Both tests begin at the title screen. The settings pointer stays null until OpenSettings has
// run, so a test that skips that helper must not use it.
class NetScreens : public test::SoloMenus {
 protected:
  void SetUp() override { BootToTitle(); }
  // Turns autosave on and puts a newly formatted card in before the screen opens, so that whatever
  // SettingsSaved finds later was written during this visit.
  void OpenSettings() {
    MetSharedState::Get()->autosave = 1;
    host::card::Insert({0, 0}, host::card::Inserted::NewFormatted);
    ASSERT_TRUE(TapTo(MetJoy::kStart, "MetMainScreen"));
    Screen("MetMainScreen")->ShowScreen("MetNetSettingsScreen");
    Screen("MetMainScreen")->FocusScreen("MetNetSettingsScreen");
    ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetSettingsScreen"); }));
    settings = Screen<MetNetSettingsScreen>("MetNetSettingsScreen");
  }

  MetNetSettingsScreen* settings = nullptr;
};

TEST_F(NetScreens, AnEditedServerSettingIsSavedAndBackingOutSavesNothing) {
  OpenSettings();
  EXPECT_EQ(Title(), "NET SETTINGS");
  EXPECT_EQ(settings->Buttons().GetSelected(), MetNetSettingsScreen::kAddress);
  // Changed while the screen is already open. The keyboard is confirmed without typing and the
  // port must still be 4123 afterwards, so the text offered for editing has to be read after this
  // point, not kept from the screen's entry.
  GlobalSettings::Get()->netPort = "4123";
  // The port, confirmed unchanged on the keyboard, is still an edit and saved.
  Tap(MetJoy::kDown);
  EXPECT_EQ(settings->Buttons().GetSelected(), MetNetSettingsScreen::kPort);
  ASSERT_TRUE(TapTo(MetJoy::kCross, "MetKeyboardScreen"));
  EXPECT_EQ(settings->Editing(), MetNetSettingsScreen::kPort);
  auto* keyboard = Screen<MetKeyboardScreen>("MetKeyboardScreen");
  // With ENTER highlighted from the start, a single cross confirms the text as it stands. The
  // confirm then leads to the main menu, not back to the settings.
  EXPECT_STREQ(keyboard->HighlightedKey(), "ENTER");
  ASSERT_TRUE(TapTo(MetJoy::kCross, "MetMainScreen"));
  EXPECT_EQ(GlobalSettings::Get()->netPort, "4123");
  EXPECT_TRUE(SettingsSaved());

  // Back without an edit saves nothing, and the address button is selected again.
  host::card::Insert({0, 0}, host::card::Inserted::NewFormatted);
  Screen("MetMainScreen")->ShowScreen("MetNetSettingsScreen");
  Screen("MetMainScreen")->FocusScreen("MetNetSettingsScreen");
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetSettingsScreen"); }));
  EXPECT_EQ(settings->Buttons().GetSelected(), MetNetSettingsScreen::kAddress);
  ASSERT_TRUE(TapTo(MetJoy::kTriangle, "MetMainScreen"));
  // The card was replaced before this second visit; otherwise the save from the first half would
  // still be found here.
  EXPECT_FALSE(SettingsSaved());
}

TEST_F(NetScreens, ANetworkInterruptionExplainsTheFirstEventAndReturnsToTheLobbyOrTheConnectScreen) {
  ASSERT_TRUE(AddStandIn("MetNetMainScreen"));
  ASSERT_TRUE(AddStandIn("MetNetLobrinScreen"));
  struct Case {
    std::vector<int> events;  ///< message type ids
    const char* key;
    const char* next;
  };
  // Where two events are listed, the key belongs to the first. A lost lobby followed by a killed
  // game gives net_connect_failure, while the killed game alone gives game_connect_failure. Only
  // the lost lobby leads to MetNetLobrinScreen.
  const Case cases[] = {
      {{LobbyConnectionLostMsg::kTypeId, KillGameConnectionMsg::kTypeId}, "net_connect_failure", "MetNetLobrinScreen"},
      {{KillGameConnectionMsg::kTypeId}, "game_connect_failure", "MetNetMainScreen"},
      {{MetGameAbortedMsg::kTypeId, MetNetBootedMsg::kTypeId}, "host_aborted", "MetNetMainScreen"},
      {{MetNetBootedMsg::kTypeId}, "booted", "MetNetMainScreen"},
      {{MetIncompatibleGameMsg::kTypeId}, "internet_incompatible", "MetNetMainScreen"},
  };
  for (const Case& c : cases) {
    // The events of a case are all received before a frame runs, so the menus meet them together.
    for (int type : c.events) {
      if (type == LobbyConnectionLostMsg::kTypeId) renderer->Receive(LobbyConnectionLostMsg());
      if (type == KillGameConnectionMsg::kTypeId) renderer->Receive(KillGameConnectionMsg());
      if (type == MetGameAbortedMsg::kTypeId) renderer->Receive(MetGameAbortedMsg());
      if (type == MetNetBootedMsg::kTypeId) renderer->Receive(MetNetBootedMsg(7));
      if (type == MetIncompatibleGameMsg::kTypeId) renderer->Receive(MetIncompatibleGameMsg());
    }
    ASSERT_TRUE(FramesUntil([&] { return Focused("MetMsgScreen"); })) << c.key;
    EXPECT_EQ(MetMsgScreen::Get()->GetKey(), c.key);
    EXPECT_FALSE(renderer->HasNetEvent()) << "the events that came together are cleared with the first";
    // The error screen may still be visible or still be active behind the box; only both at once
    // fails.
    EXPECT_FALSE(renderer->IsVisible(Screen("MetNetErrorScreen")) && Screen("MetNetErrorScreen")->IsActive());
    Tap(MetJoy::kCross);
    ASSERT_TRUE(FramesUntil([&] { return Focused(c.next); })) << c.key;
  }
}

}  // namespace
