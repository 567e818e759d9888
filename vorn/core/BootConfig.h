#pragma once

#include "vorn/core/ZuStr.h"

/// Where files and modules come from: the development host, the disc, or both.
enum class BootMode { HostOnly = 0, CdHost = 1, CdOnly = 2 };

/// The switches that start-up fixes for the whole run.
struct BootConfig {
  BootMode bootMode = BootMode::CdOnly;
  bool useArkFiles = true;
  bool traceOn = false;
  bool consoleHook = true;
  bool asyncOn = true;
  bool debugPad = false;
  bool levelErrorReport = false;
  bool reportMem = false;
};

inline constinit BootConfig TheBootConfig;

inline BootMode ConfigBootMode() { return TheBootConfig.bootMode; }
inline bool ConfigUseArkFiles() { return TheBootConfig.useArkFiles; }
inline bool ConfigTraceOn() { return TheBootConfig.traceOn; }
/// Whether `ConsolePrint` calls the debug break hook.
inline bool ConfigFlag4() { return TheBootConfig.consoleHook; }
inline bool ConfigAsyncOn() { return TheBootConfig.asyncOn; }
inline bool ConfigDebugPad() { return TheBootConfig.debugPad; }
inline bool ConfigLevelErr() { return TheBootConfig.levelErrorReport; }
inline bool ConfigReportMem() { return TheBootConfig.reportMem; }
inline void ConfigSetReportMem(bool on) { TheBootConfig.reportMem = on; }

void ConfigSetDefaults();
void ConfigForceCdOnly();
/// Fixes the configuration and creates the memory zones; `ConfigRelease` deletes them.
void ConfigCommit();
void ConfigRelease();

/// What stands before the name of every data file.
inline const char* RootPath() { return ""; }
inline ZuStr MakeDataPath(const ZuStr& name) { return RootPath() + name; }
bool FileExists(const ZuStr& path);
void ToForwardSlashes(ZuStr& path);
