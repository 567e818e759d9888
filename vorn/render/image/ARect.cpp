/*
 * Combines pixel rectangles edge by edge, with no special case for empty ones, so rectangles that
 * lie apart give an intersection with crossed edges, which IsEmpty reports.
 */
#include "vorn/render/image/ARect.h"

#include <algorithm>

ARect ARect::Intersect(const ARect& a, const ARect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

ARect ARect::Union(const ARect& a, const ARect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

int ARect::Subtract(const ARect& a, const ARect& b, std::array<ARect, 4>& bands) {
  const ARect hole = Intersect(a, b);
  int count = 0;
  // The top and bottom bands take the full width of `a`; the side bands keep to the hole's rows,
  // so no pixel is covered twice.
  if (a.top < hole.top) bands[count++] = {a.left, a.top, a.right, hole.top};
  if (a.left < hole.left) bands[count++] = {a.left, hole.top, hole.left, hole.bottom};
  if (hole.right < a.right) bands[count++] = {hole.right, hole.top, a.right, hole.bottom};
  if (hole.bottom < a.bottom) bands[count++] = {a.left, hole.bottom, a.right, a.bottom};
  return count;
}
