// The online road on the sample disc's menus, by pad input and the lobby's messages: the connect screen and the
// welcome screen.

#include <string>

#include "tests/vorn/menu/SoloMenus.h"
#include "vorn/core/msg/MenuMsgs.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/game/GlobalSettings.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/menu/framework/MetScreenRegistry.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/online/MetNetLobrinScreen.h"
#include "vorn/menu/online/MetNetWelcomeScreen.h"
#include "vorn/net/lobby/LobbyMsgs.h"
#include "vorn/render/core/Button.h"

namespace {

class NetRoad : public test::SoloMenus {
 protected:
  void SetUp() override {
    BootToTitle();
    for (const char* name : {"MetNetServerScreen", "MetNetMainScreen"}) ASSERT_TRUE(AddStandIn(name));
  }
  void Open(const char* name) {
    Screen("MetMainScreen")->ShowScreen(name);
    Screen("MetMainScreen")->FocusScreen(name);
    ASSERT_TRUE(FramesUntil([&] { return Focused(name); })) << name;
  }
  /// Comes to the welcome screen as the server screen does after the log-in.
  void Arrive() {
    MetSharedState::Get()->nextScreen = "MetNetServerScreen";
    Screen("MetMainScreen")->ShowScreen("MetNetWelcomeScreen");
    Screen("MetMainScreen")->FocusScreen("MetNetWelcomeScreen");
    ASSERT_TRUE(Showing("net_get_news"));
  }
  /// Triangle on the lobby, YES to leaving the internet, and the disconnection's answer.
  void LeaveTheInternet() {
    Tap(MetJoy::kTriangle);
    ASSERT_TRUE(Asked("internet_disconnect"));
    Tap(MetJoy::kRight);
    Tap(MetJoy::kCross);  // YES
    ASSERT_TRUE(Showing("internet_disconnecting"));
    renderer->Receive(InternetDisconnectAttemptMsg());
  }
};

TEST_F(NetRoad, ConnectingCreatesTheManagerWithTheSettingsAndHandsOverToTheServerScreen) {
  GlobalSettings::Get()->netIPAddress = "*127.0.0.1";
  GlobalSettings::Get()->netPort = "4100";
  Open("MetNetLobrinScreen");
  EXPECT_EQ(Title(), "VORNNET PORTAL");
  EXPECT_EQ(TextOf("nlbr_message.txt"), "Press X button to connect to Lobby server.");
  Tap(MetJoy::kCross);
  ASSERT_TRUE(Showing("vornnet_connect"));
  ASSERT_EQ(Manager().netEndpoints.size(), 1u);
  EXPECT_EQ(Manager().netEndpoints[0], "*127.0.0.1:4100");
  renderer->Receive(LSConnectResultMsg(1, 0));
  // The server screen begins by asking the lobby for its locations.
  ASSERT_TRUE(Showing("net_get_locations"));
  EXPECT_EQ(MetSharedState::Get()->nextScreen, "MetNetLobrinScreen");
}

TEST_F(NetRoad, AConnectFailureTakesTheLobbyDownAndThenReturnsHereOrToTheMainMenu) {
  // Another reason: the lobby goes down at once, CONTINUE comes only once it is gone, and this screen returns.
  Open("MetNetLobrinScreen");
  Tap(MetJoy::kCross);
  ASSERT_TRUE(Showing("vornnet_connect"));
  renderer->Receive(LSConnectResultMsg(0, 2));
  ASSERT_TRUE(Showing("vornnet_connect_failure"));
  EXPECT_EQ(Manager().netLeaves, 1);
  EXPECT_EQ(ButtonsOfBox(), 0);
  renderer->Receive(LobbyConnectionLostMsg());
  EXPECT_FALSE(renderer->HasNetEvent()) << "a lost lobby during the failure leaves no event";
  renderer->Receive(MetNetLobbyDisconnectMsg());
  // The box without buttons lingers a moment, then comes back with CONTINUE.
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetMsgScreen") && ButtonsOfBox() == 1; }));
  EXPECT_EQ(MetMsgScreen::Get()->GetKey(), "vornnet_connect_failure");
  Tap(MetJoy::kCross);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetLobrinScreen"); }));

  // Reason 1: CONTINUE first, then the lobby and the internet connection go down, and the main menu returns.
  Tap(MetJoy::kCross);
  ASSERT_TRUE(Showing("vornnet_connect"));
  renderer->Receive(LSConnectResultMsg(0, 1));
  ASSERT_TRUE(Asked("vornnet_connect_failure_dns"));
  EXPECT_EQ(Manager().netLeaves, 1);
  Tap(MetJoy::kCross);
  ASSERT_TRUE(Showing("vornnet_connect_failure_dns_2"));
  EXPECT_EQ(Manager().netLeaves, 2);
  renderer->Receive(MetNetLobbyDisconnectMsg());
  ASSERT_TRUE(Showing("internet_disconnecting"));
  renderer->Receive(InternetDisconnectAttemptMsg());
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetMainScreen"); }));
}

TEST_F(NetRoad, BackOnTheConnectNoticeCancelsAndBackOnTheScreenOffersToLeaveTheInternet) {
  Open("MetNetLobrinScreen");
  Tap(MetJoy::kCross);
  ASSERT_TRUE(Asked("vornnet_connect"));
  Tap(MetJoy::kTriangle);
  ASSERT_TRUE(Showing("cancel_vornnet_request"));
  EXPECT_EQ(Manager().netLeaves, 1);
  EXPECT_EQ(ButtonsOfBox(), 0);
  renderer->Receive(MetNetLobbyDisconnectMsg());
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetMsgScreen") && ButtonsOfBox() == 1; }));
  EXPECT_EQ(MetMsgScreen::Get()->GetKey(), "cancel_vornnet_request");
  Tap(MetJoy::kCross);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetLobrinScreen"); }));

  Tap(MetJoy::kTriangle);
  ASSERT_TRUE(Asked("internet_disconnect"));
  Tap(MetJoy::kCross);  // NO
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetLobrinScreen"); }));
  LeaveTheInternet();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetMainScreen"); }));
}

TEST_F(NetRoad, LeavingTheInternetInNetworkPlayWithAnotherAlbumInTheDriveAsksForTheStartUpDisc) {
  const struct {
    int playMode;
    int albumShift;
  } cases[] = {{3, 0}, {1, 1}, {3, 1}};  // the disc swap last: it takes the menus over
  for (const auto& c : cases) {
    Manager().SetPlayMode(c.playMode);
    GlobalSettings::Get()->albumNumber += c.albumShift;
    MetSharedState::Get()->nextScreen = "";
    Open("MetNetLobrinScreen");
    LeaveTheInternet();
    if (HasFatalFailure()) return;
    const bool swap = c.playMode == 3 && c.albumShift != 0;
    if (swap) {
      // The disc swap begins by asking the player to get the start-up disc ready.
      ASSERT_TRUE(FramesUntil([&] { return MetMsgScreen::Get()->GetKey() == "expansion_prepare"; }));
      EXPECT_FALSE(Shown("MetHelpScreen"));
      EXPECT_EQ(MetSharedState::Get()->nextScreen, "MetNetLobrinScreen");
    } else {
      ASSERT_TRUE(FramesUntil([&] { return Focused("MetMainScreen"); })) << c.playMode << " " << c.albumShift;
      EXPECT_NE(MetMsgScreen::Get()->GetKey(), "expansion_prepare");
      // The main menu's entry ends by leaving the play mode.
      ASSERT_TRUE(FramesUntil([&] { return !Screen("MetMainScreen")->IsEntering(); }));
    }
    GlobalSettings::Get()->albumNumber -= c.albumShift;
  }
}

TEST_F(NetRoad, TheWelcomeScreenFetchesTheNewsOnceAndLeadsToTheLobbyTheTipsOrBackToTheConnectScreen) {
  Arrive();
  renderer->Receive(LobbyAnnouncementListResultMsg("Servers are up.\n"));
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetWelcomeScreen"); }));
  auto* welcome = Screen<MetNetWelcomeScreen>("MetNetWelcomeScreen");
  EXPECT_EQ(Title(), "VORNNET: WELCOME SCREEN");
  EXPECT_EQ(TextOf("nw_news.txt"), "Servers are up.\n");
  EXPECT_EQ(welcome->Buttons().GetSelected(), MetNetWelcomeScreen::kChatroom);
  EXPECT_TRUE(MetSharedState::Get()->nextScreen.Empty());

  // The game tips and back: no second fetch.
  Tap(MetJoy::kDown);
  ASSERT_TRUE(TapTo(MetJoy::kCross, "MetNetGameTips1Screen"));
  ASSERT_TRUE(TapTo(MetJoy::kTriangle, "MetNetWelcomeScreen"));
  EXPECT_EQ(TextOf("nw_news.txt"), "Servers are up.\n");
  ASSERT_TRUE(TapTo(MetJoy::kCross, "MetNetMainScreen"));

  // With another album in the drive the tips are out of reach.
  GlobalSettings::Get()->albumNumber += 1;
  Open("MetNetWelcomeScreen");
  EXPECT_EQ(welcome->Buttons().GetButton(MetNetWelcomeScreen::kGameTips)->GetState(), Rnd::Button::kDisabled);
  Tap(MetJoy::kDown);
  EXPECT_EQ(welcome->Buttons().GetSelected(), MetNetWelcomeScreen::kChatroom);
  GlobalSettings::Get()->albumNumber -= 1;

  // Back asks; NO stays, YES leaves the lobby and returns to the connect screen once it is gone.
  Tap(MetJoy::kTriangle);
  ASSERT_TRUE(Asked("lobby_disconnect"));
  Tap(MetJoy::kCross);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetWelcomeScreen"); }));
  EXPECT_EQ(Manager().netLeaves, 0);
  Tap(MetJoy::kTriangle);
  ASSERT_TRUE(Asked("lobby_disconnect"));
  Tap(MetJoy::kRight);
  Tap(MetJoy::kCross);
  ASSERT_TRUE(Showing("lobby_disconnecting"));
  EXPECT_EQ(Manager().netLeaves, 1);
  renderer->Receive(MetNetLobbyDisconnectMsg());
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetLobrinScreen"); }));
}

TEST_F(NetRoad, AnAnnouncementListWithoutAnnouncementsStillClosesTheNotice) {
  Arrive();
  renderer->Receive(LobbyAnnouncementListEndMsg());
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetWelcomeScreen"); }));
  EXPECT_EQ(TextOf("nw_news.txt"), "");
}

}  // namespace
