/*
 * Feeds a buffer that the caller fills to one core's sound input, over one transfer channel. Open
 * takes memory and channel and keeps volume, pan and group for later; Play starts the transfer,
 * then raises the input volume and adds it to the dry mix; Stop undoes both, and Close gives
 * channel and memory back. The channel number also serves as the open flag, so playing and
 * stopping do nothing until Open has succeeded.
 */
#include "iop/717snd/engine/PcmInput.h"

namespace snd717 {

IopAddress PcmInput::Open(uint32_t size, int volume, int pan, int group) {
  // The group indexes the master volumes.
  if (group < 0 || group >= kGroups) return {};
  if (size % sizeof(host::StereoSample) != 0) {
    mResources.errors.Report(Cause::PcmSize, size);
    return {};
  }
  Close();
  IopBlock buffer(mResources.iop, size, MemoryKind::PcmBuffer);
  // Without memory the channel is not asked for, and without a channel the local block gives its
  // memory back on return.
  if (buffer) mChannel = mResources.transfers.Acquire();
  if (!IsOpen()) {
    mResources.errors.Report(Cause::PcmMemory, size);
    return {};
  }
  mBuffer = std::move(buffer);
  std::ranges::fill(mBuffer.Span(), 0);
  // The input starts on silence, at most a kilobyte of it, until the buffer is played.
  constexpr uint32_t kFirstTransferBytes = 1024;
  host::StartBlockTransfer(mChannel, mBuffer.Start(), std::min(size, kFirstTransferBytes), mBuffer.Start());
  mVolume = ScaleVolume(volume, kMaxVolume);
  mPan = pan;
  mGroup = group;
  return mBuffer.Start();
}

void PcmInput::Close() {
  Stop();
  mResources.transfers.Release(std::exchange(mChannel, -1));
  mBuffer = {};
}

void PcmInput::Play(IopAddress buffer, uint32_t size, IopAddress start) {
  if (!IsOpen() || !host::StartBlockTransfer(mChannel, buffer, size, start)) return;
  const int volume = LinearVolume(mVolume, kMaxVolume, kMaxVolume);
  const StereoVolume gains = mMixer.ThroughMaster(mMixer.Pan(volume, mPan, {}), mGroup);
  host::SoundCore& core = host::Sound().Core(mChannel);
  core.SetInputVolume({gains.left * 2, gains.right * 2});
  core.SetRouting(core.Routing() | host::SoundCore::kInputDry);
}

void PcmInput::Stop() {
  if (!IsOpen()) return;
  Halt();
  host::SoundCore& core = host::Sound().Core(mChannel);
  core.SetRouting(core.Routing() & ~host::SoundCore::kInputDry);
}

IopAddress PcmInput::Halt() {
  if (!IsOpen()) return {};
  host::Sound().Core(mChannel).SetInputVolume({});
  // The channel stays taken, so Play can start again.
  return host::StopBlockTransfer(mChannel);
}

IopAddress PcmInput::Position() const { return IsOpen() ? host::BlockTransferPosition(mChannel) : IopAddress{}; }

}  // namespace snd717
