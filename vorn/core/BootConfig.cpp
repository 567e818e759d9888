/*
 * Sets the start-up switches in TheBootConfig, ties the memory zones to their commit and release,
 * and offers small path helpers.
 */
#include "vorn/core/BootConfig.h"

#include <algorithm>

#include "vorn/core/Console.h"
#include "vorn/core/Zone.h"
#include "vorn/platform/file/SysFile.h"

// Puts each switch back to its member default except consoleHook, which keeps its present value.
void ConfigSetDefaults() { TheBootConfig = {.consoleHook = TheBootConfig.consoleHook}; }

void ConfigForceCdOnly() {
  TheBootConfig.bootMode = BootMode::CdOnly;
  TheBootConfig.useArkFiles = true;
  TheBootConfig.asyncOn = true;
  ConsoleStream() << " Running from CD ONLY, forcing arkfiles ON and async ON\n";
}

void ConfigCommit() {
  ConfigForceCdOnly();
  ZoneCreateDefaults();
}

void ConfigRelease() { ZoneDeleteAll(); }

bool FileExists(const ZuStr& path) { return SysFile(path.c_str()).IsOpen(); }

void ToForwardSlashes(ZuStr& path) { std::ranges::replace(path, '\\', '/'); }
