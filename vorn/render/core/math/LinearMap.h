#pragma once

#include <algorithm>
#include <cstdint>

#include "host/base/Float.h"

/// The straight line through two integer points, clamped to the span of their outputs. Fill in the two points, then
/// `Fit` before `Eval`.
struct LinearMap {
  int32_t x0 = 0;
  int32_t x1 = 0;
  int32_t y0 = 0;
  int32_t y1 = 0;
  int32_t maxOut = 0;
  int32_t minOut = 0;
  float slope = 0;
  float intercept = 0;

  /// Two equal inputs give the constant `y1`.
  void Fit() {
    slope = x0 == x1 ? 0 : static_cast<float>(int64_t{y1} - y0) / static_cast<float>(int64_t{x1} - x0);
    intercept = static_cast<float>(y1) - slope * static_cast<float>(x1);
    minOut = std::min(y0, y1);
    maxOut = std::max(y0, y1);
  }

  /// Truncates towards zero.
  int Eval(int x) const { return std::clamp(host::ToInt(slope * static_cast<float>(x) + intercept), minOut, maxOut); }
};
