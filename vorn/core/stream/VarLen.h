#pragma once

// MIDI's variable-length quantity, in which MIDI files give their delta times and lengths and chunked streams their
// counts: seven bits a byte, the highest group first, and every byte but the last with its top bit set.

#include <bit>
#include <concepts>
#include <cstdint>
#include <optional>

inline constexpr int kVarLenGroupBits = 7;
inline constexpr uint8_t kVarLenGroupMask = 0x7F;
inline constexpr uint8_t kVarLenMoreGroups = 0x80;

/// `next` gives the next byte, or nothing where the data ends, which ends the number with the groups read so far.
template <typename NextByte>
requires std::same_as<std::invoke_result_t<NextByte&>, std::optional<uint8_t>> uint32_t ReadVarLen(NextByte next) {
  uint32_t value = 0;
  for (std::optional<uint8_t> byte; (byte = next());) {
    value = value << kVarLenGroupBits | (*byte & kVarLenGroupMask);
    if (!(*byte & kVarLenMoreGroups)) break;
  }
  return value;
}

/// Hands `put` the fewest bytes that hold `value`, one at a time.
template <std::invocable<uint8_t> PutByte>
void WriteVarLen(uint32_t value, PutByte put) {
  const int highestBit = static_cast<int>(std::bit_width(value | 1)) - 1;
  for (int shift = highestBit / kVarLenGroupBits * kVarLenGroupBits; shift >= 0; shift -= kVarLenGroupBits) {
    put(static_cast<uint8_t>((value >> shift & kVarLenGroupMask) | (shift > 0 ? kVarLenMoreGroups : 0)));
  }
}
