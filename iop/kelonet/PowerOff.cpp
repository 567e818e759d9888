/*
 * Turns a press of the power button into an ordered shutdown. Setup creates a semaphore, a thread
 * that waits on it and a button handler that only signals it, so the slow work runs on the thread.
 * Run then takes the network down, stops the disk or the adaptor, and cuts the power last.
 */
#include "iop/kelonet/PowerOff.h"

#include "host/disc/FileService.h"
#include "host/kernel/System.h"
#include "host/modules/Loader.h"
#include "host/net/Network.h"

namespace kelonet {
namespace {

using namespace std::chrono_literals;
namespace file = host::file;

constexpr int kPowerOffPriority = 9;
constexpr int kHardDiskStatus = 0x4807;
constexpr int kNoHardDisk = 3;
constexpr int kCloseAllFiles = 0x5003;
constexpr int kStopHardDisk = 0x4806;
constexpr int kStopAdaptor = 0x4402;

/// Asks again until the device agrees.
void Stop(const char* device, int command) {
  while (file::DeviceControl(device, command) < 0) host::Delay(1ms);
}

}  // namespace

int PowerOffWatch::Setup() {
  if (host::FindModule("dev9") < 0) return 0;
  mPressed = std::make_shared<host::Semaphore>("the power button", 0, 1);
  mThread = host::Thread(host::Processor::Iop, "PowerOffThread", kPowerOffPriority, [this] { Run(); });
  host::SetPowerButtonHandler([pressed = std::weak_ptr(mPressed)] {
    if (const auto semaphore = pressed.lock()) semaphore->Signal();
  });
  return 1;
}

void PowerOffWatch::Run() {
  if (mPressed->Wait() != host::WaitResult::Ok) return;
  host::net::TakeAllDown();
  const bool hardDisk = host::FindModule("hdd") >= 0 && file::DeviceControl("hdd:", kHardDiskStatus) != kNoHardDisk;
  if (hardDisk) {
    // Open files are closed while the disk still runs; Stop then repeats its command until the
    // disk accepts it.
    file::DeviceControl("pfs:", kCloseAllFiles);
    Stop("hdd:", kStopHardDisk);
  } else {
    Stop("dev9x:", kStopAdaptor);
  }
  host::PowerOff();
}

}  // namespace kelonet
