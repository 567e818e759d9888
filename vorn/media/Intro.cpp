#include "vorn/media/Intro.h"

#include <string>

#include "vorn/core/BootConfig.h"
#include "vorn/media/Cutscene.h"
#include "vorn/media/CutsceneFile.h"
#include "vorn/platform/file/Async.h"
#include "vorn/platform/file/SysFile.h"
#include "vorn/platform/gfx/Ps.h"

namespace {

constexpr const char* kIntroFile = "vorn/dz2intro.pss";

}  // namespace

bool PlayIntroMovie() {
  static bool pending = true;
  if (!std::exchange(pending, false)) return false;
  const std::string path = ConfigBootMode() == BootMode::HostOnly ? std::string("host0:") + kIntroFile
                                                                  : "cdrom0:" + MakeCdFileName(kIntroFile);
  // Without a running display nothing is suspended. A movie that cannot be opened plays nothing, but the display is
  // suspended and started again all the same.
  if (!Ps::Device().IsOpen()) return false;
  const bool found = CutsceneFileExists(path);
  Ps::Device().Suspend();
  AsyncWaitForDrive();
  PlayCutscene(path.c_str(), true);
  Ps::Device().ResetDevice();
  return found;
}
