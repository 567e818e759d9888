#pragma once

#include <algorithm>

#include "host/base/Float.h"

/// The straight line through two integer points, clamped to the span of their outputs.
class LinearMap {
 public:
  /// Two equal inputs give the constant `y1`.
  void Fit(int x0, int y0, int x1, int y1) {
    mSlope = x0 == x1 ? 0 : static_cast<float>(int64_t{y1} - y0) / static_cast<float>(int64_t{x1} - x0);
    mIntercept = static_cast<float>(y1) - mSlope * static_cast<float>(x1);
    mMinOut = std::min(y0, y1);
    mMaxOut = std::max(y0, y1);
  }

  /// Truncates towards zero.
  int Eval(int x) const {
    return std::clamp(host::ToInt(mSlope * static_cast<float>(x) + mIntercept), mMinOut, mMaxOut);
  }

 private:
  int mMaxOut = 0;
  int mMinOut = 0;
  float mSlope = 0;
  float mIntercept = 0;
};
