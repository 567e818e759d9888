/*
 * Starts modules for the I/O processor by file name and keeps them in a table by id until they are
 * unloaded or a reboot clears them. Factories wait in a registry that must be filled before the
 * load, since a name without one gets an entry with no module object. A load enters the module in
 * the table, then builds and starts it on an I/O processor thread while the caller waits.
 * Unloading asks the module first; taking its entry out is what destroys it.
 */
#include "host/modules/Loader.h"

#include <algorithm>
#include <map>

#include "host/base/Format.h"
#include "host/kernel/Device.h"
#include "host/kernel/Faults.h"
#include "host/kernel/Scheduler.h"
#include "host/kernel/Sync.h"

namespace host {
namespace {

constexpr int kLoaderPriority = 8;
constexpr Time kLoadTime = std::chrono::milliseconds(1);
constexpr Time kSelfUnloadDelay = std::chrono::microseconds(200);
constexpr Time kRebootTime = std::chrono::milliseconds(10);

struct Registration {
  std::string name;
  ModuleFactory factory;
};

// Held in a function so that the map exists at the first call: registrations come from
// constructors of namespace-scope objects, whose order across source files is not fixed.
std::map<std::string, Registration, std::less<>>& Registrations() {
  static std::map<std::string, Registration, std::less<>> registrations;
  return registrations;
}

struct LoadedModule {
  std::string file;
  std::string name;
  std::unique_ptr<Module> module;
  Residency residency = Residency::Removable;
};

struct ModuleTable {
  /// Latest first, since a module may use the exports of an earlier one.
  void OnIopReboot() {
    while (!modules.empty()) Remove(modules.rbegin()->first);
  }

  /// No thread runs while a module is half destroyed.
  void Remove(int id) {
    // The node handle that extract returns dies inside the lambda, so the entry has left the map
    // before the module's destructor runs. An id that is gone already changes nothing.
    Scheduler::Get().RunUninterrupted(Processor::Iop, [&] { modules.extract(id); });
  }

  std::map<int, LoadedModule> modules;
  int lastId = 0;
  Time readyAt{};
};

/// "cdrom0:\IRX\QUORRA.IRX;1" gives "quorra".
std::string FileOf(std::string_view path) {
  // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so a bare name is kept
  // whole. "host0:" leaves an empty text, which LoadModule refuses.
  path.remove_prefix(path.find_last_of(":/\\") + 1);
  return Lowercase(path.substr(0, path.find_first_of(".;")));
}

/// Runs a module's entry on a thread of the I/O processor, and waits for its answer.
Residency RunOnIop(const std::string& name, std::function<Residency()> entry) {
  struct Job {
    explicit Job(const std::string& module) : finished("module " + module) {}
    Semaphore finished;
    Residency answer = Residency::Gone;
  };
  // Shared by the waiter and the thread, so whichever lets go last frees it. The answer stays Gone
  // if the wait ends before the entry has returned.
  const auto job = std::make_shared<Job>(name);
  const Thread thread(Processor::Iop, "loader", kLoaderPriority, [job, entry = std::move(entry)] {
    job->answer = entry();
    job->finished.Signal();
  });
  job->finished.Wait();
  return job->answer;
}

bool AgreesToStop(LoadedModule& loaded, const std::string& asker) {
  if (loaded.residency != Residency::Removable) return false;
  return !loaded.module || loaded.module->Stop({&asker, 1}) == Residency::Gone;
}

}  // namespace

void RegisterModule(std::string_view file, std::string_view name, ModuleFactory factory) {
  Registrations()[std::string(file)] = {std::string(name), std::move(factory)};
}

int LoadModule(std::string_view path, std::vector<std::string> arguments) {
  Delay(kLoadTime);
  const std::string file = FileOf(path);
  if (file.empty() || ShouldFail(FaultSite::ModuleLoad)) return kModuleFileMissing;
  if (const int resident = FindModule(file); resident > 0) return resident;

  ModuleTable& table = Device<ModuleTable>();
  const int id = ++table.lastId;
  // Entered before Start runs, so a lookup from inside Start already finds the module. References
  // into a std::map survive later insertions, which the lambda below relies on.
  LoadedModule& loaded = table.modules[id] = {file, file};
  const auto registration = Registrations().find(file);
  if (registration == Registrations().end()) return id;

  loaded.name = registration->second.name;
  arguments.emplace(arguments.begin(), path);
  const Residency residency = RunOnIop(file, [&loaded, &factory = registration->second.factory, arguments] {
    loaded.module = factory();
    return loaded.residency = loaded.module->Start(arguments);
  });
  if (residency == Residency::Gone) {
    table.Remove(id);
    return kModuleStartFailed;
  }
  Delay(kLoadTime);
  return id;
}

std::vector<std::string> SplitModuleArguments(std::string_view block) {
  std::vector<std::string> arguments;
  while (!block.empty()) {
    arguments.emplace_back(block.substr(0, block.find('\0')));
    // The last text may lack its zero: a block of "a", a zero and "b" gives two arguments, and min
    // limits the second step to 1 byte instead of 2.
    block.remove_prefix(std::min(block.size(), arguments.back().size() + 1));
  }
  return arguments;
}

int FindModule(std::string_view name) {
  for (const auto& [id, loaded] : Device<ModuleTable>().modules) {
    if (loaded.name == name || loaded.file == name) return id;
  }
  return kModuleNotResident;
}

bool UnloadModule(int id) {
  ModuleTable& table = Device<ModuleTable>();
  const auto found = table.modules.find(id);
  if (found == table.modules.end()) return false;
  const Residency residency = RunOnIop(found->second.file, [&loaded = found->second] {
    return AgreesToStop(loaded, "other") ? Residency::Gone : Residency::Resident;
  });
  if (residency == Residency::Gone) table.Remove(id);
  return residency == Residency::Gone;
}

bool UnloadSelf(Module& module) {
  for (auto& [id, loaded] : Device<ModuleTable>().modules) {
    if (loaded.module.get() != &module) continue;
    if (!AgreesToStop(loaded, "self")) return false;
    // Destroying the module at once would pull the object away from under its own calling thread.
    // The id is captured, not a reference, because the entry may be gone by then.
    Schedule(kSelfUnloadDelay, [id = id] { Device<ModuleTable>().Remove(id); });
    return true;
  }
  return false;
}

std::vector<ModuleInfo> ResidentModules() {
  std::vector<ModuleInfo> infos;
  for (const auto& [id, loaded] : Device<ModuleTable>().modules)
    infos.push_back({id, loaded.name, loaded.module.get()});
  return infos;
}

bool RebootIop(std::string_view /*imagePath*/) {
  ResetIop();
  Device<ModuleTable>().readyAt = Now() + kRebootTime;
  return true;
}

bool IopReady() {
  Poll();
  return Now() >= Device<ModuleTable>().readyAt;
}

}  // namespace host
