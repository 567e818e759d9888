/*
 * Shuts devices down in order before the console switches off, and prepares and measures hard disk
 * space. The power button's callback only signals a semaphore; the thread waiting on it does the
 * slow work and cuts the power last. InstallPowerOffHandler has to run first to connect the two.
 */
#include "vorn/platform/power/PowerOff.h"

#include "host/base/Format.h"
#include "host/disc/FileService.h"
#include "host/kernel/Device.h"
#include "host/kernel/Sync.h"
#include "host/kernel/System.h"
#include "vorn/core/Console.h"

namespace {

namespace file = host::file;

constexpr int kPowerOffPriority = 1;
constexpr int kCallerPriority = 2;
constexpr int kCloseAllFiles = 0x5003;
constexpr int kShutDownHardDisk = 0x4806;
constexpr int kShutDownAdaptor = 0x4402;

struct PowerOffHandler {
  int devices = 0;
  host::Semaphore requested{"power-off request", 0, 1};
  host::Thread thread;
};

PowerOffHandler& TheHandler() { return host::Device<PowerOffHandler>(); }

void Say(const char* line) { ConsolePrintf("trc_hdd> %s\n", line); }

// Repeats the command until the device accepts it, so the power stays on while it still refuses.
void ShutDown(const char* device, int command) {
  while (file::DeviceControl(device, command) < 0) host::Idle();
}

void ConsolePowerOffCallback() { TheHandler().requested.Signal(); }

void ConsolePowerOffThread() {
  if (TheHandler().requested.Wait() != host::WaitResult::Ok) return;
  // With devices at 3 both bits are set and only this branch runs; without the hard disk bit the
  // adaptor is shut down.
  if (TheHandler().devices & kPowerOffHardDisk) {
    Say("closing all file systems");
    file::DeviceControl("pfs:", kCloseAllFiles);
    Say("shutting down the HDD");
    ShutDown("hdd:", kShutDownHardDisk);
  } else {
    Say("shutting down the Network Adaptor");
    ShutDown("dev9x:", kShutDownAdaptor);
  }
  Say("shutting down the console");
  host::PowerOff();
}

}  // namespace

// The semaphore and the thread are objects of the host's kernel, whose creation cannot fail, so there is no failure
// to report and no semaphore number for the caller.
void InstallPowerOffHandler(int devices) {
  // A lower number is more urgent on this kernel, so the caller steps down to 2 to let the thread
  // at 1 run ahead of it.
  host::SetPriority(host::CurrentThread(), kCallerPriority);
  // Stored before the thread and the button handler exist, so that an early press finds it set.
  TheHandler().devices = devices;
  TheHandler().thread = host::Thread(host::Processor::Ee, "power-off", kPowerOffPriority, ConsolePowerOffThread);
  host::SetPowerButtonHandler(ConsolePowerOffCallback);
}

int HddCreateTmpPartition() {
  constexpr int kZoneSize = 8192;
  constexpr int kFailed = -1;
  const auto fail = [](const char* step) {
    Say(MakeString("cannot %s _tmp partition", step));
    return kFailed;
  };
  const int partition = file::Open("hdd0:_tmp,,,1G,PFS", file::kRead | file::kWrite | file::kCreate);
  if (partition < 0) return fail("create");
  file::Close(partition);
  if (file::FormatDevice("_tmp:", "hdd0:_tmp", kZoneSize) < 0) return fail("format");
  if (file::Mount("_tmp:", "hdd0:_tmp") < 0) return fail("mount");
  return 0;
}

std::string HddFormatSize(int sectors) {
  constexpr int kLimit = 10000;
  // Two sectors make a kilobyte. 19998 sectors give "9999 KB", while 20000 reach the limit and
  // give "9 MB".
  const int kilobytes = sectors >> 1;
  if (kilobytes < kLimit) return host::Format("%d KB", kilobytes);
  if (kilobytes >> 10 < kLimit) return host::Format("%d MB", kilobytes >> 10);
  return host::Format("%d GB", kilobytes >> 20);
}
