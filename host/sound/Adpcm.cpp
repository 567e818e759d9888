/*
 * Expands a block into samples, each a prediction from the previous two plus a scaled residual.
 */
#include "host/sound/Adpcm.h"

#include <algorithm>

namespace host::adpcm {

void DecodeBlock(std::span<const uint8_t, kBlockBytes> block, History& history, std::span<int16_t, kBlockSamples> out) {
  const int shift = std::min(block[0] & 0xF, kMaxShift);
  const Predictor predictor = kPredictors[std::min<size_t>(block[0] >> 4, kPredictors.size() - 1)];
  for (uint32_t i = 0; i < kBlockSamples; ++i) {
    const int nibble = block[kHeaderBytes + i / 2] >> (i % 2 * 4) & 0xF;
    // The cast brings in the sign: nibble 0xF becomes 0xF000, or -4096, which a shift of 12 makes
    // -1.
    const int residual = static_cast<int16_t>(nibble << kMaxShift) >> shift;
    history.Push(std::clamp(history.Predict(predictor) + residual, INT16_MIN, INT16_MAX));
    out[i] = static_cast<int16_t>(history.last);
  }
}

}  // namespace host::adpcm
