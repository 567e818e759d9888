/*
 * Carries memory transfers and commands between the two processors through one Link, whose single
 * queue keeps them in sending order. A transfer copies its data when sent, writes it on arrival
 * and then calls the watchers of that address in I/O processor memory. The tables of handlers and
 * watchers are emptied when that processor reboots.
 */
#include "host/sif/Dma.h"

#include "host/kernel/Clock.h"
#include "host/kernel/Device.h"
#include "host/kernel/Faults.h"
#include "host/kernel/Interrupts.h"
#include "host/sif/Link.h"

namespace host {
namespace {

constexpr size_t kQueueLength = 32;

struct CommandTable {
  void OnIopReboot() { handlers.clear(); }

  std::map<uint32_t, std::function<void(uint32_t)>> handlers;
};

struct WatchTable {
  void OnIopReboot() {
    watchers.clear();
    areas.clear();
    flushWatchers.clear();
  }

  struct Area {
    uint32_t size;
    std::function<void()> arrived;
  };

  std::map<IopAddress, std::function<void()>> watchers;
  std::map<IopAddress, Area> areas;
  std::map<int, std::function<void()>> flushWatchers;
  int lastFlushWatcher = 0;
};

// Only I/O processor memory has watchers; this overload lets Transfer serve both directions.
void NoteArrival(EeAddress) {}

void NoteArrival(IopAddress address) {
  const auto& watchers = Device<WatchTable>().watchers;
  if (const auto found = watchers.find(address); found != watchers.end() && found->second) found->second();
  auto& areas = Device<WatchTable>().areas;
  // Finds the last area that starts at or below the address. With an area of 0x100 bytes at
  // 0x1000, an arrival at 0x1080 lies 0x80 into it and counts, while one at 0x1100 does not. Only
  // the transfer's first address is looked at.
  if (auto found = areas.upper_bound(address); found != areas.begin()) {
    --found;
    if (address - found->first < found->second.size) {
      const auto arrived = found->second.arrived;  // it may unwatch itself
      arrived();
    }
  }
}

DmaId Enqueue(std::function<void()> arrive) {
  Link& link = Device<Link>();
  if (link.InFlight() < kQueueLength && !ShouldFail(FaultSite::SifDma)) return DmaId(link.Send(std::move(arrive)));
  Poll();  // the caller will try again at once
  return DmaId::None;
}

template <Processor P>
DmaId Transfer(Address<P> address, ByteView source) {
  // The target is resolved before queueing, so a bad address halts in the sender's call and not on
  // arrival. A source of 20 bytes takes 32 in the target, the last 12 of them zeros.
  const ByteSpan target = BytesAt(address, RoundUp(source.size(), kDmaUnit));
  Bytes data(source.begin(), source.end());
  data.resize(target.size());
  return Enqueue([address, target, data = std::move(data)] {
    std::ranges::copy(data, target.begin());
    NoteArrival(address);
  });
}

void RunCommand(uint32_t command, uint32_t option) {
  if (const auto handler = Device<CommandTable>().handlers[command]) handler(option);
}

}  // namespace

DmaId SendToIop(IopAddress target, ByteView source) { return Transfer(target, source); }

DmaId SendToEe(EeAddress target, ByteView source) { return Transfer(target, source); }

// Polling first lets a loop such as WaitDma make progress.
bool DmaDone(DmaId id) {
  Poll();
  return Device<Link>().Arrived(static_cast<uint32_t>(id));
}

void WaitDma(DmaId id) {
  while (!DmaDone(id)) {
  }
}

void SendToIopAndWait(IopAddress target, ByteView source) {
  DmaId id;
  while ((id = SendToIop(target, source)) == DmaId::None) Idle();
  WaitDma(id);
}

void WatchIopTransfers(IopAddress target, std::function<void()> arrived) {
  Device<WatchTable>().watchers[target] = std::move(arrived);
}

void WatchIopArea(IopAddress start, uint32_t size, std::function<void()> arrived) {
  Device<WatchTable>().areas[start] = {size, std::move(arrived)};
}

void UnwatchIopArea(IopAddress start) { Device<WatchTable>().areas.erase(start); }

void FlushDataCache() {
  // A watcher may add or remove others.
  std::vector<int> handles;
  for (const auto& [handle, flushed] : Device<WatchTable>().flushWatchers) handles.push_back(handle);
  for (const int handle : handles) {
    auto& watchers = Device<WatchTable>().flushWatchers;
    // A watcher called earlier in this round may have removed this one.
    if (const auto found = watchers.find(handle); found != watchers.end()) {
      const auto flushed = found->second;
      flushed();
    }
  }
}

int WatchDataCacheFlush(std::function<void()> flushed) {
  WatchTable& table = Device<WatchTable>();
  // Handles start at 1 and go on counting across a reboot, so an old handle cannot remove a newer
  // watcher.
  table.flushWatchers.emplace(++table.lastFlushWatcher, std::move(flushed));
  return table.lastFlushWatcher;
}

void UnwatchDataCacheFlush(int handle) { Device<WatchTable>().flushWatchers.erase(handle); }

void SetSifCommandHandler(uint32_t command, std::function<void(uint32_t option)> handler) {
  Device<CommandTable>().handlers[command] = std::move(handler);
}

DmaId SendSifCommand(uint32_t command, uint32_t option) {
  return Enqueue([=] { RunAsInterrupt(Processor::Iop, [=] { RunCommand(command, option); }); });
}

}  // namespace host
