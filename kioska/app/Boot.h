#pragma once

// Where kioska runs (the disc, or a development host with a host file system), the reboot of the I/O processor with
// kioska's own image, the modules it loads, and the paths of every file of the program.

#include <string>
#include <string_view>
#include <vector>

namespace kioska {

/// Option bits of BootEnvInit.
enum BootOption : int {
  kBootForceDisc = 1,
  kBootDataOnDisc = 2,  ///< data paths stay on the disc even on the development host
  kBootForceHost = 4,
};

enum class ModuleFolder { Platform = 0, Own = 1 };

struct BootModule {
  std::string name;
  ModuleFolder folder = ModuleFolder::Platform;
  std::vector<std::string> arguments;
};

/// The folders of the development host, which only matter there.
struct HostFolders {
  std::string platformModules = "host0:modules/";
  std::string ownModules = "host0:kioska/modules/";
};
HostFolders& BootHostFolders();

/// The longest path, with its terminator, that a path buffer holds.
inline constexpr size_t kPathBufferSize = 256;

/// The menu's modules in load order; the last is its sound server.
const std::vector<BootModule>& MenuModules();

/// Chooses the environment, reboots the I/O processor on the disc and loads the modules. `cd` is the media flag.
void BootEnvInit(const std::vector<BootModule>& modules, bool cd, std::string_view image, int options);

/// The full path of a data file: cdrom0:\KIOSKA\DATA\MENU.FF;1 for "data/menu.ff" on the disc, host0:data/menu.ff on
/// the host. Empty, with a message, when it would not fit a path buffer.
std::string DataPath(std::string_view name);
std::string ModulePath(const BootModule& module);
/// Tries up to 10 times; false after reporting the last failure.
bool BootLoadModule(std::string_view path, const std::vector<std::string>& arguments);

bool BootOnHost();
bool BootMediaIsCd();
int BootOptions();

}  // namespace kioska
