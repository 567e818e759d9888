// The lobby's screens as the player sees them on the sample disc. VORN_TEST_SHOTS names a folder for the pictures.

#include <cstdlib>

#include "host/gfx/Display.h"
#include "host/gfx/Picture.h"
#include "host/modules/Loader.h"
#include "tests/vorn/menu/SoloMenus.h"
#include "tests/vorn/menu/online/LobbyNetManager.h"
#include "vorn/menu/MetSessionTable.h"
#include "vorn/menu/framework/MetMsgScreen.h"
#include "vorn/platform/gfx/Ps.h"
#include "vorn/render/backend/ConsoleBackEnd.h"

namespace test {
namespace {

/// The menus drawn through the console back end, over a network manager whose lists the test sets.
class LobbyLooks : public VornTest {
 protected:
  LobbyLooks() {
    MountSampleDisc();
    Rnd::Manager::Init();
    Ps::Device().Init(640, 448, 32, std::make_unique<Rnd::ConsoleBackEnd>());
    StartPython();
    host::LoadModule("cdrom0:\\VORN\\IOP\\EZMIDI.IRX;1");
    Renderer::UnloadAll();
    TheApp().Create(&MakeManager);
    MetRenderer::ResetFirstReturn();
    MetKeloScreen::ResetRunFlags();
    renderer = std::make_unique<MetRenderer>();
    Manager().net = &net;
  }
  ~LobbyLooks() override {
    Manager().net = nullptr;
    renderer.reset();
    MemcardFrontEnd::Destroy();
    Renderer::UnloadAll();
    TheApp().Destroy();
    Rnd::Manager::DeleteAll();
    Ps::Device().Deinit();
  }
  static MenuGameManager& Manager() { return *static_cast<MenuGameManager*>(TheApp().GetGameManager()); }
  static std::unique_ptr<GameManager> MakeManager() { return std::make_unique<MenuGameManager>(); }

  void Frame() {
    RunFor(std::chrono::microseconds(16667));
    RndAsyncLoader::Poll();
    MemcardFrontEnd::Get().Update();
    renderer->FlushMessages();
    renderer->Update();
  }
  bool FramesUntil(const std::function<bool()>& done, int limit = 3000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  void FramesFor(float units) {
    const float until = renderer->GetClock() + units;
    while (renderer->GetClock() <= until) Frame();
  }
  bool Focused(const char* name) const {
    MetScreen* screen = MetScreen::FindScreen(name);
    return screen && renderer->GetFocusScreen() == screen && screen->IsActive() && renderer->GetInputEnabled();
  }
  void Boot() {
    ASSERT_TRUE(FramesUntil([&] { return Focused("MetLogoScreen"); }, 6000));
    ASSERT_TRUE(FramesUntil([&] { return !renderer->IsFading(); }));
  }
  void Open(const char* name) {
    MetScreen* from = MetScreen::FindScreen("MetLogoScreen");
    // The title screen goes without its exit, which would lead to the main menu.
    renderer->RemoveScreen(from);
    from->ShowScreen(name);
    from->FocusScreen(name);
  }
  host::gfx::Picture Shot(const char* name) {
    Ps& ps = Ps::Device();
    ps.SwapBuffers();
    ps.BeginFrame();
    renderer->Draw();
    ps.CloseTags();
    ps.EndFrame(true);
    host::gfx::Picture picture = host::gfx::CaptureScreen();
    if (const char* folder = std::getenv("VORN_TEST_SHOTS")) {
      EXPECT_TRUE(host::gfx::SavePng(picture, std::string(folder) + "/" + name + ".png"));
    }
    return picture;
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

  std::unique_ptr<MetRenderer> renderer;
  LobbyNetManager net;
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
  Boot();
  const auto& levels = MetSessionTable::Names();
  ASSERT_GE(levels.size(), 2u);
  Open("MetNetMainScreen");
  ASSERT_TRUE(FramesUntil([&] { return Focused("MetNetMainScreen"); }));
  FramesFor(400);
  // Light text is drawn in the table's rows only once there are games in it.
  const host::gfx::Picture empty = Shot("lobby_empty");
  net.SetGames({Listed(1, levels[0], 2, GameInfo::kOpen), Listed(2, levels[1], 4, GameInfo::kFull),
                Listed(3, "elsewhere", 1, GameInfo::kOpen)});
  FramesFor(100);
  const host::gfx::Picture listed = Shot("lobby_games");
  EXPECT_GT(LitPixels(listed, 60, 224, 200, 520), LitPixels(empty, 60, 224, 200, 520) + 200);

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

TEST_F(LobbyLooks, TheOtherLobbyScreens) {
  Boot();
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
