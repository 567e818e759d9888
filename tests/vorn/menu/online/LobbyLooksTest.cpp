// The lobby's screens as the player sees them on the sample disc. VORN_TEST_SHOTS names a folder for the pictures.

#include "host/gfx/Picture.h"
#include "tests/vorn/menu/ScreenTest.h"
#include "tests/vorn/menu/online/LobbyNetManager.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/net/lobby/LobbyMsgs.h"
#include "vorn/render/core/View.h"

namespace test {
namespace {

/// The menus drawn through the console back end, over a network manager whose lists the test sets. The game
/// manager makes it as it would make the real one.
class LobbyLooks : public ScreenTest {
 protected:
  LobbyLooks() : ScreenTest(true) {
    NetManager::SetFactory([](const VornAppearance&, const ZuStr&) -> std::unique_ptr<NetManager> {
      auto made = std::make_unique<LobbyNetManager>();
      Made() = made.get();
      return made;
    });
  }
  ~LobbyLooks() override { NetManager::SetFactory(nullptr); }
  static LobbyNetManager*& Made() {
    static LobbyNetManager* made = nullptr;
    return made;
  }
  void Start() {
    Boot();
    TheApp().GetGameManager()->CreateNetManager("");
    ASSERT_NE(Made(), nullptr);
  }
  void Open(const char* name) {
    // The title screen goes without its exit, which would lead to the main menu.
    renderer->RemoveScreen(MetScreen::FindScreen("MetLogoScreen"));
    listener->ShowScreen(name);
    listener->FocusScreen(name);
  }
  /// How many pixels of a band of rows are brighter than the menus' dark ground.
  static int LitPixels(const host::gfx::Picture& picture, int top, int bottom, int left = 0, int right = 640) {
    int lit = 0;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        const uint32_t p = picture.At(x, y);
        lit += ((p & 0xFF) + (p >> 8 & 0xFF) + (p >> 16 & 0xFF)) > 3 * 160;
      }
    }
    return lit;
  }
};

GameInfo Listed(int world, const ZuStr& level, int players, int status) {
  GameInfo game;
  game.lobrinWorldID = world;
  game.params.level = level;
  game.params.kind = 1;
  game.params.difficulty = world % 3;
  game.numPlayers = players;
  game.status = status;
  return game;
}

TEST_F(LobbyLooks, TheGameTableDrawsARowForEachGame) {
  ASSERT_NO_FATAL_FAILURE(Start());
  LobbyNetManager& net = *Made();
  const auto& levels = MetSessionTable::Names();
  ASSERT_GE(levels.size(), 2u);
  Open("MetNetMainScreen");
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetMainScreen"); }));
  FramesFor(400);
  // Light text is drawn in the table's rows, below its heads, only once there are games in it: the open game's in
  // light blue, the others dimmed.
  const host::gfx::Picture empty = Shot("lobby_empty");
  net.SetGames({Listed(1, levels[0], 2, GameInfo::kOpen), Listed(2, levels[1], 4, GameInfo::kFull),
                Listed(3, "elsewhere", 1, GameInfo::kOpen)});
  FramesFor(100);
  const host::gfx::Picture listed = Shot("lobby_games");
  EXPECT_GT(LitPixels(listed, 152, 224, 200, 520), LitPixels(empty, 152, 224, 200, 520) + 80);

  MetScreen* lobby = MetScreen::FindScreen("MetNetMainScreen");
  lobby->HandleInput({.type = MetMenuEventType::Down, .pad = 1});
  FramesFor(300);
  Shot("lobby_host");
  VornAppearance look;
  look.SetUsername("Bea");
  look.SetSkillStatus(2);
  ZuStr stats;
  ASSERT_TRUE(look.ToText(stats));
  net.SetRoomPlayers({{.screenName = "Ann", .stats = ""}, {.screenName = "Bea", .stats = stats}});
  for (int i = 0; i < 2; ++i) lobby->HandleInput({.type = MetMenuEventType::Down, .pad = 1});
  FramesFor(300);
  lobby->HandleInput({.type = MetMenuEventType::Select, .pad = 1});
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetMainPlayersScreen"); }));
  MetScreen::FindScreen("MetNetMainPlayersScreen")->HandleInput({.type = MetMenuEventType::Down, .pad = 1});
  FramesFor(100);
  // The avatar's name is burned in the frame after it was asked for.
  Shot("lobby_players_burn");
  const host::gfx::Picture players = Shot("lobby_players");
  // The rank picture of the highlighted player stands out of its dark panel.
  EXPECT_GT(LitPixels(players, 60, 300, 430, 560), 20);
}

TEST_F(LobbyLooks, TheWelcomeNewsPanelStandsClearOfTheTitleBar) {
  ASSERT_NO_FATAL_FAILURE(Start());
  MetScreen* welcome = MetScreen::FindScreen("MetNetWelcomeScreen");
  welcome->Receive(LobbyAnnouncementListResultMsg("Welcome to the sample lobby.\nNew songs every week.\n"));
  Open("MetNetWelcomeScreen");
  FramesFor(500);
  const host::gfx::Picture picture = Shot("MetNetWelcomeScreen");
  // Between the title bar and the tops of the two boxes lies only the dark ground; the news stands in its box.
  EXPECT_EQ(LitPixels(picture, 124, 132, 20, 620), 0);
  EXPECT_GT(LitPixels(picture, 140, 165, 340, 570), 100);
}

// The equaliser is a part of the search panel: it enters with the panel, and its bars move once the entrance is done.
TEST_F(LobbyLooks, TheSearchEqualiserEntersWithThePanelAndGoesAsTheScreenLeaves) {
  ASSERT_NO_FATAL_FAILURE(Start());
  constexpr const char* kSearch = "MetNetSearchingScreen";
  for (int visit = 0; visit < 2; ++visit) {
    Open(kSearch);
    Rnd::View* eq = Rnd::View::Find("ns_gizmo_eq.view");
    ASSERT_NE(eq, nullptr);
    FramesFor(2);
    ASSERT_FALSE(Focused(kSearch)) << visit;
    EXPECT_TRUE(eq->Showing()) << visit;
    ASSERT_TRUE(FramesUntil([&] { return Focused(kSearch); })) << visit;
    EXPECT_TRUE(eq->Showing()) << visit;
    MetScreen::FindScreen(kSearch)->Leave();
    EXPECT_FALSE(eq->Showing()) << visit;
    FramesFor(300);
  }
}

TEST_F(LobbyLooks, TheOtherLobbyScreens) {
  ASSERT_NO_FATAL_FAILURE(Start());
  LobbyNetManager& net = *Made();
  const auto& levels = MetSessionTable::Names();
  net.SetRoomPlayers({{.screenName = "Ann", .stats = "screen name stats"}, {.screenName = "Bob", .stats = ""}});
  net.SetGames({Listed(1, levels[0], 2, GameInfo::kOpen), Listed(2, levels[1], 3, GameInfo::kOpen)});
  for (const char* name : {"MetNetSearchingScreen", "MetNetSortedGamesScreen", "MetNetConfigScreen"}) {
    Open(name);
    ASSERT_TRUE(FramesUntil([&] { return Focused(name); })) << name;
    FramesFor(500);
    const host::gfx::Picture picture = Shot(name);
    EXPECT_GT(LitPixels(picture, 100, 350), 500) << name;
    renderer->RemoveScreen(MetScreen::FindScreen(name));
  }
  Open("MetNetServerScreen");
  FramesFor(10);
  renderer->Receive(LobbyLocationListResultMsg(1, "Europe"));
  renderer->Receive(LobbyLocationListResultMsg(2, "North America"));
  renderer->Receive(LobbyLocationListEndMsg());
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetServerScreen"); }));
  FramesFor(400);
  Shot("MetNetServerScreen");
}

}  // namespace
}  // namespace test
