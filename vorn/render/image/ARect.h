#pragma once

#include <array>

/// A rectangle of pixels; `right` and `bottom` lie just outside it.
struct ARect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  bool operator==(const ARect&) const = default;
  bool IsEmpty() const { return left >= right || top >= bottom; }

  /// May be empty.
  static ARect Intersect(const ARect& a, const ARect& b);
  static ARect Union(const ARect& a, const ARect& b);
  /// Covers `a` less `b`, which must overlap, with bands above, left, right and below. Returns how many.
  static int Subtract(const ARect& a, const ARect& b, std::array<ARect, 4>& bands);
};
