// The screens after an online game: the game-over button and the remix data beside the remix save.

#include "tests/vorn/menu/online/NetRoomMenus.h"
#include "vorn/core/msg/MenuMsgs.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/menu/online/MetNetEndScreens.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/remix/MetRemixManager.h"

namespace test {
namespace {

// Covers what follows an online game: going on to the launch room, either by itself or after a
// remix save. The save is not carried out here. Each one that starts is recorded in Saves() with
// its creators and its saver, and the test ends it by calling OnNamingDone, which lets the end
// screen continue. Whether the player is host or guest decides which launch room comes next.
class EndScreens : public NetRoomMenus {
 protected:
  void SetUp() override {
    NetRoomMenus::SetUp();
    Game().SetGameParams(FirstNetGame(*Game().GetGameParams()));
    Net().SetPlayer(0, "hostess", 2);
  }
  static VornAppearance Named(const char* name) {
    VornAppearance appearance;
    appearance.SetUsername(name);
    return appearance;
  }
};

TEST_F(EndScreens, TheGameOverScreenContinuesByItselfToTheRightLaunchRoom) {
  for (const bool host : {true, false}) {
    Net().host = host;
    ASSERT_TRUE(Open("MetNetEndScreen"));
    EXPECT_EQ(Title(), "VORNNET GAME OVER");
    auto* end = Screen<MetNetEndScreen>("MetNetEndScreen");
    // The frames are counted from the moment the timer is armed, so the time the screen takes to
    // appear does not use up part of the wait.
    ASSERT_TRUE(FramesUntil([&] { return end->IsAutoContinueArmed(); }));
    // Nothing happens for almost ten seconds.
    Frames(560);
    EXPECT_TRUE(Focused("MetNetEndScreen")) << host;
    const char* room = host ? "MetNetLaunchHostScreen" : "MetNetLaunchClientScreen";
    // At sixty frames a second the 560 frames above are about 9.3 seconds, and this allows up to 5
    // seconds more for the timer and the change of screen.
    ASSERT_TRUE(FramesUntil([&] { return Focused(room); }, 300)) << host;
    EXPECT_EQ(MetSharedState::Get()->nextScreen, "MetNetEndScreen");
    // Takes the launch room away so that the second pass can open the end screen again.
    Screen(room)->HideScreen(room);
    Frames(60);
  }
}

TEST_F(EndScreens, AGuestThatPlayedASharedRemixSavesItFirstWithItsFirstFourCreators) {
  Net().host = false;
  GameParams params = *Game().GetGameParams();
  // A guest with this flag set has played a remix that was shared with it, which is what makes the
  // game-over screen offer the save.
  params.loadinggame = 1;
  Game().SetGameParams(params);
  RemixInfo remix;
  // Five creators for four places: "ed" is left out of both the save and the name texts.
  for (const char* name : {"ann", "bob", "cy", "di", "ed"}) remix.creators.push_back(Named(name));
  MetRemixManager::Instance()->SetCurrentRemix(remix);

  ASSERT_TRUE(Open("MetNetEndScreen"));
  EXPECT_TRUE(Screen<MetNetEndScreen>("MetNetEndScreen")->OffersRemixSave());
  Send(MetMenuEventType::Select);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetEndRemixScreen"); }));
  ASSERT_EQ(Saves().size(), 1u);
  EXPECT_EQ(Saves().back().creators, (std::vector<std::string>{"ann", "bob", "cy", "di"}));
  EXPECT_EQ(TextOf("erm_name_04.txt"), "di");
  // Reports the end of the save, without which the panel would not move on.
  Saves().back().saver->OnNamingDone(0);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetLaunchClientScreen"); }));
  EXPECT_EQ(MetSharedState::Get()->nextScreen, "MetNetEndRemixScreen");
}

TEST_F(EndScreens, AnOnlineRemixNamesThePlayersOfTheGameAndSkipsEmptyPlaces) {
  Net().host = true;
  MetSharedState::Personas& played = MetSharedState::Get()->players;
  // The player list is shared state, so whatever it held before is removed first.
  played.clear();
  played.push_back(std::make_unique<MetPersonaData>());
  played.back()->appearance.SetUsername("ann");
  // An empty place between two players. It is skipped and leaves no gap, so "cy" from place 2
  // appears as the second name and the third text is empty.
  played.push_back(nullptr);
  played.push_back(std::make_unique<MetPersonaData>());
  played.back()->appearance.SetUsername("cy");
  played.back()->playerId = 2;
  MetNetEndRemixScreen::Refresh();
  ASSERT_TRUE(Open("MetNetEndRemixScreen"));
  ASSERT_EQ(Saves().size(), 1u);
  EXPECT_EQ(Saves().back().creators, (std::vector<std::string>{"ann", "cy"}));
  EXPECT_EQ(TextOf("erm_name_01.txt"), "ann");
  EXPECT_EQ(TextOf("erm_name_02.txt"), "cy");
  EXPECT_EQ(TextOf("erm_name_03.txt"), "");
  EXPECT_NE(TextOf("erm_bpm.txt"), "");
  Saves().back().saver->OnNamingDone(1);
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetLaunchHostScreen"); }));

  // A level that the host named and this disc lacks is not looked up: its texts stay empty.
  GameParams params = *Game().GetGameParams();
  params.level = "nowhere']+crash()+['";
  Game().SetGameParams(params);
  // The panel was filled for the previous level, so it has to be refreshed after the parameters
  // change.
  MetNetEndRemixScreen::Refresh();
  ASSERT_TRUE(Open("MetNetEndRemixScreen"));
  EXPECT_EQ(TextOf("erm_genre.txt"), "");
  EXPECT_EQ(TextOf("erm_bpm.txt"), "");
}

TEST_F(EndScreens, AGuestsSharedGameLeftEarlyReturnsToTheRemixEndScreenAndKeepsTheNextScreen) {
  Net().host = false;
  GameParams params = *Game().GetGameParams();
  params.kind = static_cast<int>(GameKind::Game);
  params.netgame = 1;
  params.loadinggame = 1;
  Game().SetGameParams(params);
  // Set to a screen other than the one that opens, so the last check would notice if the return
  // from the game overwrote it.
  MetSharedState::Get()->nextScreen = "MetNetEndScreen";
  renderer->SuspendMenus();
  renderer->Receive(MetVornEndedMsg(MetVornEndedMsg::Result::NoResult));
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetEndRemixScreen"); }));
  EXPECT_EQ(Saves().size(), 1u) << "the end screen was refreshed";
  EXPECT_EQ(MetSharedState::Get()->nextScreen, "MetNetEndScreen");
}

TEST_F(EndScreens, ANetworkEventDuringTheRemixSaveWaitsUntilTheSaveHasEnded) {
  // The save screen enters as the panel starts it, as the real one does.
  MetSetRemixSaveStarter([](MetPersonaData&, int, MetRemixSaver* saver, const MemcardState&,
                            const std::vector<VornAppearance>&, const GameParams&, int) {
    // Records the saver without creators, since this test needs only the call that ends the save.
    // Showing a screen of its own puts the save in front of the panel.
    Saves().push_back({saver, {}});
    MetScreen::FindScreen("MetLogoScreen")->ShowScreen("MetLoadGameScreen");
  });
  Net().host = false;
  MetNetEndRemixScreen::Refresh();
  ASSERT_TRUE(Open("MetNetEndRemixScreen"));
  ASSERT_EQ(Saves().size(), 1u);

  renderer->Receive(KillGameConnectionMsg());
  // Long enough for the event to act if it were not held back; it is still pending afterwards and
  // the panel is still visible.
  Frames(200);
  EXPECT_TRUE(renderer->HasNetEvent());
  EXPECT_TRUE(renderer->IsVisible(Screen("MetNetEndRemixScreen"))) << "the player may still save the remix";

  // Once the save has ended the event takes the menus away instead of the launch room.
  Saves().back().saver->OnNamingDone(1);
  ASSERT_TRUE(FramesUntil([&] { return !renderer->IsVisible(Screen("MetNetEndRemixScreen")); }));
  EXPECT_FALSE(Focused("MetNetLaunchClientScreen"));
}

}  // namespace
}  // namespace test
