// The screens of chatting, hosting and the launch rooms as the player sees them. VORN_TEST_SHOTS names a folder for
// the pictures.

#include "host/gfx/Picture.h"
#include "tests/support/Playthrough.h"
#include "tests/vorn/menu/ScreenTest.h"
#include "tests/vorn/menu/online/NetRoomMenus.h"
#include "vorn/menu/framework/MetSharedState.h"
#include "vorn/render/core/View.h"

namespace test {
namespace {

/// The yellow of the rank pictures' bars.
constexpr uint32_t kRankColour = 0x33D9FF;

/// The row of a player who is not ready, whose name comes near-black: its plate is light enough to read it on.
void ExpectDarkLettersOnALightPlate(const host::gfx::Picture& picture, Area row) {
  EXPECT_GT(LitShare(picture, row), 0.5) << row.x << "," << row.y << ": the plate";
  EXPECT_LT(LitShare(picture, row), 0.97) << row.x << "," << row.y << ": the letters";
}

class NetRoomLooks : public ScreenTest {
 protected:
  NetRoomLooks() : ScreenTest(true) {
    NetManager::SetFactory([](const VornAppearance&, const ZuStr&) -> std::unique_ptr<NetManager> {
      auto net = std::make_unique<FakeNet>();
      net->SetPlayer(0, "hostess", 2);
      net->SetPlayer(1, "rocco", 1);
      net->SetPlayer(2, "zed", 2);
      net->gameChat.log.Add("hostess", 0, "welcome to the room, two more songs and we go");
      net->gameChat.log.Add("rocco", 1, "ready in a minute");
      net->lobbyChat.log.Add("ann", -1, "anyone up for a jam?");
      net->rooms = {{1, "Lobby", 3, 32}, {2, "Alpha", 1, 32}, {3, "Beta", 0, 8}};
      return net;
    });
  }
  ~NetRoomLooks() override { NetManager::SetFactory(nullptr); }

  void SetUpNet() {
    GameManager& game = *TheApp().GetGameManager();
    game.CreateNetManager("*127.0.0.1:1");
    game.SetPlayMode(static_cast<int>(PlayMode::Net));
    game.SetGameParams(FirstNetGame(*game.GetGameParams()));
    net = static_cast<FakeNet*>(game.GetNetManager());
  }
  void Show(std::initializer_list<const char*> names) {
    for (const char* name : names) listener->ShowScreen(name);
    listener->FocusScreen(*names.begin());
    FramesFor(500);
  }
  void Hide(std::initializer_list<const char*> names) {
    for (const char* name : names) listener->HideScreen(name);
    FramesFor(500);
  }

  FakeNet* net = nullptr;
};

TEST_F(NetRoomLooks, TheHostSetUpTheLaunchRoomAndTheLobbyChatFillTheirPlaces) {
  Boot();
  SetUpNet();
  // The title screen gives way, as it does on the road to online play.
  listener->HideScreen("MetLogoScreen");
  FramesFor(500);
  for (const char* menu : {"MetMainScreen", "MetLeftGizmoSmallScreen"}) listener->HideScreen(menu);
  FramesFor(500);
  for (const char* menu : {"MetNetSettingsScreen", "MetLeftGizmoScreen"}) listener->HideScreen(menu);
  listener->ShowScreen("MetHelpScreen");
  listener->ShowScreen("MetScreenTitleScreen");

  Show({"MetNetHostingScreen"});
  const host::gfx::Picture hosting = Shot("net_hosting");
  // The rows on the left and the song and arena on the right.
  EXPECT_GT(LitShare(hosting, {.x = 40, .y = 130, .width = 240, .height = 160}), 0.05);
  EXPECT_GT(LitShare(hosting, {.x = 360, .y = 130, .width = 220, .height = 160}), 0.05);
  Hide({"MetNetHostingScreen"});

  MetSharedState::Get()->nextScreen = "";
  Show({"MetNetLaunchHostScreen"});
  const host::gfx::Picture room = Shot("net_chat_host");
  // The buttons under the title, the session panel and the chat below.
  EXPECT_GT(LitShare(room, {.x = 40, .y = 110, .width = 560, .height = 30}), 0.05);
  EXPECT_GT(LitShare(room, {.x = 40, .y = 160, .width = 560, .height = 100}), 0.03);
  EXPECT_GT(LitShare(room, {.x = 40, .y = 280, .width = 560, .height = 80}), 0.02);
  // Each player's rank picture shows its bars, not a filled square.
  const Area firstRank{.x = 472, .y = 178, .width = 16, .height = 16};
  EXPECT_GT(ColourShare(room, kRankColour, firstRank), 0.005);
  EXPECT_LT(ColourShare(room, kRankColour, firstRank), 0.5);
  ExpectDarkLettersOnALightPlate(room, {.x = 484, .y = 198, .width = 100, .height = 10});
  listener->FocusScreen("MetNetLaunchHostScreen");
  FramesFor(50);
  for (int i = 0; i < 2; ++i) renderer->GetFocusScreen()->HandleInput({.type = MetMenuEventType::Left, .pad = 1});
  FramesFor(400);
  const host::gfx::Picture players = Shot("net_chat_host_players");
  const Area highlightedRank{.x = 474, .y = 185, .width = 32, .height = 30};
  EXPECT_GT(ColourShare(players, kRankColour, highlightedRank), 0.005);
  EXPECT_LT(ColourShare(players, kRankColour, highlightedRank), 0.5);
  ExpectDarkLettersOnALightPlate(players, {.x = 60, .y = 188, .width = 200, .height = 12});
  Hide({"MetNetLaunchHostScreen", "MetNetLaunchPlayerScreen", "MetNetChatLaunchScreen"});

  net->host = false;
  Show({"MetNetLaunchClientScreen"});
  Shot("net_chat_guest");
  Hide({"MetNetLaunchClientScreen", "MetNetLaunchSessionScreen", "MetNetChatLaunchScreen"});

  Show({"MetNetMainScreen"});
  Shot("net_main_lobby_chat");
  Hide({"MetNetMainScreen", "MetNetChatMainScreen"});
  Show({"MetNetMainChatroomsScreen", "MetNetChatMainScreen"});
  const host::gfx::Picture rooms = Shot("net_main_chatrooms");
  EXPECT_GT(LitShare(rooms, {.x = 200, .y = 80, .width = 300, .height = 120}), 0.03);
  Hide({"MetNetMainChatroomsScreen"});
  Show({"MetNetMainNewChatScreen"});
  Shot("net_main_newchat");
}

}  // namespace
}  // namespace test
