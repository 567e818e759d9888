#include "kioska/app/Menu.h"

#include <memory>

#include "host/kernel/System.h"
#include "host/kernel/Thread.h"
#include "host/sif/Rpc.h"
#include "kioska/app/Boot.h"
#include "kioska/app/FfArchive.h"
#include "kioska/app/MenuData.h"
#include "kioska/app/Pad.h"
#include "kioska/app/Proc.h"
#include "kioska/app/Screens.h"
#include "kioska/app/SoundManager.h"
#include "kioska/app/Workers.h"
#include "kioska/gfx/Gs.h"
#include "kioska/movie/Movie.h"
#include "kioska/res/ResMan.h"
#include "kioska/vu/Model.h"
#include "kioska/vu/Vu1.h"

namespace kioska {
namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 448;
constexpr int kPriority = 16;

}  // namespace

void MenuPhase(bool firstTime, int exitWhy) {
  ProcInit();
  PadInit();
  GsInit(kScreenWidth, kScreenHeight);
  Vu1Init();
  LightsInit();
  RegisterModels();
  if (!FfMount(DataPath("data/menu.ff"))) host::Halt("The menu archive data/menu.ff is missing or damaged.");
  auto sound = std::make_unique<SoundManager>();
  SetSoundManager(sound.get());
  MovieStartup();
  auto resources = std::make_unique<ResMan>(ResMan::kMenuSlots);
  SetResMan(resources.get());
  ResetMenuWorkers();
  auto music = std::make_unique<host::Thread>(host::Processor::Ee, "MenuMusicThread", kPriority, MenuMusicThread);

  MenuInit(firstTime, exitWhy);
  ProcRun();

  music.reset();
  // The screens' sprites and font point into the resources.
  ResetMenu();
  SetResMan(nullptr);
  resources.reset();
  MovieShutdown();
  LightsShutdown();
  SetSoundManager(nullptr);
  sound.reset();
  FfUnmount();
  GsShutdown();
  ProcShutdown();
  PadClose();
  host::LeaveSifCommandLayer();
}

}  // namespace kioska
