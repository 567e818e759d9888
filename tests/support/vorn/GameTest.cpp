/*
 * Runs the game without its menus or a display, on the test's own thread. The constructor brings
 * the engine and the application up, BeginGame sets the players and parameters and loads the
 * level, and each Step then moves the clock and the game on together.
 */
#include "tests/support/vorn/GameTest.h"

#include "host/modules/Loader.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/msg/SessionMsgs.h"
#include "vorn/core/time/Scheduler.h"
#include "vorn/menu/MetaGameWorld.h"
#include "vorn/music/synth/SoundDriver.h"
#include "vorn/playview/Renderer.h"
#include "vorn/profile/avatar/MetPersonaData.h"
#include "vorn/render/core/Manager.h"

namespace test {

GameTest::GameTest(const std::function<void()>& beforeStart) {
  MountSampleDisc();
  Rnd::Manager::Init();
  StartPython();
  host::LoadModule("cdrom0:\\VORN\\IOP\\EZMIDI.IRX;1");
  if (beforeStart) beforeStart();
  TheApp().Create(GameManagerImpl::Create);
  SkipMenus();
  Manager().CreateMetaGameWorld();
  // Nothing is drawn: there is no display.
  Manager().SetMenusActive(false);
}

// The play view keeps its common files loaded from one game to the next, until the console is switched off.
GameTest::~GameTest() {
  TheApp().Destroy();
  Renderer::UnloadAll();
}

// The cast holds because the constructor created the application with GameManagerImpl::Create.
GameManagerImpl& GameTest::Manager() { return static_cast<GameManagerImpl&>(*TheApp().GetGameManager()); }

void GameTest::BeginGame(const char* level, int players, GameKind kind, bool jukebox, bool savedRemix) {
  GameParams params;
  params.loadinggame = savedRemix;
  params.level = level;
  params.arena = "grid";
  params.kind = static_cast<int>(kind);
  params.difficulty = 1;
  params.jukeboxmode = jukebox;
  // Personas of an earlier game are dropped, so that a second BeginGame in one test has just its
  // own players.
  Manager().ClearPersonas();
  for (int i = 0; i < players; ++i) Manager().AddPersona(MetPersonaData());
  Manager().SetGameParams(params);
  Manager().SetPlayMode(static_cast<int>(players == 1 ? PlayMode::Solo : PlayMode::Local));
  Renderer::LoadCommon();
  Renderer::LoadLevel(params);
  Manager().PostMsg(BeginGameLocalMsg());
  Manager().Update();
}

void GameTest::Step() {
  test::RunFor(std::chrono::milliseconds(4));
  Manager().TimedUpdate();
  TheApp().GetScheduler()->Poll();
  SoundDriverUpdate();
  // Every fourth step makes one Update per 16 ms of console time, while the calls above run every
  // 4 ms.
  if (++mSteps % 4 == 0) Manager().Update();
}

}  // namespace test
