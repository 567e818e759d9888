/*
 * Bounds a counter by mode: assignment wraps or clamps any number, while stepping moves by one and
 * does nothing in the free mode.
 */
#include "kioska/app/Text.h"

#include <algorithm>

namespace kioska {

Iter& Iter::operator=(int value) {
  if (mMode != kWrap && mMode != kClamp) {
    mValue = value;
    return *this;
  }
  const int64_t width = int64_t{mMax} - mMin + 1;
  int64_t v = value;
  // Adding width lifts a negative remainder: in 0 to 4, -1 becomes 4.
  if (mMode == kWrap && width > 0) v = mMin + ((v - mMin) % width + width) % width;
  // With mMax below mMin, this yields mMin.
  mValue = static_cast<int>(std::clamp<int64_t>(v, mMin, std::max(mMin, mMax)));
  return *this;
}

Iter& Iter::operator++() {
  if (mMode == kWrap) {
    mValue = mValue + 1 > mMax ? mMin : mValue + 1;
  } else if (mMode == kClamp) {
    mValue = std::min(mValue + 1, mMax);
  }
  return *this;
}

Iter& Iter::operator--() {
  if (mMode == kWrap) {
    mValue = mValue - 1 < mMin ? mMax : mValue - 1;
  } else if (mMode == kClamp) {
    mValue = std::max(mValue - 1, mMin);
  }
  return *this;
}

}  // namespace kioska
