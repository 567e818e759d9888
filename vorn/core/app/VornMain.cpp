#include "vorn/core/app/VornMain.h"

#include "host/gfx/Dma.h"
#include "host/kernel/Clock.h"
#include "vorn/core/BootConfig.h"
#include "vorn/core/Console.h"
#include "vorn/core/Debug.h"
#include "vorn/core/Zone.h"
#include "vorn/core/app/Archives.h"
#include "vorn/core/app/Globals.h"
#include "vorn/core/app/HandOver.h"
#include "vorn/core/app/IopModules.h"
#include "vorn/platform/file/Ark.h"
#include "vorn/platform/file/Async.h"
#include "vorn/platform/gfx/BootDisplay.h"
#include "vorn/platform/gfx/Ps.h"
#include "vorn/render/backend/ConsoleBackEnd.h"
#include "vorn/render/core/Manager.h"
#include "vorn/render/core/View.h"
#include "vorn/render/core/files/RndAsyncLoader.h"
#include "vorn/script/ScriptEval.h"

namespace {

/// What the disc menu is told when vorn ends.
constexpr int kExitResult = 3;

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 448;
constexpr int kScreenBitsPerPixel = 16;

void MainNotifyHook(const char* text) { ConsoleStream() << text; }

void MainAbortHook() { Fatal("%s", TheDebug.StopText().c_str()); }

constexpr const char* kLoadingArk = "vorn/ark/loading.ark";
constexpr int kDotsPerLine = 64;

void PrintProgressDot() {
  static int dots = 0;
  ConsoleStream() << (++dots % kDotsPerLine == 0 ? ".\n" : ".");
}

/// It owns the loading scene's objects, which stay in the manager until vorn shuts down.
std::unique_ptr<RndAsyncLoader>& LoadingScene() {
  static std::unique_ptr<RndAsyncLoader> loader;
  return loader;
}

/// Shows the view "view" of the loading scene until the menus draw their first frame.
void ShowLoadingScreen() {
  auto& loader = LoadingScene();
  loader = std::make_unique<RndAsyncLoader>("loading/", "loading.rnd", ZoneGetCurrent());
  loader->Queue();
  float progress = 0;
  while (!loader->GetProgress(progress)) {
    loader->StopIfFailed();
    PrintProgressDot();
    RndAsyncLoader::Poll();
  }
  if (auto* view = Rnd::Manager::Find<Rnd::View>("view")) {
    view->UpdateWorldXfm();
    Ps::Device().SwapBuffers();
    view->Draw();
    Ps::Device().EndFrame(true);
  }
}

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
  if (ConfigUseArkFiles() && !ArkfileOpen(kLoadingArk)) Fatal("Can't open loading.ark arkfile!\n");
  ShowLoadingScreen();
  if (ConfigUseArkFiles()) ArkfileClose(kLoadingArk);

  InitArk();
  LoadIopModules();
  RegisterSoundExprs();
}

/// The host's card and controller services need no closing, so what is left to end is the boot console.
void ShutdownIopServices() { CloseBootConsole(); }

/// The host has five of the console's ten channels; a transfer that never ends is given up on.
void WaitForDmaChannels() {
  constexpr int kPollLimit = 1000;
  using host::gfx::Channel;
  for (const Channel channel : {Channel::Vif0, Channel::Vif1, Channel::Gif, Channel::FromIpu, Channel::ToIpu}) {
    for (int poll = 0; poll < kPollLimit && host::gfx::GetChannel(channel).Running(); ++poll) host::Idle();
  }
}

void ShutDown() {
  ShutdownIopServices();
  CloseArk();
  LoadingScene().reset();
  Ps::Device().Deinit();
  WaitForDmaChannels();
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
