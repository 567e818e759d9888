#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "host/sound/SoundCore.h"
#include "host/sound/SoundTypes.h"
#include "host/sound/Voice.h"

namespace host {

/// The sound processor: 2 MB of sound memory, 48 voices and two cores. It knows no clock and moves only in `Mix`;
/// the console's own, which keeps time, is `Sound()` in host/sound/Sound.h.
class SoundProcessor {
 public:
  Voice& VoiceAt(int voice) { return mVoices.at(voice); }
  SoundCore& Core(int core) { return mCores.at(core); }

  void KeyOn(VoiceMask voices);
  void KeyOff(VoiceMask voices);

  /// Copies into sound memory at once. False, and nothing is copied, when the bytes do not fit.
  bool Write(uint32_t address, std::span<const uint8_t> bytes);
  std::span<const uint8_t> Memory() const { return mMemory; }

  /// Puts the voices and the cores back as they were at first. Sound memory stays.
  void Reset();

  /// Produces the next frames. The result does not depend on how a stretch of time is cut into calls.
  void Mix(std::span<StereoSample> out);

 private:
  static constexpr size_t kBatchFrames = 128;
  void MixBatch(std::span<StereoSample> out);

  std::vector<uint8_t> mMemory = std::vector<uint8_t>(kSoundMemoryBytes);
  std::array<Voice, kVoices> mVoices;
  std::array<SoundCore, kSoundCores> mCores;
};

}  // namespace host
