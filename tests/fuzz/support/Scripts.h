#pragma once

// vorn's scripts on a disc image, for the readers whose records take their defaults from the scripts (a profile's
// campaign figures ask the album's). Halts when the image lacks vorn's archives.

#include <filesystem>
#include <string>

#include "host/disc/Drive.h"
#include "host/kernel/System.h"
#include "vorn/core/ExprTable.h"
#include "vorn/platform/file/Ark.h"
#include "vorn/script/PyShell.h"
#include "vorn/script/ScriptEval.h"

namespace fuzz {

inline void StartVornScripts(const std::filesystem::path& image) {
  host::disc::Swap(image);
  host::disc::CloseTray();
  host::disc::WaitReady();
  for (const char* path : {"vorn/ark/root.ark", "vorn/ark/levels.ark", "vorn/ark/arenas.ark"}) {
    if (!ArkfileOpen(path)) host::Halt("cannot open " + std::string(path) + " of " + image.string());
  }
  RegisterExprStrings();
  RegisterSoundExprs();
  PyShell::Create();
}

}  // namespace fuzz
