#pragma once

// The console's arithmetic knows neither NaN nor infinity. These give its results where ours would differ.

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

namespace host {

inline constexpr float kMaxFloat = std::numeric_limits<float>::max();

/// Truncates toward zero and saturates at the ends of `Int`; NaN gives 0.
template <std::integral Int = int32_t, std::floating_point Float>
constexpr Int ToInt(Float value) {
  using Limits = std::numeric_limits<Int>;
  if (value >= static_cast<Float>(Limits::max())) return Limits::max();
  if (value <= static_cast<Float>(Limits::min())) return Limits::min();
  return value == value ? static_cast<Int>(value) : 0;
}

/// An infinity becomes the largest number of its sign, and NaN becomes 0.
constexpr float Finite(float value) {
  if (value > kMaxFloat) return kMaxFloat;
  if (value < -kMaxFloat) return -kMaxFloat;
  return value == value ? value : 0.0f;
}

/// A zero divisor gives the largest number, with the sign that the quotient would have.
inline float Divide(float dividend, float divisor) {
  if (divisor == 0.0f) return std::signbit(dividend) == std::signbit(divisor) ? kMaxFloat : -kMaxFloat;
  return Finite(dividend / divisor);
}

/// The root of the magnitude.
inline float Sqrt(float value) { return std::sqrt(std::fabs(value)); }

}  // namespace host
