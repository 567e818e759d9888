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

// An archive with an open entry only loses that entry, so true also waits until none of the three is left open: the
// disc-swap check would otherwise open the new disc's archives beside the old one.
bool CloseArk() {
  if (!ConfigUseArkFiles()) return true;
  bool closedAny = false, leftOpen = false;
  for (const char* archive : kArchives) {
    const ZuStr path = PathOf(archive);
    closedAny |= ArkfileClose(path.c_str());
    // An archive with an entry still open stays open: this call has not closed everything yet.
    leftOpen |= ArkfileFind(path.c_str()) != nullptr;
  }
  return !closedAny && !leftOpen;
}
