#include "vorn/core/app/Archives.h"

#include <span>

#include "vorn/core/BootConfig.h"
#include "vorn/core/Console.h"
#include "vorn/platform/file/Ark.h"

namespace {

constexpr const char* kArchives[] = {"ark/root.ark", "ark/levels.ark", "ark/arenas.ark"};

const char* gPrefix = "";

ZuStr PathOf(const char* archive) { return ZuStr(gPrefix) + archive; }

}  // namespace

bool InitArk() {
  if (!ConfigUseArkFiles()) return true;
  const bool atRoot = ArkfileOpen(kArchives[0]);
  gPrefix = atRoot ? "" : "vorn/";
  for (const char* archive : std::span(kArchives).subspan(atRoot ? 1 : 0)) {
    if (ArkfileOpen(PathOf(archive).c_str())) continue;
    ConsoleStream() << " ERROR: InitArk() - Failed opening ark file: " << PathOf(archive) << '\n';
    return false;
  }
  return true;
}

// An archive with an open entry loses that entry and stays open, so a call that closed nothing may leave one open.
bool CloseArk() {
  if (!ConfigUseArkFiles()) return true;
  int closed = 0;
  for (const char* archive : kArchives) closed += ArkfileClose(PathOf(archive).c_str()) ? 1 : 0;
  return closed == 0;
}
