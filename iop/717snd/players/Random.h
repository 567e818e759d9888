/*
 * Gives repeatable pseudo-random numbers: the sequence depends just on how many were drawn before,
 * so the order of callers matters.
 */
#pragma once

#include <array>
#include <cstdint>

namespace snd717 {

/// The R250 shift-register generator, from a fixed start.
class Random {
 public:
  Random() {
    uint32_t state = 717;
    for (size_t i = 4; i < mTable.size(); ++i) {
      state = state * 1664525 + 1013904223;
      mTable[i] = static_cast<uint16_t>(state >> 16);
    }
  }

  uint16_t Next() {
    const uint16_t value = mTable[mIndex] ^= mTable[(mIndex + 103) % mTable.size()];
    mIndex = (mIndex + 1) % mTable.size();
    return value;
  }
  // Both ends are included. An empty or single-value range draws nothing and leaves the sequence
  // where it was.
  int Between(int low, int high) { return high <= low ? low : low + Next() % (high - low + 1); }

 private:
  std::array<uint16_t, 250> mTable{15301, 57764, 10921, 56345};
  size_t mIndex = 0;
};

}  // namespace snd717
