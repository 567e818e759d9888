#pragma once

#include <cstdint>

namespace host {

inline constexpr int kSampleRate = 48000;
inline constexpr int kSoundCores = 2;
inline constexpr int kVoicesPerCore = 24;
/// Voices 0 to 23 belong to core 0, the others to core 1.
inline constexpr int kVoices = kSoundCores * kVoicesPerCore;
inline constexpr uint32_t kSoundMemoryBytes = 2 << 20;

/// The pitch at which a voice plays 48,000 samples a second.
inline constexpr int kUnitPitch = 4096;
inline constexpr int kMaxPitch = 0x3FFF;
/// Unity gain of a voice volume or a master volume. Negative volumes invert the phase.
inline constexpr int kFullVolume = 0x3FFF;
/// Unity gain of an envelope level, an input volume or a reverb depth.
inline constexpr int kFullLevel = 0x7FFF;

/// Bit n stands for voice n.
using VoiceMask = uint64_t;
inline constexpr VoiceMask kAllVoices = (VoiceMask{1} << kVoices) - 1;
constexpr VoiceMask VoiceBit(int voice) { return VoiceMask{1} << voice; }

struct StereoVolume {
  int left = 0, right = 0;
  bool operator==(const StereoVolume&) const = default;
};

/// One frame of output.
struct StereoSample {
  int16_t left = 0, right = 0;
  bool operator==(const StereoSample&) const = default;
};

/// One frame on its way through the mixer: on the scale of 16-bit samples, but not yet limited to it.
struct MixFrame {
  float left = 0, right = 0;

  MixFrame& operator+=(MixFrame other) { return *this = {left + other.left, right + other.right}; }
  MixFrame operator*(MixFrame gain) const { return {left * gain.left, right * gain.right}; }
  MixFrame operator*(float gain) const { return {left * gain, right * gain}; }
};

enum class ReverbMode { Off, Room, SmallStudio, MediumStudio, LargeStudio, Hall, Space, Echo, Delay, Pipe };
inline constexpr int kReverbModes = 10;

/// The pitch that plays a sample recorded at 48 kHz at another note. Fines are 128ths of a semitone; a sample's
/// `centreFine` raises it. The result is at most `kMaxPitch`.
int NoteToPitch(int centreNote, int centreFine, int note, int fine);

}  // namespace host
