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
  // Without a running display, or without the movie, nothing is suspended.
  if (!Ps::Device().IsOpen() || !CutsceneFileExists(path)) return false;
  Ps::Device().Suspend();
  AsyncWaitForDrive();
  PlayCutscene(path.c_str(), true);
  Ps::Device().ResetDevice();
  return true;
}
