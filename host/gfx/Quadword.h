/*
 * Gives sixteen-byte units one representation, four 32-bit words, and converts it to and from
 * halves, integers, floats and raw bytes. The spans made here borrow memory, so they must not
 * outlive it.
 */
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <span>

#include "host/memory/Memory.h"

namespace host::gfx {

/// Sixteen bytes: the unit of every packet, DMA transfer and vector-unit address.
struct alignas(16) Quadword {
  uint32_t word[4] = {};

  // The low half fills words 0 and 1: a low of 0x0000000200000001 gives 1, then 2.
  static constexpr Quadword OfHalves(uint64_t low, uint64_t high) {
    return {{static_cast<uint32_t>(low), static_cast<uint32_t>(low >> 32), static_cast<uint32_t>(high),
             static_cast<uint32_t>(high >> 32)}};
  }
  static constexpr Quadword OfInts(int32_t x, int32_t y, int32_t z, int32_t w) {
    return std::bit_cast<Quadword>(std::array{x, y, z, w});
  }
  static constexpr Quadword OfFloats(float x, float y, float z, float w) {
    return std::bit_cast<Quadword>(std::array{x, y, z, w});
  }

  // Widening comes before the shift, since shifting a 32-bit word by 32 is undefined.
  constexpr uint64_t Low() const { return word[0] | uint64_t{word[1]} << 32; }
  constexpr uint64_t High() const { return word[2] | uint64_t{word[3]} << 32; }
  constexpr int32_t Int(int field) const { return static_cast<int32_t>(word[field]); }
  constexpr float Float(int field) const { return std::bit_cast<float>(word[field]); }

  // Compares bits, not numbers: 0.0f and -0.0f differ.
  constexpr bool operator==(const Quadword&) const = default;
};

inline constexpr size_t kQuadwordSize = sizeof(Quadword);

inline ByteView BytesOf(std::span<const Quadword> quadwords) {
  return {reinterpret_cast<const uint8_t*>(quadwords.data()), quadwords.size_bytes()};
}

/// `count` quadwords of the main processor's memory or scratchpad, from an aligned address.
inline std::span<Quadword> QuadwordsAt(EeAddress address, size_t count) {
  return {reinterpret_cast<Quadword*>(BytesAt(address, count * kQuadwordSize).data()), count};
}

}  // namespace host::gfx
