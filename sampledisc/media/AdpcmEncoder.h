#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "sampledisc/DiscBuilder.h"

namespace sampledisc {

/// Encodes a sample for the sound processor, padded with silence to whole blocks of 28. Without `loopStart` the voice
/// ends with the sample. With it the voice repeats everything from that sample on; `loopStart` and the length must then
/// be multiples of 28.
Bytes EncodeAdpcm(std::span<const int16_t> samples, std::optional<size_t> loopStart = std::nullopt);

/// The same for samples from -1 to 1; what lies outside is clipped.
Bytes EncodeAdpcm(std::span<const float> samples, std::optional<size_t> loopStart = std::nullopt);

}  // namespace sampledisc
