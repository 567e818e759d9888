#pragma once

#include <array>
#include <cstdint>
#include <span>

/// The sound processor's sample format: blocks of 16 bytes that hold 28 samples each. Byte 0 has the shift (low
/// half) and the predictor (high half), byte 1 the flags, and the rest one signed residual a half byte, low half first.
namespace host::adpcm {

inline constexpr uint32_t kBlockBytes = 16;
inline constexpr uint32_t kBlockSamples = 28;
inline constexpr uint32_t kFlagsByte = 1;
inline constexpr uint32_t kHeaderBytes = 2;
inline constexpr int kMaxShift = 12;

inline constexpr uint8_t kEnd = 1;        ///< After this block the voice goes to its loop address...
inline constexpr uint8_t kRepeat = 2;     ///< ...and plays on; without this flag it falls silent.
inline constexpr uint8_t kLoopStart = 4;  ///< This block becomes the loop address.

/// Weights of the last two samples, in 64ths.
struct Predictor {
  int last, beforeLast;
};
inline constexpr std::array<Predictor, 5> kPredictors{{{0, 0}, {60, 0}, {115, -52}, {98, -55}, {122, -60}}};

/// The last two samples, which the next one is predicted from.
struct History {
  int last = 0, beforeLast = 0;

  int Predict(Predictor p) const { return (last * p.last + beforeLast * p.beforeLast + 32) >> 6; }
  void Push(int sample) {
    beforeLast = last;
    last = sample;
  }
};

void DecodeBlock(std::span<const uint8_t, kBlockBytes> block, History& history, std::span<int16_t, kBlockSamples> out);

}  // namespace host::adpcm
