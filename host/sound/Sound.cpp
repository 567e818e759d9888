/*
 * Keeps the sound processor in step with the console's clock by mixing only when needed. Sound()
 * first mixes all frames that are due, so whatever its caller changes takes effect from the
 * present moment and not earlier. A heartbeat hands the mixed frames to the output every two
 * milliseconds. Transfers write their data at once, and their events only stand for the time they
 * take.
 */
#include "host/sound/Sound.h"

#include <array>
#include <vector>

#include "host/kernel/Clock.h"
#include "host/kernel/Device.h"
#include "host/kernel/Interrupts.h"

namespace host {
namespace {

constexpr Time kOutputPeriod = std::chrono::milliseconds(2);
constexpr int64_t kTransferBytesPerSecond = 8'000'000;

/// Ties the sound processor to the console's clock.
struct SoundDevice {
  SoundDevice() {
    heartbeat.Every(kOutputPeriod, [this] { Deliver(); });
  }

  void CatchUp() {
    // Counted from the clock's total and not from the last call, so rounding errors do not add up.
    const int64_t due = TicksIn(Now(), kSampleRate) - framesMixed;
    if (due <= 0) return;
    framesMixed += due;
    undelivered.resize(undelivered.size() + due);
    processor.Mix(std::span(undelivered).last(due));
  }

  void Deliver() {
    CatchUp();
    if (output) output(undelivered);
    // Emptied even without an output, or the frames would pile up.
    undelivered.clear();
  }

  void OnIopReboot() {
    // Frames due before the reboot are still mixed with the old state.
    CatchUp();
    processor.Reset();
    for (Event& transfer : transfers) transfer.Cancel();
  }

  SoundProcessor processor;
  // Starts at the present, so the time before the device existed is not mixed.
  int64_t framesMixed = TicksIn(Now(), kSampleRate);
  std::vector<StereoSample> undelivered;
  std::function<void(std::span<const StereoSample>)> output;
  Event heartbeat;
  std::array<Event, kSoundTransferChannels> transfers;
  std::array<IopAddress, kSoundCores> blockBuffers;
};

}  // namespace

SoundProcessor& Sound() {
  auto& device = Device<SoundDevice>();
  device.CatchUp();
  return device.processor;
}

void SetSoundOutput(std::function<void(std::span<const StereoSample>)> output) {
  auto& device = Device<SoundDevice>();
  // Frames mixed so far still go to the old output.
  device.Deliver();
  device.output = std::move(output);
}

bool StartSoundTransfer(int channel, uint32_t soundAddress, ByteView bytes, std::function<void()> done) {
  Event& transfer = Device<SoundDevice>().transfers.at(channel);
  // The channel is tested first, so a busy one leaves sound memory untouched.
  if (transfer.Pending() || !Sound().Write(soundAddress, bytes)) return false;
  // At this rate 8000 bytes take one millisecond.
  transfer.After(TimeOf(std::ssize(bytes), kTransferBytesPerSecond), [done = std::move(done)] {
    if (done) RunAsInterrupt(Processor::Iop, done);
  });
  return true;
}

bool SoundTransferBusy(int channel) {
  Poll();
  return Device<SoundDevice>().transfers.at(channel).Pending();
}

void CancelSoundTransfer(int channel) { Device<SoundDevice>().transfers.at(channel).Cancel(); }

bool StartBlockTransfer(int core, IopAddress buffer, uint32_t size, IopAddress start) {
  const auto bytes = IopMemory().TryAt(buffer, size);
  if (!bytes) return false;
  Sound().Core(core).StartInput(*bytes, start - buffer);
  Device<SoundDevice>().blockBuffers[core] = buffer;
  return true;
}

IopAddress StopBlockTransfer(int core) {
  Sound().Core(core).StopInput();
  return BlockTransferPosition(core);
}

IopAddress BlockTransferPosition(int core) {
  // The processor knows only an offset into the buffer, so the address is rebuilt from the start
  // that StartBlockTransfer noted.
  return Device<SoundDevice>().blockBuffers.at(core) + Sound().Core(core).InputOffset();
}

}  // namespace host
