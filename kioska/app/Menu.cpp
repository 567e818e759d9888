#include "kioska/app/Menu.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "host/disc/Drive.h"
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
constexpr auto kDrivePoll = std::chrono::milliseconds(10);

/// The menu may come back while the tray is open, as after a hand-over to a program that could not start: its
/// archive is on the disc, so it waits for the tray to close and the drive to know its disc, rather than taking the
/// archive for missing.
void WaitForTheTray(std::string_view archive) {
  if (!archive.starts_with("cdrom0:")) return;
  while (host::disc::TrayIsOpen() || host::disc::GetType() == host::disc::Type::Detecting) host::Delay(kDrivePoll);
}

}  // namespace

void MenuPhase(bool firstTime, int exitWhy) {
  ProcInit();
  PadInit();
  GsInit(kScreenWidth, kScreenHeight);
  const std::string archive = DataPath("data/menu.ff");
  WaitForTheTray(archive);
  if (!FfMount(archive)) host::Halt("The menu archive data/menu.ff is missing or damaged.");
  auto sound = std::make_unique<SoundManager>();
  SetSoundManager(sound.get());
  Vu1Init();
  LightsInit();
  RegisterModels();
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
  // The last sprites may still be on their way to the display.
  GsSync();
  SetSoundManager(nullptr);
  sound.reset();
  FfUnmount();
  GsShutdown();
  ProcShutdown();
  PadClose();
  host::LeaveSifCommandLayer();
}

}  // namespace kioska
