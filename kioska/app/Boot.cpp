#include "kioska/app/Boot.h"

#include <algorithm>
#include <cctype>

#include "host/disc/Drive.h"
#include "host/kernel/Clock.h"
#include "host/kernel/System.h"
#include "host/kernel/Thread.h"
#include "host/memory/Memory.h"
#include "host/modules/Loader.h"

namespace kioska {
namespace {

constexpr int kPriority = 16;
constexpr int kModuleAttempts = 10;
constexpr std::string_view kDiscFolder = "cdrom0:\\KIOSKA\\";
constexpr std::string_view kDiscModules = "cdrom0:\\KIOSKA\\MODULES\\";
constexpr std::string_view kSoundServer = "tonvark.irx";
/// The top of a development kit's main memory, and what the heap report leaves above the program's image.
constexpr uint32_t kKitMemoryEnd = 0x7FFF000;
constexpr uint32_t kReservedAfterCode = 0x101000;

struct Environment {
  bool onHost = false;
  bool cd = false;
  int options = 0;
  std::string platformModules;
  std::string ownModules;
  std::string dataRoot;
} gEnv{false, false, 0, std::string(kDiscModules), std::string(kDiscModules), std::string(kDiscFolder)};

std::string DiscForm(std::string_view root, std::string_view name) {
  std::string path(root);
  for (const char c : name) path += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  path += ";1";
  std::ranges::replace(path, '/', '\\');
  return path;
}

std::string Checked(std::string path) {
  if (path.size() + 1 > kPathBufferSize) {
    host::Printf("Error: path too long for its buffer: %s\n", path.c_str());
    return {};
  }
  return path;
}

bool DiscPaths() { return !gEnv.onHost; }

/// DVD, or CD when the media flag says so.
void SetDriveMode() { host::disc::SetMediaMode(gEnv.cd ? host::disc::Media::Cd : host::disc::Media::Dvd); }

/// The heap as a development kit's memory would give it: three trial blocks, each freed once it is printed.
void ReportHeap() {
  // The program's image ends where the heap begins.
  constexpr uint32_t kCodeEnd = host::kHeapStart;
  host::Printf("code end = %08x\n", kCodeEnd);
  constexpr uint32_t kFree = kKitMemoryEnd - (kCodeEnd + kReservedAfterCode) - 16;
  host::Memory<host::Processor::Ee>& memory = host::EeMemory();
  for (const uint32_t size : {kFree + 4096, 1u, kFree}) {
    const host::EeAddress block = memory.Allocate(size);
    host::Printf("[%08x:%08x]\n", block.value, size);
    if (block) memory.Free(block);
  }
}

}  // namespace

HostFolders& BootHostFolders() {
  static HostFolders folders;
  return folders;
}

const std::vector<BootModule>& MenuModules() {
  static const std::vector<BootModule> modules = {
      {"sio2man.irx"}, {"mcman.irx"},  {"mcserv.irx"},   {"padman.irx"},
      {"libsd.irx"},   {"sdrdrv.irx"}, {"modmidi.irx"},  {"modhsyn.irx"},
      {"modmsin.irx"}, {"dev9.irx"},   {"poweroff.irx"}, {std::string(kSoundServer), ModuleFolder::Own, {"DVD"}},
  };
  return modules;
}

void BootEnvInit(const std::vector<BootModule>& modules, bool cd, std::string_view image, int options) {
  host::SetPriority(host::CurrentThread(), kPriority);
  ReportHeap();

  gEnv.cd = cd;
  gEnv.options = options;
  // The disc unless the development host is asked for. The main memory here is as large as a development kit's, so
  // a trial allocation of more than a console holds would always succeed and can not tell the two apart.
  gEnv.onHost = (options & kBootForceHost) != 0;
  if (!gEnv.onHost) {
    host::Print("Malloc failed - assuming disc env\n");
    gEnv.platformModules = gEnv.ownModules = std::string(kDiscModules);
    gEnv.dataRoot = std::string(kDiscFolder);
    SetDriveMode();
    const std::string imagePath = ModulePath({std::string(image), ModuleFolder::Platform});
    while (!host::RebootIop(imagePath)) host::Idle();
    while (!host::IopReady()) host::Idle();
    SetDriveMode();
  } else {
    gEnv.platformModules = BootHostFolders().platformModules;
    gEnv.ownModules = BootHostFolders().ownModules;
    gEnv.dataRoot = (options & kBootDataOnDisc) ? std::string(kDiscFolder) : "host0:";
  }

  for (BootModule module : modules) {
    if (module.name == kSoundServer) module.arguments = {cd ? "CD" : "DVD"};
    const std::string path = ModulePath(module);
    host::Printf("%s - %s\n", module.name.c_str(), path.c_str());
    BootLoadModule(path, module.arguments);
  }
  if (options & kBootDataOnDisc) SetDriveMode();
}

std::string DataPath(std::string_view name) {
  if (DiscPaths() || (gEnv.options & kBootDataOnDisc)) return Checked(DiscForm(gEnv.dataRoot, name));
  return Checked(gEnv.dataRoot + std::string(name));
}

std::string ModulePath(const BootModule& module) {
  const std::string& folder = module.folder == ModuleFolder::Own ? gEnv.ownModules : gEnv.platformModules;
  return Checked(DiscPaths() ? DiscForm(folder, module.name) : folder + module.name);
}

bool BootLoadModule(std::string_view path, const std::vector<std::string>& arguments) {
  for (int attempt = 0; attempt < kModuleAttempts; ++attempt) {
    if (host::LoadModule(path, arguments) >= 0) {
      host::Printf("module %.*s loaded\n", static_cast<int>(path.size()), path.data());
      return true;
    }
  }
  host::Printf("ERROR loading module '%.*s' - retry count exceeded\n", static_cast<int>(path.size()), path.data());
  return false;
}

bool BootOnHost() { return gEnv.onHost; }
bool BootMediaIsCd() { return gEnv.cd; }
int BootOptions() { return gEnv.options; }

}  // namespace kioska
