#include "vorn/core/app/VornMain.h"

#include "vorn/core/BootConfig.h"
#include "vorn/core/Console.h"
#include "vorn/core/Debug.h"
#include "vorn/core/Zone.h"
#include "vorn/core/app/Archives.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/app/HandOver.h"
#include "vorn/core/app/IopModules.h"
#include "vorn/platform/file/Async.h"
#include "vorn/platform/gfx/BootDisplay.h"
#include "vorn/platform/gfx/Ps.h"
#include "vorn/render/backend/ConsoleBackEnd.h"
#include "vorn/render/core/Manager.h"
#include "vorn/script/ScriptEval.h"

namespace {

/// What the disc menu is told when vorn ends.
constexpr int kExitResult = 3;

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 448;
constexpr int kScreenBitsPerPixel = 16;

void MainNotifyHook(const char* text) { ConsoleStream() << text; }

void MainAbortHook() { Fatal("%s", TheDebug.LastNotice().c_str()); }

void StartUp() {
  ZoneEnable(true);
  ConfigSetDefaults();
  RebootIop();
  StartBootDisplay();
  ConfigCommit();
  AsyncInit();

  TheDebug.SetNotifyHook(MainNotifyHook);
  TheDebug.SetAbortHook(MainAbortHook);
  Rnd::Manager::Init();
  Ps::Device().Init(kScreenWidth, kScreenHeight, kScreenBitsPerPixel, std::make_unique<Rnd::ConsoleBackEnd>());
  // TODO(backend): ShowLoadingScreen, from vorn/ark/loading.ark.

  InitArk();
  LoadIopModules();
  RegisterSoundExprs();
}

void ShutDown() {
  CloseArk();
  Ps::Device().Deinit();
}

}  // namespace

int VornMain(int argc, char** argv) {
  ConsoleStream() << "\n\n**********************\nVORN session beginning\n**********************\n";
  const HandOver handOver = ParseLaunchArgs(argc, argv);
  StartUp();
  TheApp().Run();
  TheApp().ExitInstance();
  ShutDown();
  ReturnToMenu(handOver, kExitResult);
}
