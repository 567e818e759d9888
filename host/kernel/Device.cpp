/*
 * Tears the console down in a fixed order: threads, then devices, then the clock and both
 * memories. Threads and devices go inside RunUninterrupted, where Reschedule does not switch, so
 * no thread runs among half-destroyed devices.
 */
#include "host/kernel/Device.h"

#include <vector>

#include "host/kernel/Scheduler.h"
#include "host/memory/Memory.h"

namespace host {
namespace {

struct DeviceEntry {
  std::function<void()> destroy;
  std::function<void()> onIopReboot;
};

std::vector<DeviceEntry>& Devices() {
  static auto& devices = *new std::vector<DeviceEntry>();
  return devices;
}

void StopIop() {
  Scheduler::Get().RunUninterrupted(Processor::Iop, [] {
    Scheduler::Get().EndAll(Processor::Iop);
    // A copy, since a device may create another as it is told, which would grow the list.
    for (const DeviceEntry& device : std::vector(Devices())) device.onIopReboot();
  });
}

}  // namespace

void detail::AddDevice(std::function<void()> destroy, std::function<void()> onIopReboot) {
  Devices().push_back({std::move(destroy), std::move(onIopReboot)});
}

void ResetIop() {
  StopIop();
  IopMemory().Reset();
}

void ShutDownConsole() {
  Scheduler::Get().RunUninterrupted(Processor::Ee, [] {
    Scheduler::Get().EndAll(Processor::Ee);
    StopIop();  // so that modules go before the devices that they use
    while (!Devices().empty()) {
      // Off the list before it is destroyed: a destructor that creates a device appends it, and
      // the loop then takes that one too.
      const DeviceEntry device = std::move(Devices().back());
      Devices().pop_back();
      device.destroy();
    }
  });
}

void ResetConsole() { ResumeConsole(Time::zero()); }

void ResumeConsole(Time now) {
  ShutDownConsole();
  Scheduler::Get().Restart(now);
  IopMemory().Reset();
  EeMemory().Reset();
}

}  // namespace host
