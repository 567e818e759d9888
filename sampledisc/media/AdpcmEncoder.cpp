/*
 * Compresses 16-bit samples into ADPCM blocks of 28, each with its own predictor and shift.
 * EncodeAdpcm walks the blocks in order; for each, EncodeBlock picks the predictor by its peak
 * residual and lets Quantise try one or two shifts. The history handed on to the next block holds
 * the values the decoder will rebuild, not the source samples, so each prediction takes earlier
 * rounding errors into account and they do not pile up.
 */
#include "sampledisc/media/AdpcmEncoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "host/sound/Adpcm.h"

namespace sampledisc {
namespace {

using namespace host::adpcm;
using Samples = std::array<int, kBlockSamples>;

// The range of a signed 4-bit residual.
constexpr int kMinResidual = -8, kMaxResidual = 7;

struct Candidate {
  std::array<uint8_t, kBlockBytes> bytes{};
  History history;  ///< The decoder's, after this block.
  int64_t squaredError = 0;
};

/// The largest residual if the decoder followed the samples exactly.
int PeakResidual(const Samples& samples, History history, Predictor predictor) {
  int peak = 0;
  for (int sample : samples) {
    peak = std::max(peak, std::abs(sample - history.Predict(predictor)));
    history.Push(sample);
  }
  return peak;
}

Candidate Quantise(const Samples& samples, History history, size_t predictor, int shift) {
  Candidate result{.history = history};
  result.bytes[0] = static_cast<uint8_t>(predictor << 4 | shift);
  // A larger shift means finer steps; at kMaxShift a step is 1.
  const int stepBits = kMaxShift - shift;
  for (uint32_t i = 0; i < kBlockSamples; ++i) {
    const int predicted = result.history.Predict(kPredictors[predictor]);
    // Adding half a step rounds to the nearest: with stepBits 4 a difference of 25 becomes (25 +
    // 8) >> 4 = 2, rebuilt as 32. With stepBits 0 the half is 0.
    const int rounded = (samples[i] - predicted + (1 << stepBits) / 2) >> stepBits;
    const int residual = std::clamp(rounded, kMinResidual, kMaxResidual);
    result.history.Push(std::clamp(predicted + (residual << stepBits), INT16_MIN, INT16_MAX));
    const int64_t error = samples[i] - result.history.last;
    result.squaredError += error * error;
    // Two residuals share a byte, the earlier one in the low half.
    result.bytes[kHeaderBytes + i / 2] |= (residual & 0xF) << (i % 2 * 4);
  }
  return result;
}

/// A block that `standsAlone` decodes the same whatever came before it, at the price of more noise.
Candidate EncodeBlock(const Samples& samples, History history, bool standsAlone) {
  size_t predictor = 0;
  int peak = PeakResidual(samples, history, kPredictors[0]);
  // A block that stands alone skips the search and keeps predictor 0. On a tie the lower predictor
  // stays.
  for (size_t other = 1; other < kPredictors.size() && !standsAlone; ++other) {
    const int otherPeak = PeakResidual(samples, history, kPredictors[other]);
    if (otherPeak < peak) std::tie(predictor, peak) = std::pair(other, otherPeak);
  }
  // Starts at the finest step and coarsens until the peak fits in 7 steps: a peak of 100 needs
  // stepBits 4, since 7 << 3 is 56 and 7 << 4 is 112.
  int shift = kMaxShift;
  while (shift > 0 && peak > kMaxResidual << (kMaxShift - shift)) --shift;

  const Candidate safe = Quantise(samples, history, predictor, shift);
  if (shift == kMaxShift) return safe;
  // One step finer may clip the peak yet bring the other samples closer, so the squared error of
  // the whole block decides.
  const Candidate finer = Quantise(samples, history, predictor, shift + 1);
  return finer.squaredError < safe.squaredError ? finer : safe;
}

/// A loop's first block is reached from two places. It can be predicted only when both lead into it alike.
bool LoopJoinsSmoothly(std::span<const int16_t> samples, size_t loopStart) {
  constexpr int kTolerance = 128;
  const auto alike = [&](size_t back) {
    return std::abs(samples[loopStart - back] - samples[samples.size() - back]) <= kTolerance;
  };
  // Two samples are compared because the history holds two. The test for 0 comes first, since
  // nothing lies before the first sample to compare.
  return loopStart == 0 || (alike(1) && alike(2));
}

}  // namespace

Bytes EncodeAdpcm(std::span<const int16_t> samples, std::optional<size_t> loopStart) {
  if (loopStart && (*loopStart >= samples.size() || *loopStart % kBlockSamples || samples.size() % kBlockSamples)) {
    throw std::runtime_error("a sample's loop must begin and end on a block of 28 samples");
  }
  Bytes encoded;
  History history;
  // An empty sample still yields one silent block, which carries the end flag.
  for (size_t at = 0; at < std::max<size_t>(samples.size(), 1); at += kBlockSamples) {
    Samples block{};
    std::copy_n(samples.begin() + at, std::min<size_t>(kBlockSamples, samples.size() - at), block.begin());
    // The loop's end is not encoded yet, so its source samples serve as the history. Without a
    // loop the empty optional equals no position.
    if (at == loopStart) history = {samples[samples.size() - 1], samples[samples.size() - 2]};
    Candidate best = EncodeBlock(block, history, at == loopStart && !LoopJoinsSmoothly(samples, at));
    history = best.history;

    uint8_t& flags = best.bytes[kFlagsByte];
    if (at == loopStart) flags |= kLoopStart;
    if (loopStart && at >= *loopStart) flags |= kRepeat;
    if (at + kBlockSamples >= samples.size()) flags |= kEnd;
    encoded.insert(encoded.end(), best.bytes.begin(), best.bytes.end());
  }
  return encoded;
}

Bytes EncodeAdpcm(std::span<const float> samples, std::optional<size_t> loopStart) {
  std::vector<int16_t> pcm(samples.size());
  // Clamping comes before the conversion, so the result fits 16 bits; -1 becomes -32767.
  std::ranges::transform(samples, pcm.begin(), [](float sample) {
    return static_cast<int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * INT16_MAX));
  });
  return EncodeAdpcm(std::span<const int16_t>(pcm), loopStart);
}

}  // namespace sampledisc
