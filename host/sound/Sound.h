#pragma once

// The console's sound processor, as the I/O processor's programs reach it.

#include <functional>
#include <span>

#include "host/base/Bytes.h"
#include "host/memory/Memory.h"
#include "host/sound/SoundProcessor.h"

namespace host {

/// The sound processor, brought up to the present moment. Ask again after every wait instead of keeping the reference,
/// so that what is set and read belongs to the right frame. A reboot of the I/O processor resets it.
SoundProcessor& Sound();

/// Has `output` called with all that the speakers get from now on, a few milliseconds at a time.
void SetSoundOutput(std::function<void(std::span<const StereoSample>)> output);

inline constexpr int kSoundTransferChannels = 2;

/// Copies into sound memory, which keeps the channel busy for a while; then `done` runs as an interrupt handler of the
/// I/O processor. False, and nothing happens, when the channel is busy or the bytes do not fit.
bool StartSoundTransfer(int channel, uint32_t soundAddress, ByteView bytes, std::function<void()> done = {});
/// A polling call.
bool SoundTransferBusy(int channel);
/// The channel is free at once, and its `done` will not run.
void CancelSoundTransfer(int channel);

/// Plays a buffer round and round through a core's PCM input, from `start` on. False when it lies outside memory.
bool StartBlockTransfer(int core, IopAddress buffer, uint32_t size, IopAddress start);
/// Both give the address of the block that is playing.
IopAddress StopBlockTransfer(int core);
IopAddress BlockTransferPosition(int core);

}  // namespace host
