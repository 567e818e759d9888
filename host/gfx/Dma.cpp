/*
 * Carries a DMA transfer from its start to its completion interrupt. SendNormal and SendChain fill
 * in a fresh channel and give it to Run, which stores it in the shared Controller, pulls it until
 * it is empty and then schedules the completion event. Pull has ReadTag load the next tag whenever
 * the count is down to zero, and StopAfterLastData clears the running bit once the last data is
 * gone.
 */
#include "host/gfx/Dma.h"

#include "host/gfx/device/Gs.h"
#include "host/gfx/device/PathsThread.h"
#include "host/gfx/device/Report.h"
#include "host/gfx/device/Vif.h"
#include "host/kernel/Device.h"
#include "host/kernel/Interrupts.h"

namespace host::gfx {
namespace {

/// A chain with more tags than this is taken to go round in a circle.
constexpr int kMaxTags = 1 << 20;
constexpr size_t kChannelCount = 5;
// Indexed by Channel, so the order must match that enum.
constexpr Interrupt kInterrupts[kChannelCount] = {Interrupt::DmaVif0, Interrupt::DmaVif1, Interrupt::DmaGif,
                                                  Interrupt::DmaFromIpu, Interrupt::DmaToIpu};

struct Controller {
  std::array<DmaChannel, kChannelCount> channels;
  std::array<Event, kChannelCount> completions;
  uint32_t control = kDmaEnable;
  uint32_t status = 0;
};

std::optional<ByteSpan> Fetch(uint32_t address, size_t quadwords) {
  return EeMemory().TryAt(FromDmaAddress(address & ~uint32_t{kQuadwordSize - 1}), quadwords * kQuadwordSize);
}

void Deliver(Channel channel, ByteView data) {
  if (channel == Channel::Vif1) return GetPaths().vif.Feed(data);
  if (channel == Channel::Gif) return GetPaths().gif.Feed(data);
  ReportOnce("nothing takes data from DMA channel %d", static_cast<int>(channel));
}

void Run(Channel channel, DmaChannel start) {
  if (!(Device<Controller>().control & kDmaEnable)) {
    return ReportOnce("DMA on channel %d while the controller is switched off", static_cast<int>(channel));
  }
  DmaChannel& registers = GetChannel(channel) = start;
  // This has to come before the first Pull: Pull counts tags only within one call, so a circle
  // that contains data would keep the loop below going for ever. With the running bit cleared
  // nothing is delivered, but the completion still follows.
  if (!registers.Ends()) {
    ReportOnce("a DMA chain goes round in a circle");
    registers.control &= ~DmaChannel::kRunning;
  }
  const auto pull = [&registers](auto take) {
    for (ByteView data; !(data = registers.Pull()).empty();) take(data);
  };
  const bool handed = (channel == Channel::Vif1 && HandToPaths(PathTarget::Vif, pull)) ||
                      (channel == Channel::Gif && HandToPaths(PathTarget::Gif, pull));
  if (!handed) pull([channel](ByteView data) { Deliver(channel, data); });

  const auto index = static_cast<size_t>(channel);
  Event& completion = Device<Controller>().completions[index];
  // Transfers that end while the event is pending share its one interrupt.
  if (!completion.Pending()) {
    completion.After(kInterruptDelay, [index] {
      Device<Controller>().status |= 1u << index;
      Raise(kInterrupts[index]);
    });
  }
}

}  // namespace

DmaChannel& GetChannel(Channel channel) { return Device<Controller>().channels[static_cast<size_t>(channel)]; }

uint32_t DmaControl() { return Device<Controller>().control; }
void SetDmaControl(uint32_t control) { Device<Controller>().control = control; }
uint32_t DmaStatus() { return Device<Controller>().status; }
void ClearDmaStatus(uint32_t bits) { Device<Controller>().status &= ~bits; }

void ResetDma() {
  Controller& controller = Device<Controller>();
  // Otherwise an event from before the reset would still set a status bit and raise its interrupt.
  for (Event& completion : controller.completions) completion.Cancel();
  controller.channels = {};
  controller.status = 0;
  controller.control = kDmaEnable;
}

void SendNormal(Channel channel, EeAddress data, size_t quadwords) {
  DmaChannel start;
  start.control = DmaChannel::kFromMemory | DmaChannel::kRunning;
  start.address = ToDmaAddress(data);
  // Clamped, because a plain cast would turn 2^32 + 1 quadwords into 1.
  start.count = static_cast<uint32_t>(std::min<size_t>(quadwords, UINT32_MAX));
  Run(channel, start);
}

void SendChain(Channel channel, EeAddress firstTag, TagTransfer tags) {
  DmaChannel start;
  start.control = DmaChannel::kFromMemory | DmaChannel::kChainMode | DmaChannel::kRunning;
  if (tags == TagTransfer::On && channel != Channel::Gif) start.control |= DmaChannel::kTagTransfer;
  start.tagAddress = ToDmaAddress(firstTag);
  Run(channel, start);
}

ByteView DmaChannel::Pull(size_t limit) {
  // A normal transfer started with a count of 0 has no last piece to stop it, so it stops here.
  if (!(control & kChainMode)) StopAfterLastData();
  for (int tags = 0; Running() && count == 0; ++tags) {
    if (tags == kMaxTags) return Fail("a DMA chain goes round in a circle");
    const ByteView tag = ReadTag();
    // The tag's own data comes with the next call, as the count is already set. An empty tag means
    // that ReadTag failed and cleared the running bit, which ends the loop.
    if (!tag.empty() && control & kTagTransfer) return tag.last(kQuadwordSize / 2);
  }
  if (!Running()) return {};

  // A normal transfer of 10 quadwords with a limit of 4 comes as 4, 4 and 2, and the third call
  // stops the channel.
  const auto taken = static_cast<uint32_t>(std::min<size_t>(count, limit));
  const auto data = Fetch(address, taken);
  if (!data) return Fail("DMA data lies outside memory");
  address += taken * kQuadwordSize;
  count -= taken;
  StopAfterLastData();
  return *data;
}

// Walks a copy, so the channel itself does not move. Zeroing the copy's count treats each tag's
// data as already taken. A damaged chain counts as ending, since Fail stops the copy.
bool DmaChannel::Ends() const {
  if (!(control & kChainMode)) return true;
  DmaChannel probe = *this;
  for (int tags = 0; tags < kMaxTags && probe.Running(); ++tags) {
    probe.ReadTag();
    probe.count = 0;
    probe.StopAfterLastData();
  }
  return !probe.Running();
}

ByteView DmaChannel::ReadTag() {
  const auto bytes = Fetch(tagAddress, 1);
  if (!bytes) return Fail("a DMA tag lies outside memory");
  const auto bits = LoadScalar<uint64_t>(bytes->data());
  const auto tag = Unpack<DmaTag>(bits);
  // This puts the tag's id where StopAfterLastData looks for it, long after the tag itself was
  // read.
  control = (control & 0xFFFF) | (bits & 0xFFFF'0000);
  count = tag.qwc;
  address = tagAddress + kQuadwordSize;
  // A tag at 0x1000 with 2 quadwords has its data at 0x1010 and ends at 0x1030. Cnt goes on there,
  // while the Ref kinds take their data from elsewhere and find the next tag at 0x1010.
  const uint32_t behindData = address + count * kQuadwordSize;

  mReturnedFromTop = false;
  switch (tag.id) {
    case DmaTagId::Refe:
    case DmaTagId::Ref:
    case DmaTagId::Refs:
      tagAddress = std::exchange(address, tag.address);
      break;
    case DmaTagId::Cnt:
      tagAddress = behindData;
      break;
    case DmaTagId::Call:
      if (mCallDepth == mReturnAddresses.size()) return Fail("DMA calls are nested too deep");
      mReturnAddresses[mCallDepth++] = behindData;
      [[fallthrough]];
    case DmaTagId::Next:
      tagAddress = tag.address;
      break;
    case DmaTagId::Ret:
      // With no call to return from, Ret ends the chain after its own data.
      mReturnedFromTop = mCallDepth == 0;
      if (!mReturnedFromTop) tagAddress = mReturnAddresses[--mCallDepth];
      break;
    case DmaTagId::End:
      break;
  }
  // A last tag without data has to stop the channel here.
  StopAfterLastData();
  return *bytes;
}

void DmaChannel::StopAfterLastData() {
  const auto id = static_cast<DmaTagId>(control >> kTagIdShift & 7);
  const bool last = !(control & kChainMode) || id == DmaTagId::Refe || id == DmaTagId::End || mReturnedFromTop;
  if (last && count == 0) control &= ~kRunning;
}

ByteView DmaChannel::Fail(const char* problem) {
  ReportOnce("%s", problem);
  control &= ~kRunning;
  count = 0;
  return {};
}

}  // namespace host::gfx
