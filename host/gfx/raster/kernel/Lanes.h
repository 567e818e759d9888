#pragma once

// Sixteen pixels at a time, as two chunks of eight aligned pixels of a row. The eight pixels of a chunk are eight
// neighbouring words of any frame or depth buffer. Each operation is done on the first chunk and then on the second,
// so that the processor always has work that does not wait for the result before it: a pixel takes a long chain of
// steps, and one chunk alone leaves most of the processor idle while it waits for a texel or a division. The headers
// of this folder are compiled once for each instruction set, and so keep everything in an unnamed namespace.

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace host::gfx {
namespace {

constexpr int kChunk = 8;

using FloatChunk = float __attribute__((vector_size(32)));
using IntChunk = int32_t __attribute__((vector_size(32)));
using WordChunk = uint32_t __attribute__((vector_size(32)));
using PairChunk = uint16_t __attribute__((vector_size(32)));
using SignedPairChunk = int16_t __attribute__((vector_size(32)));

/// The lanes of two chunks.
template <class Chunk>
struct Two {
  using Element = std::remove_cvref_t<decltype(Chunk{}[0])>;

  Chunk first{}, second{};

  constexpr Two() = default;
  constexpr Two(Chunk first, Chunk second) : first(first), second(second) {}
  /// One value in each lane of the first chunk and another in each of the second.
  template <class Scalar>
  requires std::is_arithmetic_v<Scalar>
  constexpr Two(Scalar inFirst, Scalar inSecond)
      : first(Chunk{} + static_cast<Element>(inFirst)), second(Chunk{} + static_cast<Element>(inSecond)) {}
};

template <class T>
inline constexpr bool kIsScalar = std::is_arithmetic_v<T>;

// Each operator of the vector extension, lane by lane, with a scalar on either side.
#define HOST_GFX_LANEWISE(op)                                                           \
  template <class C>                                                                    \
  inline auto operator op(const Two<C>& a, const Two<C>& b) {                           \
    return Two<decltype(a.first op b.first)>{a.first op b.first, a.second op b.second}; \
  }                                                                                     \
  template <class C, class S>                                                           \
  requires kIsScalar<S>                                                                 \
  inline auto operator op(const Two<C>& a, S b) {                                       \
    const auto scalar = static_cast<typename Two<C>::Element>(b);                       \
    return Two<decltype(a.first op scalar)>{a.first op scalar, a.second op scalar};     \
  }                                                                                     \
  template <class C, class S>                                                           \
  requires kIsScalar<S>                                                                 \
  inline auto operator op(S a, const Two<C>& b) {                                       \
    const auto scalar = static_cast<typename Two<C>::Element>(a);                       \
    return Two<decltype(scalar op b.first)>{scalar op b.first, scalar op b.second};     \
  }
HOST_GFX_LANEWISE(+)
HOST_GFX_LANEWISE(-)
HOST_GFX_LANEWISE(*)
HOST_GFX_LANEWISE(/)
HOST_GFX_LANEWISE(&)
HOST_GFX_LANEWISE(|)
HOST_GFX_LANEWISE(^)
HOST_GFX_LANEWISE(<<)
HOST_GFX_LANEWISE(>>)
HOST_GFX_LANEWISE(<)
HOST_GFX_LANEWISE(>)
HOST_GFX_LANEWISE(<=)
HOST_GFX_LANEWISE(>=)
HOST_GFX_LANEWISE(==)
HOST_GFX_LANEWISE(!=)
#undef HOST_GFX_LANEWISE

template <class C>
inline Two<C> operator~(const Two<C>& a) {
  return {~a.first, ~a.second};
}
template <class C, class B>
inline Two<C>& operator&=(Two<C>& a, const B& b) {
  return a = a & b;
}
template <class C, class B>
inline Two<C>& operator|=(Two<C>& a, const B& b) {
  return a = a | b;
}

using Floats = Two<FloatChunk>;
using Ints = Two<IntChunk>;
using Words = Two<WordChunk>;
/// Two colour channels a pixel.
using Pairs = Two<PairChunk>;
using SignedPairs = Two<SignedPairChunk>;

/// Each lane's column in its chunk.
constexpr Ints kLaneIndex{IntChunk{0, 1, 2, 3, 4, 5, 6, 7}, IntChunk{0, 1, 2, 3, 4, 5, 6, 7}};

template <class To, class From>
inline To As(From lanes) {
  return reinterpret_cast<To>(lanes);
}
template <class To, class C>
inline To As(const Two<C>& lanes) {
  using Chunk = decltype(To::first);
  return {reinterpret_cast<Chunk>(lanes.first), reinterpret_cast<Chunk>(lanes.second)};
}

/// Converts each lane's value, as a cast would.
template <class To, class C>
inline To Convert(const Two<C>& lanes) {
  using Chunk = decltype(To::first);
  return {__builtin_convertvector(lanes.first, Chunk), __builtin_convertvector(lanes.second, Chunk)};
}

template <class Lanes>
inline Lanes Min(Lanes a, Lanes b) {
  return a < b ? a : b;
}
template <class Lanes>
inline Lanes Max(Lanes a, Lanes b) {
  return a > b ? a : b;
}
template <class C>
inline Two<C> Min(const Two<C>& a, const Two<C>& b) {
  return {Min(a.first, b.first), Min(a.second, b.second)};
}
template <class C>
inline Two<C> Max(const Two<C>& a, const Two<C>& b) {
  return {Max(a.first, b.first), Max(a.second, b.second)};
}

/// The lanes of `table` that `index` chooses, for the lanes of each chunk.
inline Ints Choose(const Ints& table, const Ints& index) {
  return {__builtin_shuffle(table.first, index.first), __builtin_shuffle(table.second, index.second)};
}

inline WordChunk LoadChunk(const void* words) {
  WordChunk lanes;
  std::memcpy(&lanes, words, sizeof lanes);
  return lanes;
}
inline void StoreChunk(void* words, WordChunk lanes) { std::memcpy(words, &lanes, sizeof lanes); }

/// The bits of `chosen` where `mask` is set, and of `other` elsewhere.
template <class Lanes>
inline Lanes Merge(const Lanes& mask, const Lanes& chosen, const Lanes& other) {
  return (chosen & mask) | (other & ~mask);
}

/// Each pixel's value in both of its channels.
inline Pairs Both(const Words& values) { return As<Pairs>(values | values << 16); }

#ifdef HOST_GFX_AVX2

inline bool Any(const Ints& mask) { return _mm256_movemask_ps(As<__m256>(mask.first | mask.second)) != 0; }
inline Words Gather(const uint32_t* table, const Ints& index) {
  const auto* base = reinterpret_cast<const int*>(table);
  return {As<WordChunk>(_mm256_i32gather_epi32(base, As<__m256i>(index.first), 4)),
          As<WordChunk>(_mm256_i32gather_epi32(base, As<__m256i>(index.second), 4))};
}
/// The words at `index` and those after them: each pair is one load.
inline void GatherPairs(const uint32_t* table, const Ints& index, Words& at, Words& after) {
  const auto* base = reinterpret_cast<const long long*>(table);
  const auto chunk = [&](IntChunk lanes, WordChunk& atChunk, WordChunk& afterChunk) {
    // Lanes 0, 1, 4 and 5, then 2, 3, 6 and 7, so that the halves of the pairs come apart in order.
    const __m256i order = _mm256_permute4x64_epi64(As<__m256i>(lanes), 0xD8);
    const __m256 outer = As<__m256>(_mm256_i32gather_epi64(base, _mm256_castsi256_si128(order), 4));
    const __m256 inner = As<__m256>(_mm256_i32gather_epi64(base, _mm256_extracti128_si256(order, 1), 4));
    atChunk = As<WordChunk>(_mm256_shuffle_ps(outer, inner, 0x88));
    afterChunk = As<WordChunk>(_mm256_shuffle_ps(outer, inner, 0xDD));
  };
  chunk(index.first, at.first, after.first);
  chunk(index.second, at.second, after.second);
}
inline SignedPairs MultiplyHigh(const SignedPairs& a, const SignedPairs& b) {
  return {As<SignedPairChunk>(_mm256_mulhi_epi16(As<__m256i>(a.first), As<__m256i>(b.first))),
          As<SignedPairChunk>(_mm256_mulhi_epi16(As<__m256i>(a.second), As<__m256i>(b.second)))};
}
inline Floats Limit(const Floats& values, float low, float high) {
  const auto limit = [&](FloatChunk chunk) {
    return As<FloatChunk>(_mm256_min_ps(_mm256_max_ps(chunk, _mm256_set1_ps(low)), _mm256_set1_ps(high)));
  };
  return {limit(values.first), limit(values.second)};
}

#else

inline bool Any(const Ints& mask) {
  int32_t any = 0;
  for (int i = 0; i < kChunk; ++i) any |= mask.first[i] | mask.second[i];
  return any != 0;
}
inline Words Gather(const uint32_t* table, const Ints& index) {
  Words result;
  for (int i = 0; i < kChunk; ++i) {
    result.first[i] = table[index.first[i]];
    result.second[i] = table[index.second[i]];
  }
  return result;
}
inline void GatherPairs(const uint32_t* table, const Ints& index, Words& at, Words& after) {
  at = Gather(table, index);
  after = Gather(table, index + 1);
}
inline SignedPairs MultiplyHigh(SignedPairs a, const SignedPairs& b) {
  for (int i = 0; i < 2 * kChunk; ++i) {
    a.first[i] = static_cast<int16_t>(a.first[i] * b.first[i] >> 16);
    a.second[i] = static_cast<int16_t>(a.second[i] * b.second[i] >> 16);
  }
  return a;
}
inline Floats Limit(const Floats& values, float low, float high) {
  return Min(Max(values, Floats{} + low), Floats{} + high);
}

#endif

/// Truncates; values beyond the limits give the nearer one, and NaN the lower.
inline Ints Truncate(const Floats& values, float low, float high) { return Convert<Ints>(Limit(values, low, high)); }

/// Sixteen colours, 16 bits a channel.
struct Colours {
  Pairs rb, ga;

  static Colours Of(const Words& packed) { return {As<Pairs>(packed & 0x00FF'00FF), As<Pairs>(packed) >> 8}; }
  Words Packed() const { return As<Words>(rb | ga << 8); }
  Words Alpha() const { return As<Words>(ga) >> 16; }
  /// These colours with the alpha of `other`.
  Colours WithAlphaOf(const Colours& other) const {
    return {rb, As<Pairs>(Merge(Words{} + 0xFFFF, As<Words>(ga), As<Words>(other.ga)))};
  }
};

/// From `a` at weight 0 to `b` at weight 256.
inline Colours Mix(const Colours& a, const Colours& b, const Pairs& weight) {
  return {((a.rb << 8) + (b.rb - a.rb) * weight) >> 8, ((a.ga << 8) + (b.ga - a.ga) * weight) >> 8};
}

inline Pairs Saturate(const Pairs& channels) { return Min(channels, Pairs{} + 255); }

}  // namespace
}  // namespace host::gfx
