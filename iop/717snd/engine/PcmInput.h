#pragma once

#include "iop/717snd/engine/Mixer.h"
#include "iop/717snd/engine/Resources.h"

namespace snd717 {

/// Plays a buffer that the main processor fills, round and round. While closed it does nothing, and answers 0; the stop
/// command answers -1.
class PcmInput {
 public:
  PcmInput(Resources& resources, const Mixer& mixer) : mResources(resources), mMixer(mixer) {}

  /// The buffer, or none. An input that is open already is closed first.
  IopAddress Open(uint32_t size, int volume, int pan, int group);
  void Close();
  void Play(IopAddress buffer, uint32_t size, IopAddress start);
  /// Halt, and takes the input out of the mix.
  void Stop();
  IopAddress Halt();
  IopAddress Position() const;
  bool IsOpen() const { return mChannel >= 0; }

 private:
  Resources& mResources;
  const Mixer& mMixer;
  int mChannel = -1;  ///< also the core that plays
  IopBlock mBuffer;
  int mVolume = 0, mPan = 0, mGroup = 0;
};

}  // namespace snd717
