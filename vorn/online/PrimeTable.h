#pragma once

#include <array>
#include <cstdint>

/// An odd 256-bit number, least significant word first, and sorted even offsets that make primes of it.
inline constexpr size_t kPrimeOffsetCount = 8192;
extern const std::array<uint32_t, 8> kPrimeBase;
extern const std::array<uint32_t, kPrimeOffsetCount> kPrimeOffsets;
