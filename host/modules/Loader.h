#pragma once

// The I/O processor's module loader. A module is chosen by the file name in its path, and nothing is read from the
// disc. A name that nobody has registered is a driver whose work the host does itself: it just loads.

#include <string>
#include <string_view>
#include <vector>

#include "host/modules/Module.h"

namespace host {

inline constexpr int kModuleStartFailed = -200;
inline constexpr int kModuleNotResident = -202;
inline constexpr int kModuleFileMissing = -203;

/// Loads and starts a module, and waits until its threads have had their first turn. Returns its positive id, or an
/// error above. A module that is resident already is left alone, and its id returned.
int LoadModule(std::string_view path, std::vector<std::string> arguments = {});

/// The arguments in a block of zero-terminated texts laid end to end.
std::vector<std::string> SplitModuleArguments(std::string_view block);

/// The id of the resident module with this name or file name, or kModuleNotResident.
int FindModule(std::string_view name);

/// Asks a module to stop, and unloads it when it agrees.
bool UnloadModule(int id);
/// The same from one of the module's own threads. The unloading follows a moment later, so that the caller can return.
bool UnloadSelf(Module& module);

struct ModuleInfo {
  int id;
  std::string name;
  Module* module;  ///< null for a driver that just loads
};
std::vector<ModuleInfo> ResidentModules();

/// What a resident module exports to the others: an interface that its class derives from. Null when none does.
template <class Interface>
Interface* FindExports() {
  for (const ModuleInfo& info : ResidentModules()) {
    if (auto* exports = dynamic_cast<Interface*>(info.module)) return exports;
  }
  return nullptr;
}

/// Reboots the I/O processor: its modules, threads, services and memory are gone at once. Always accepted.
bool RebootIop(std::string_view imagePath);
/// Whether it is up again. A polling call.
bool IopReady();

}  // namespace host
