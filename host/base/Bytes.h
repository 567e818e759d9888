#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

namespace host {

using Bytes = std::vector<uint8_t>;
using ByteSpan = std::span<uint8_t>;
using ByteView = std::span<const uint8_t>;

inline ByteView AsBytes(std::string_view text) { return {reinterpret_cast<const uint8_t*>(text.data()), text.size()}; }
inline std::string_view AsText(ByteView bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

/// `value` rounded up to a multiple of `unit`.
template <std::integral T>
constexpr T RoundUp(T value, std::type_identity_t<T> unit) {
  return (value + unit - 1) / unit * unit;
}

/// A number that is stored as its bytes. Not bool, of which most bytes are no value.
template <class T>
concept Scalar = (std::is_arithmetic_v<T> || std::is_enum_v<T>)&&!std::is_same_v<T, bool>;

/// The number at `source`, which need not be aligned. Unchecked: prefer ByteReader for outside input.
template <Scalar T>
constexpr T LoadScalar(const uint8_t* source, std::endian order = std::endian::little) {
  std::array<uint8_t, sizeof(T)> raw;
  std::copy_n(source, sizeof(T), raw.begin());
  if (order != std::endian::native) std::reverse(raw.begin(), raw.end());
  return std::bit_cast<T>(raw);
}

template <Scalar T>
constexpr void StoreScalar(uint8_t* target, T value, std::endian order = std::endian::little) {
  auto raw = std::bit_cast<std::array<uint8_t, sizeof(T)>>(value);
  if (order != std::endian::native) std::reverse(raw.begin(), raw.end());
  std::copy(raw.begin(), raw.end(), target);
}

}  // namespace host
