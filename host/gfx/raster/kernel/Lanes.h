#pragma once

// Eight pixels at a time. The headers of this folder are compiled once for each instruction set, and so keep
// everything in an unnamed namespace.

#include <cstdint>
#include <cstring>

namespace host::gfx {
namespace {

constexpr int kLanes = 8;

using Floats = float __attribute__((vector_size(32)));
using Ints = int32_t __attribute__((vector_size(32)));
using Words = uint32_t __attribute__((vector_size(32)));
/// Two colour channels a pixel.
using Pairs = uint16_t __attribute__((vector_size(32)));
using SignedPairs = int16_t __attribute__((vector_size(32)));

constexpr Ints kLaneIndex = {0, 1, 2, 3, 4, 5, 6, 7};

template <class To, class From>
inline To As(From lanes) {
  return reinterpret_cast<To>(lanes);
}

template <class Lanes>
inline Lanes Min(Lanes a, Lanes b) {
  return a < b ? a : b;
}
template <class Lanes>
inline Lanes Max(Lanes a, Lanes b) {
  return a > b ? a : b;
}

inline Words Load(const void* words) {
  Words lanes;
  std::memcpy(&lanes, words, sizeof lanes);
  return lanes;
}
inline void Store(void* words, Words lanes) { std::memcpy(words, &lanes, sizeof lanes); }

/// The bits of `chosen` where `mask` is set, and of `other` elsewhere.
inline Words Merge(Words mask, Words chosen, Words other) { return (chosen & mask) | (other & ~mask); }

/// Each pixel's value in both of its channels.
inline Pairs Both(Words values) { return As<Pairs>(values | values << 16); }

#ifdef HOST_GFX_AVX2

inline bool Any(Ints mask) { return _mm256_movemask_ps(As<__m256>(mask)) != 0; }
inline Words Gather(const uint32_t* table, Ints index) {
  return As<Words>(_mm256_i32gather_epi32(reinterpret_cast<const int*>(table), As<__m256i>(index), 4));
}
inline SignedPairs MultiplyHigh(SignedPairs a, SignedPairs b) {
  return As<SignedPairs>(_mm256_mulhi_epi16(As<__m256i>(a), As<__m256i>(b)));
}
inline Floats Limit(Floats values, float low, float high) {
  return _mm256_min_ps(_mm256_max_ps(values, _mm256_set1_ps(low)), _mm256_set1_ps(high));
}

#else

inline bool Any(Ints mask) {
  int32_t any = 0;
  for (int i = 0; i < kLanes; ++i) any |= mask[i];
  return any != 0;
}
inline Words Gather(const uint32_t* table, Ints index) {
  Words result{};
  for (int i = 0; i < kLanes; ++i) result[i] = table[index[i]];
  return result;
}
inline SignedPairs MultiplyHigh(SignedPairs a, SignedPairs b) {
  for (int i = 0; i < 2 * kLanes; ++i) a[i] = static_cast<int16_t>(a[i] * b[i] >> 16);
  return a;
}
inline Floats Limit(Floats values, float low, float high) { return Min(Max(values, Floats{} + low), Floats{} + high); }

#endif

/// Truncates; values beyond the limits give the nearer one, and NaN the lower.
inline Ints Truncate(Floats values, float low, float high) {
  return __builtin_convertvector(Limit(values, low, high), Ints);
}

/// Eight colours, 16 bits a channel.
struct Colours {
  Pairs rb, ga;

  static Colours Of(Words packed) { return {As<Pairs>(packed & 0x00FF'00FF), As<Pairs>(packed) >> 8}; }
  Words Packed() const { return As<Words>(rb | ga << 8); }
  Words Alpha() const { return As<Words>(ga) >> 16; }
  /// These colours with the alpha of `other`.
  Colours WithAlphaOf(const Colours& other) const {
    return {rb, As<Pairs>(Merge(Words{} + 0xFFFF, As<Words>(ga), As<Words>(other.ga)))};
  }
};

/// From `a` at weight 0 to `b` at weight 256.
inline Colours Mix(const Colours& a, const Colours& b, Pairs weight) {
  return {((a.rb << 8) + (b.rb - a.rb) * weight) >> 8, ((a.ga << 8) + (b.ga - a.ga) * weight) >> 8};
}

inline Pairs Saturate(Pairs channels) { return Min(channels, Pairs{} + 255); }

}  // namespace
}  // namespace host::gfx
