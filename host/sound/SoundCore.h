#pragma once

#include <cstdint>
#include <span>

#include "host/sound/Gain.h"
#include "host/sound/Reverb.h"

namespace host {

/// Half of the sound processor. It mixes its 24 voices, its PCM input and the output of the core before it, adds its
/// reverb and applies its master volume. Core 1 comes last, so its master volume governs everything.
class SoundCore {
 public:
  /// The PCM input takes blocks of 256 left and then 256 right samples, 16 bits each, little-endian, at 48 kHz.
  static constexpr uint32_t kInputBlockFrames = 256;
  static constexpr uint32_t kInputBlockBytes = kInputBlockFrames * 4;

  /// Bits of `SetRouting`; each source has one for its left and one for its right side, which are switched together.
  static constexpr uint16_t kVoicesDry = 0xC00, kVoicesWet = 0x300;
  static constexpr uint16_t kInputDry = 0x0C0, kInputWet = 0x030;
  static constexpr uint16_t kChainDry = 0x00C, kChainWet = 0x003;

  /// At first everything is heard, and only the voices reach the reverb.
  void SetRouting(uint16_t routing) { mRouting = routing; }
  uint16_t Routing() const { return mRouting; }

  /// Up to `kFullVolume`, where it starts.
  void SetMasterVolume(StereoVolume volume) { mMaster.Set(volume); }
  StereoVolume MasterVolume() const { return mMaster.Volume(); }
  /// Of the core before this one: up to `kFullLevel`, where it starts.
  void SetChainVolume(StereoVolume volume) { mChain.Set(volume); }

  void SetReverbMode(ReverbMode mode, int delay = 0, int feedback = 0) { mReverb.Configure(mode, delay, feedback); }
  /// Switching the reverb off also empties it. It starts off.
  void EnableReverb(bool enabled);
  bool ReverbEnabled() const { return mReverbEnabled; }
  /// Up to `kFullLevel`; 0 at first.
  void SetReverbDepth(StereoVolume depth) { mReverbDepth.Set(depth); }
  StereoVolume ReverbDepth() const { return mReverbDepth.Volume(); }

  /// Up to `kFullLevel`; 0 at first.
  void SetInputVolume(StereoVolume volume) { mInputGain.Set(volume); }
  StereoVolume InputVolume() const { return mInputGain.Volume(); }
  /// Plays the whole blocks of `buffer` round and round, from the block that holds byte `offset`. The buffer is read as
  /// it plays, and must last until `StopInput`.
  void StartInput(std::span<const uint8_t> buffer, uint32_t offset);
  void StopInput() { mInput = {}; }
  /// The offset of the block that is playing, or was when the input stopped.
  uint32_t InputOffset() const { return mInputFrame / kInputBlockFrames * kInputBlockBytes; }

  /// Takes the voices' buses and, in `chain`, the output of the core before; leaves this core's output in `chain`.
  void Mix(std::span<const MixFrame> voicesDry, std::span<const MixFrame> voicesWet, std::span<MixFrame> chain);

 private:
  MixFrame NextInputFrame();

  uint16_t mRouting = kVoicesDry | kVoicesWet | kInputDry | kChainDry;
  Gain mMaster{kFullVolume, kFullVolume};
  Gain mChain{kFullLevel, kFullLevel};

  Reverb mReverb;
  bool mReverbEnabled = false;
  Gain mReverbDepth{kFullLevel};

  std::span<const uint8_t> mInput;
  uint32_t mInputFrame = 0;
  MixFrame mHeldInput;  ///< The last frame of the input, which fades out after a stop.
  Gain mInputGain{kFullLevel};
};

}  // namespace host
