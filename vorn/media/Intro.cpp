#include "vorn/media/Intro.h"

#include <string>

#include "vorn/core/BootConfig.h"
#include "vorn/media/Cutscene.h"
#include "vorn/platform/file/Async.h"
#include "vorn/platform/file/SysFile.h"
#include "vorn/platform/gfx/Ps.h"

namespace {

constexpr const char* kIntroFile = "vorn/dz2intro.pss";

}  // namespace

void PlayIntroMovie() {
  static bool pending = true;
  if (!std::exchange(pending, false)) return;
  Ps::Device().Suspend();
  AsyncWaitForDrive();
  const std::string path = ConfigBootMode() == BootMode::HostOnly ? std::string("host0:") + kIntroFile
                                                                  : "cdrom0:" + MakeCdFileName(kIntroFile);
  PlayCutscene(path.c_str(), true);
  Ps::Device().ResetDevice();
}
