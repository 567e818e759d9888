// Lines and polygons, stepped in fixed point.

#include <algorithm>
#include <cstdlib>

#include "vorn/render/image/ACanvas.h"

namespace {

constexpr int64_t kOne = AFixedPoint::kOne;

// The shift rounds towards minus infinity, so -1 falls in pixel -1, where a division would give 0.
int Floor(int32_t fixed) { return fixed >> 8; }

// Halves go up: 127 gives 0 and 128 gives 1.
int Round(int32_t fixed) { return Floor(fixed + AFixedPoint::kOne / 2); }

/// The other coordinate of the line from (a0, b0) to (a1, b1) where its first one is `a`.
/// Rounding never carries the result past the line's ends.
int32_t Intercept(int64_t a0, int64_t b0, int64_t a1, int64_t b1, int64_t a) {
  // The caller must make sure that a0 and a1 differ. From (0, 0) to (512, 256) the slope is 128,
  // so a = 256 gives 128 * 256 >> 8 = 128.
  const int64_t slope = (b1 - b0) * kOne / (a1 - a0);
  return static_cast<int32_t>(std::clamp(b0 + (slope * (a - a0) >> 8), std::min(b0, b1), std::max(b0, b1)));
}

/// One side of a polygon, followed down the rows.
struct Edge {
  Edge(const APolygon& shape, int turn, int topCorner, int topRow)
      : polygon(shape), direction(turn), to(topCorner), bottom(topRow) {
    // NextSegment starts from `to` and `bottom`, so both must already hold the top corner and its
    // row.
    NextSegment();
  }

  // Adding the count keeps the sum from going negative: with four corners, stepping back from 0
  // gives (0 - 1 + 4) % 4 = 3.
  int Following(int corner) const { return (corner + direction + polygon.count) % polygon.count; }
  // Points are reached through `order`, but texture coordinates are indexed by the corner itself.
  AFixedPoint Point(int corner) const { return polygon.points[polygon.order[corner]]; }
  AFixedPoint Texel(int corner) const {
    if (!polygon.texture || polygon.texCoords.empty()) return {};
    return {polygon.texCoords[corner].x * polygon.texture->width,
            polygon.texCoords[corner].y * polygon.texture->height};
  }

  void NextSegment() {
    const int from = to;
    const int top = bottom;
    to = Following(from);
    bottom = Round(Point(to).y);
    // The change is spread over whole rows. A segment that ends on or above its first row gets no
    // step, which also avoids dividing by zero.
    const auto perRow = [&](int32_t change) { return bottom > top ? change / (bottom - top) : 0; };
    // Restarting at the exact corner drops the error that the truncated steps gathered on the
    // segment before.
    x = Point(from).x;
    dx = perRow(Point(to).x - x);
    uv = Texel(from);
    duv = {perRow(Texel(to).x - uv.x), perRow(Texel(to).y - uv.y)};
  }

  void NextRow() {
    x += dx;
    uv.x += duv.x;
    uv.y += duv.y;
  }

  const APolygon& polygon;
  int direction;
  int to;
  // The first row that the current segment no longer covers.
  int bottom;
  int32_t x = 0;
  int32_t dx = 0;
  AFixedPoint uv;
  AFixedPoint duv;
};

/// Calls `drawRow(y, left, right)` for each of the polygon's rows within the clip rectangle's.
void ScanPolygon(const APolygon& polygon, const ARect& clip, auto drawRow) {
  if (polygon.count < 2 || polygon.count > APolygon::kMaxCorners) return;
  const int top = ACanvas::TopVertex(polygon);
  int y = Floor(polygon.points[polygon.order[top]].y);
  // `left` follows the corners forwards and `right` backwards, so the order must run down the left
  // side first for left.x to be the smaller.
  Edge left(polygon, +1, top, y);
  Edge right(polygon, -1, top, y);
  // Rows above the clip rectangle are stepped through without drawing, so that both edges are
  // right at the first visible row.
  for (; y < clip.bottom; ++y, left.NextRow(), right.NextRow()) {
    if (y >= left.bottom) {
      // Both sides are used up and have met, or only the closing edge between them remains. For
      // the square (0,0), (0,10), (10,10), (10,0) this happens at row 10, so rows 0 to 9 are
      // drawn.
      if (y >= right.bottom && (left.to == right.to || left.to == right.Following(right.to))) return;
      left.NextSegment();
    }
    if (y >= right.bottom) right.NextSegment();
    if (y >= clip.top) drawRow(y, left, right);
  }
}

}  // namespace

// Returns the number of pixels, both ends included, and steps one whole pixel along the longer
// axis. A change of (1024, 512) gives 5 pixels and a step of (256, 128). Equal ends return 0 and
// leave `step` alone.
int ACanvas::LineSteps(AFixedPoint from, AFixedPoint to, AFixedPoint& step) {
  const int64_t dx = int64_t{to.x} - from.x;
  const int64_t dy = int64_t{to.y} - from.y;
  const int64_t length = std::max(std::abs(dx), std::abs(dy));
  if (length == 0) return 0;
  step = {static_cast<int32_t>(dx * kOne / length), static_cast<int32_t>(dy * kOne / length)};
  return static_cast<int>(length / kOne) + 1;
}

void ACanvas::LineUnclipped(AFixedPoint from, AFixedPoint to) {
  AFixedPoint step;
  for (int count = LineSteps(from, to, step); count > 0; --count, from.x += step.x, from.y += step.y)
    PutPixelUnclipped(Floor(from.x), Floor(from.y));
}

// Changes both points in place and may swap them, even when it returns false.
bool ACanvas::ClipLine(AFixedPoint& from, AFixedPoint& to) const {
  if (mClip.IsEmpty()) return false;
  for (;;) {
    const int fromSides = OutCode(Floor(from.x), Floor(from.y));
    int sides = OutCode(Floor(to.x), Floor(to.y));
    if ((fromSides | sides) == 0) return true;
    // Both ends lie beyond the same side, so no part of the line can be visible.
    if (fromSides & sides) return false;
    // Only `to` is ever cut, so an end that is already inside trades places with the other.
    if (sides == 0) {
      std::swap(from, to);
      sides = fromSides;
    }
    // Each cut moves `to` towards `from` on one axis and never away on the other, so the loop ends.
    if (sides & (kLeft | kRight)) {
      // The right edge is exclusive: for right = 10 the cut is at 2559, the last value whose pixel
      // is 9.
      const int32_t x = sides & kLeft ? mClip.left * AFixedPoint::kOne : mClip.right * AFixedPoint::kOne - 1;
      to = {x, Intercept(from.x, from.y, to.x, to.y, x)};
    } else {
      const int32_t y = sides & kAbove ? mClip.top * AFixedPoint::kOne : mClip.bottom * AFixedPoint::kOne - 1;
      to = {Intercept(from.y, from.x, to.y, to.x, y), y};
    }
  }
}

void ACanvas::Line(AFixedPoint from, AFixedPoint to) {
  if (ClipLine(from, to)) LineUnclipped(from, to);
}

// Returns a position in `order`, not an index into `points`; the first of equally high corners
// wins.
int ACanvas::TopVertex(const APolygon& polygon) {
  int top = 0;
  for (int corner = 1; corner < polygon.count; ++corner)
    if (polygon.points[polygon.order[corner]].y < polygon.points[polygon.order[top]].y) top = corner;
  return top;
}

void ACanvas::FillPolygon(const APolygon& polygon) {
  // The pen keeps this colour after the call.
  SetPenNative(polygon.colour);
  ScanPolygon(polygon, mClip,
              [&](int y, const Edge& left, const Edge& right) { HLine(y, Round(left.x), Round(right.x)); });
}

void ACanvas::FillTexturedPolygon(const APolygon& polygon) {
  ScanPolygon(polygon, mClip, [&](int y, const Edge& left, const Edge& right) {
    const int x0 = Round(left.x);
    const int width = Round(right.x) - x0;
    // This also keeps the divisions below from a zero width.
    if (width <= 0) return;
    const AFixedPoint step{(right.uv.x - left.uv.x) / width, (right.uv.y - left.uv.y) / width};
    // Pixels left of the clip rectangle still use up texture. With x0 = -5, a width of 20 and a
    // clip from 0, the span starts at 0 with `uv` five steps on.
    const int hidden = std::clamp(mClip.left - x0, 0, width);
    AFixedPoint uv{left.uv.x + step.x * hidden, left.uv.y + step.y * hidden};
    TextureSpan(y, x0 + hidden, std::min(x0 + width, mClip.right), *polygon.texture, uv, step);
  });
}
