// The launch rooms: readiness, launching, sharing a song with the guests, and the ways out.

#include "tests/vorn/menu/online/NetRoomMenus.h"
#include "vorn/core/msg/MenuMsgs.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/widgets/MetButtonList.h"
#include "vorn/menu/online/rooms/MetNetChatScreens.h"
#include "vorn/menu/online/rooms/MetNetHostingScreen.h"
#include "vorn/menu/online/rooms/MetNetLaunchRooms.h"
#include "vorn/render/core/Button.h"

namespace test {
namespace {

using HostButton = MetNetLaunchHostScreen::Button;

class LaunchRoom : public NetRoomMenus {
 protected:
  void SetUp() override {
    NetRoomMenus::SetUp();
    Game().SetGameParams(FirstNetGame(*Game().GetGameParams()));
    Net().SetPlayer(0, "hostess", 2);
  }
  void UseCustomRemix() {
    GameParams params = *Game().GetGameParams();
    params.loadinggame = 1;
    params.kind = static_cast<int>(GameKind::Jam);
    params.custom = "Night Mix";
    Game().SetGameParams(params);
  }
  void OpenHost() {
    Net().host = true;
    ASSERT_TRUE(Open("MetNetLaunchHostScreen"));
    room = Screen<MetNetLaunchHostScreen>("MetNetLaunchHostScreen");
    Frames(2);
  }
  void OpenGuest() {
    Net().host = false;
    ASSERT_TRUE(Open("MetNetLaunchClientScreen"));
    guest = Screen<MetNetLaunchClientScreen>("MetNetLaunchClientScreen");
    Frames(2);
  }
  int State(int button) const { return room->Buttons().GetButton(button)->GetState(); }
  /// Moves to a button with left or right and confirms it.
  void Choose(MetNetLaunchRoom& on, int button) {
    for (int i = 0; i < 6 && on.Buttons().GetSelected() != button; ++i) Send(MetMenuEventType::Right);
    ASSERT_EQ(on.Buttons().GetSelected(), button);
    Send(MetMenuEventType::Select);
  }
  /// A whole share reaches a guest's room faster than the room can leave.
  void ShareAtOnce(bool shareOnly) {
    renderer->Receive(MetNetReceiveShareMsg("hostess", shareOnly));
    renderer->Receive(MetNetShareProgressMsg(1.0f));
    renderer->Receive(MetNetShareSuccessMsg());
  }
  bool FocusIs(const char* name) const { return renderer->GetFocusScreen() == MetScreen::FindScreen(name); }

  MetNetLaunchHostScreen* room = nullptr;
  MetNetLaunchClientScreen* guest = nullptr;
};

TEST_F(LaunchRoom, LaunchWaitsUntilEveryPlayerIsReadyAndTheLaunchLeadsToTheLoadScreen) {
  Net().SetPlayer(1, "guest", 1);
  OpenHost();
  EXPECT_EQ(Title(), "HOST LAUNCHPAD");
  EXPECT_EQ(Net().statuses, std::vector<int>{2});
  EXPECT_TRUE(Shown("MetNetChatLaunchScreen"));
  EXPECT_TRUE(Shown("MetNetLaunchSessionScreen"));
  // Not ready: LAUNCH is disabled and the selection has moved off it; SHARE stays off for a game that is not custom.
  EXPECT_EQ(State(HostButton::kLaunch), Rnd::Button::kDisabled);
  EXPECT_EQ(State(HostButton::kShare), Rnd::Button::kDisabled);
  EXPECT_EQ(room->Buttons().GetSelected(), HostButton::kEdit);

  Net().SetPlayer(1, "guest", 2);
  Frame();
  EXPECT_EQ(State(HostButton::kLaunch), Rnd::Button::kPlain);
  EXPECT_EQ(State(HostButton::kShare), Rnd::Button::kDisabled);
  Send(MetMenuEventType::Left);
  EXPECT_EQ(room->Buttons().GetSelected(), HostButton::kLaunch);
  Send(MetMenuEventType::Select);
  ASSERT_TRUE(FramesUntil([&] { return Game().launches == 1; }));
  // The room stays until the launch message comes.
  Frames(30);
  EXPECT_TRUE(renderer->IsVisible(room));
  Deliver(MetStartNetLaunchMsg());
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetLoadGameScreen"); }));
  EXPECT_EQ(MetSharedState::Get()->nextScreen, "MetNetLaunchHostScreen");
}

TEST_F(LaunchRoom, ACustomGameSharesItsSongBeforeTheLaunchAndAShareOnlyReturnsToTheRoom) {
  UseCustomRemix();
  Net().SetPlayer(1, "guest", 2);
  for (const bool shareOnly : {false, true}) {
    OpenHost();
    EXPECT_EQ(State(HostButton::kShare), shareOnly ? Rnd::Button::kPlain : Rnd::Button::kPlain);
    Choose(*room, shareOnly ? HostButton::kShare : HostButton::kLaunch);
    ASSERT_TRUE(BoxOpens("net_share")) << shareOnly;
    EXPECT_EQ(BoxText(), "Sharing \"Night Mix\" custom remix.\n\n 0% completed.");
    ASSERT_EQ(Net().shares.back(), std::make_pair(std::string("Night Mix"), shareOnly));
    Deliver(MetNetShareProgressMsg(0.505f));
    // Each report opens the box again with its new text.
    EXPECT_TRUE(MetMsgScreen::Get()->IsEntering());
    EXPECT_EQ(BoxText(), "Sharing \"Night Mix\" custom remix.\n\n 50% completed.");
    EXPECT_EQ(room->SharePercent(), 50);
    Deliver(MetNetShareSuccessMsg());
    if (shareOnly) {
      ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetLaunchHostScreen"); }));
      EXPECT_EQ(Game().launches, 1);
      continue;
    }
    // The launch begins once the box has closed; input stays off until the load screen.
    ASSERT_TRUE(FramesUntil([&] { return Game().launches == 1; }));
    EXPECT_FALSE(renderer->GetInputEnabled());
    Deliver(MetStartNetLaunchMsg());
    ASSERT_TRUE(FramesUntil([&] { return FocusIs("MetLoadGameScreen"); }));
    renderer->SetInputEnabled(1);
    Screen("MetLoadGameScreen")->HideScreen("MetLoadGameScreen");
    Frames(60);
  }
}

TEST_F(LaunchRoom, AFailedShareSaysSoAndReturnsToTheRoom) {
  UseCustomRemix();
  OpenHost();
  Choose(*room, HostButton::kShare);
  ASSERT_TRUE(BoxOpens("net_share"));
  Deliver(MetNetShareFailMsg());
  ASSERT_TRUE(BoxOpens("net_share_fail"));
  EXPECT_EQ(BoxText(), "Sharing failed.");
  Tap(MetJoy::kCross);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetLaunchHostScreen"); }));
  EXPECT_EQ(Game().launches, 0);
}

TEST_F(LaunchRoom, TheHostsOtherButtonsEditAbortAndSwitchTheSidePanel) {
  OpenHost();
  // PLAYER: the player list replaces the session panel after a moment, and chat input waits for it.
  Send(MetMenuEventType::Left);
  Send(MetMenuEventType::Left);
  ASSERT_EQ(room->Buttons().GetSelected(), HostButton::kPlayer);
  EXPECT_EQ(room->SidePanel(), "MetNetLaunchPlayerScreen");
  EXPECT_TRUE(room->IsSidePanelPending());
  Send(MetMenuEventType::Key, 'x');
  auto* chat = Screen<MetNetChatScreen>("MetNetChatLaunchScreen");
  EXPECT_EQ(chat->EntryText(), "");
  ASSERT_TRUE(FramesUntil([&] { return Shown("MetNetLaunchPlayerScreen"); }));
  EXPECT_FALSE(Shown("MetNetLaunchSessionScreen"));
  Send(MetMenuEventType::Key, 'x');
  EXPECT_EQ(chat->EntryText(), "x");

  // EDIT tells the guests and opens the set-up as an edit.
  Send(MetMenuEventType::Right);
  Send(MetMenuEventType::Right);
  Send(MetMenuEventType::Right);
  ASSERT_EQ(room->Buttons().GetSelected(), HostButton::kEdit);
  Send(MetMenuEventType::Select);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetHostingScreen"); }));
  EXPECT_EQ(Net().gameChat.sent, std::vector<std::string>{"HOST IS EDITING SESSION PARAMETERS."});
  auto* hosting = Screen<MetNetHostingScreen>("MetNetHostingScreen");
  EXPECT_EQ(hosting->Buttons().GetButton(MetNetHostingScreen::kPlayersRow)->GetState(), Rnd::Button::kDisabled);
  Send(MetMenuEventType::Back);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetLaunchHostScreen"); }));

  // ABORT ends the session and returns to the lobby.
  Choose(*room, HostButton::kAbort);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetMainScreen"); }));
  EXPECT_EQ(Game().destroyed, 1);
}

TEST_F(LaunchRoom, AGuestReceivesASharedSongAndIsBusyUntilBackInTheRoom) {
  UseCustomRemix();
  OpenGuest();
  EXPECT_EQ(Title(), "GUEST LAUNCHPAD");
  // Confirm does nothing on GAME DATA.
  Send(MetMenuEventType::Select);
  Frames(30);
  EXPECT_TRUE(Focused("MetNetLaunchClientScreen"));

  Deliver(MetNetReceiveShareMsg("hostess", true));
  EXPECT_EQ(Net().statuses.back(), 1);
  ASSERT_TRUE(BoxOpens("share_song"));
  EXPECT_EQ(BoxText(), "Receiving \"Night Mix\" custom song from hostess.\n\n 0% completed.");
  // Each report opens the box again with its new text, also once the box stands on screen.
  ASSERT_TRUE(FramesUntil([] { return MetMsgScreen::Get()->IsShown(); }));
  Deliver(MetNetShareProgressMsg(0.25f));
  EXPECT_TRUE(MetMsgScreen::Get()->IsEntering());
  EXPECT_EQ(BoxText(), "Receiving \"Night Mix\" custom song from hostess.\n\n 25% completed.");
  Deliver(MetNetShareSuccessMsg());
  ASSERT_TRUE(BoxOpens("net_share_success"));
  Tap(MetJoy::kCross);
  // The player may save the received song; when the save flow ends the room is back and reports itself ready.
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetEndRemixScreen"); }));
  ASSERT_EQ(Saves().size(), 1u);
  Saves().back().saver->OnNamingDone(1);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetLaunchClientScreen"); }));
  EXPECT_EQ(Net().statuses.back(), 2);
}

TEST_F(LaunchRoom, AProgressReportTakesTheRoomAwayAndTheReceiveBoxOpensAgainAtNoughtWhenTheRoomHasLeft) {
  UseCustomRemix();
  OpenGuest();
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetLaunchClientScreen"); }));
  // A report without the share's message before it: no sender is known.
  Deliver(MetNetShareProgressMsg(0.4f));
  // The report takes the room away and puts the box up at once with its share.
  const MetMsgScreen* box = MetMsgScreen::Get();
  ASSERT_TRUE(guest->IsLeaving());
  ASSERT_TRUE(box->IsEntering());
  EXPECT_EQ(BoxText(), "Receiving \"Night Mix\" custom song from .\n\n 40% completed.");
  // When the room has left, the box enters anew with nought per cent.
  ASSERT_TRUE(FramesUntil([&] { return !renderer->IsVisible(guest); }));
  EXPECT_TRUE(box->IsEntering());
  EXPECT_EQ(BoxText(), "Receiving \"Night Mix\" custom song from .\n\n 0% completed.");
  ASSERT_TRUE(BoxOpens("share_song"));
}

TEST_F(LaunchRoom, AShareThatEndsBeforeTheRoomHasLeftLeavesOnlyItsResultBox) {
  UseCustomRemix();
  OpenGuest();
  ShareAtOnce(true);
  ASSERT_TRUE(BoxOpens("net_share_success"));
  Frames(200);
  ASSERT_TRUE(BoxUp("net_share_success"));
  Tap(MetJoy::kCross);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetEndRemixScreen"); }));
}

TEST_F(LaunchRoom, AGuestsLaunchShareGoesStraightToTheLoadScreen) {
  UseCustomRemix();
  OpenGuest();
  Deliver(MetNetReceiveShareMsg("hostess", false));
  EXPECT_FALSE(guest->Sender().Empty());
  EXPECT_TRUE(guest->LaunchFollows());
  ASSERT_TRUE(BoxOpens("share_song"));
  Deliver(MetNetShareSuccessMsg());
  Frames(300);
  EXPECT_EQ(guest->ExitChoice(), MetNetLaunchClientScreen::kExitShared);
  Deliver(MetStartNetLaunchMsg());
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetLoadGameScreen"); }));
}

TEST_F(LaunchRoom, AGuestsLaunchShareThatEndsBeforeTheRoomHasLeftGoesOnToTheLoadScreen) {
  UseCustomRemix();
  OpenGuest();
  ShareAtOnce(false);
  // The room's exit ends with the share done: the load screen follows at once, before the host's launch.
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetLoadGameScreen"); }));
  EXPECT_FALSE(BoxUp("share_song"));
  EXPECT_EQ(guest->ExitChoice(), 0);
  Deliver(MetStartNetLaunchMsg());
  Frames(30);
  EXPECT_TRUE(Focused("MetLoadGameScreen"));
}

TEST_F(LaunchRoom, AGuestRoomEntersWithTheSessionPanelAndKeepsAPendingSwitchOfThePanel) {
  OpenGuest();
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetLaunchClientScreen"); }));
  Send(MetMenuEventType::Right);
  ASSERT_EQ(guest->SidePanel(), "MetNetLaunchPlayerScreen");
  ASSERT_TRUE(guest->IsSidePanelPending());
  guest->Enter();
  EXPECT_EQ(guest->SidePanel(), "MetNetLaunchSessionScreen");
  // The switch still due shows the panel now named, the session panel.
  EXPECT_TRUE(guest->IsSidePanelPending());
  ASSERT_TRUE(FramesUntil([&] { return !guest->IsSidePanelPending(); }));
  EXPECT_TRUE(Shown("MetNetLaunchSessionScreen"));
  EXPECT_FALSE(Shown("MetNetLaunchPlayerScreen"));
}

TEST_F(LaunchRoom, AGuestLeavesWhenTheHostPicksASongThisDiscLacksOrWhenItAborts) {
  OpenGuest();
  GameParams params = *Game().GetGameParams();
  params.level = "not_on_this_disc";
  Game().SetGameParams(params);
  ASSERT_TRUE(BoxOpens("song_unavail"));
  EXPECT_EQ(Game().destroyed, 1);
  Tap(MetJoy::kCross);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetMainScreen"); }));

  params.level = MetSessionTable::Names().front();
  Game().SetGameParams(params);
  OpenGuest();
  Choose(*guest, MetNetLaunchClientScreen::kAbort);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetMainScreen"); }));
  EXPECT_EQ(Game().destroyed, 2);
}

}  // namespace
}  // namespace test
