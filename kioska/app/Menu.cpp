#include "kioska/app/Menu.h"

#include <memory>

#include "host/kernel/System.h"
#include "kioska/app/Boot.h"
#include "kioska/app/FfArchive.h"
#include "kioska/app/Pad.h"
#include "kioska/app/Proc.h"
#include "kioska/gfx/Gs.h"
#include "kioska/movie/Movie.h"
#include "kioska/res/ResMan.h"

namespace kioska {

void MenuPhase(bool firstTime, int exitWhy) {
  (void)firstTime, (void)exitWhy;
  ProcInit();
  PadInit();
  GsInit(640, 448);
  FfMount(DataPath("data/menu.ff"));
  MovieStartup();
  auto resources = std::make_unique<ResMan>(ResMan::kMenuSlots);
  SetResMan(resources.get());
  ProcRun();
  SetResMan(nullptr);
  resources.reset();
  MovieShutdown();
  FfUnmount();
  GsShutdown();
  ProcShutdown();
  PadClose();
}

}  // namespace kioska
