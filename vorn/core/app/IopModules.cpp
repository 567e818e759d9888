/*
 * Restarts the I/O processor and loads its modules, from the host or the disc as the boot mode
 * says. `LoadIopModules` works through a fixed table in order, while `LoadIopModule` serves a
 * single request through the same loader after looking for a resident copy.
 */
#include "vorn/core/app/IopModules.h"

#include "host/disc/Drive.h"
#include "host/kernel/Clock.h"
#include "host/kernel/Interrupts.h"
#include "host/modules/Loader.h"
#include "vorn/core/BootConfig.h"
#include "vorn/core/Console.h"
#include "vorn/platform/file/Async.h"

namespace {

struct IopModuleEntry {
  const char* name;
  std::vector<std::string> hostArguments;
  std::vector<std::string> discArguments;
};

/// In load order.
const IopModuleEntry kModules[] = {
    {"sio2man"},
    {"mcman"},
    {"mcserv"},
    {"usbd"},
    {"usbkb", {"keybd=1", "debug=0"}, {"keybd=1", "debug=0"}},
    {"padman"},
    {"msifrpc"},
    {"inet"},
    {"netcnf",
     {"icon=host0:vorn/SYS_NET.ICO", "iconsys=host0:vorn/icon.sys"},
     {"icon=cdrom0:\\VORN\\SYS_NET.ICO;1", "iconsys=cdrom0:\\VORN\\ICON.SYS;1"}},
    {"inetctl", {"-no_decode", "host0:vorn/net003.cnf"}, {"-no_decode", "cdrom0:\\VORN\\NET003.CNF;1"}},
    {"velmar"},
    {"quorra"},
    {"libnetb"},
    {"ppp"},
    {"pppoe"},
    {"an986"},
    {"libsd"},
    {"mtapman"},
    {"sdrdrv"},
    {"ezmidi"},
};

int LoadIopModuleEntry(const IopModuleEntry& entry) {
  // The middle mode, CD_HOST, counts as disc here, whereas `RebootIop` takes its image from the
  // host in that mode.
  const bool fromDisc = ConfigBootMode() != BootMode::HostOnly;
  const ZuStr name = entry.name;
  // "usbkb" becomes cdrom0:\VORN\IOP\USBKB.IRX;1 on the disc and host0:vorn/iop/usbkb.irx on the
  // host.
  const ZuStr path = fromDisc ? "cdrom0:\\VORN\\IOP\\" + name.Upper() + ".IRX;1" : "host0:vorn/iop/" + name + ".irx";

  const int result = host::LoadModule(path, fromDisc ? entry.discArguments : entry.hostArguments);
  // Comes before the result is looked at, so a failed load waits for the drive as well.
  if (fromDisc) host::disc::WaitIdle();
  if (result < 0) {
    ConsolePrintf("*&*&*&*&*&*&*&*&*& couldn't load or load failed of IOP module %s. error = %i.\n", path.c_str(),
                  result);
  }
  return result;
}

}  // namespace

void RebootIop() {
  const bool fromDisc = ConfigBootMode() == BootMode::CdOnly;
  // The request is repeated until it is accepted; only then does the second loop wait for the
  // processor to come up.
  while (!host::RebootIop(fromDisc ? "cdrom0:\\VORN\\IOP\\IOPRP243.IMG;1" : "host0:vorn/iop/ioprp243.img"))
    host::Idle();
  while (!host::IopReady()) host::Idle();
}

void LoadIopModules() {
  constexpr const char* kModeNames[] = {"HOST_ONLY", "CD_HOST", "CD_ONLY"};
  host::WaitVBlank();
  // The boot mode's value is the index, so the names must stay in the order of `BootMode`.
  ConsolePrintf(" %s mode being used for IOP initialization.\n", kModeNames[static_cast<int>(ConfigBootMode())]);
  AsyncWaitForDrive();
  for (const IopModuleEntry& entry : kModules) LoadIopModuleEntry(entry);
}

int LoadIopModule(const char* name, const std::vector<std::string>& hostArguments,
                  const std::vector<std::string>& discArguments) {
  const int resident = host::FindModule(name);
  // An id of 0 counts as resident too. The arguments given here are not used for a module that is
  // already resident.
  return resident >= 0 ? resident : LoadIopModuleEntry({name, hostArguments, discArguments});
}
