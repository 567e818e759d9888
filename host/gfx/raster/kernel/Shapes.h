#pragma once

// Cuts primitives into spans. A pixel belongs to a triangle or a sprite when its sample point lies inside, or on a
// top or left edge, so that neighbours share no pixel and leave none out. A line leaves out its last pixel.

#include <cstdlib>
#include <tuple>

#include "host/gfx/raster/kernel/Pixels.h"

namespace host::gfx {
namespace {

/// Collects a primitive's spans, cuts them to a box and draws them in batches.
class SpanBatch {
 public:
  SpanBatch(const DrawState& state, const Gradients& gradients, const Box& box, uint32_t* memory)
      : mState(state), mGradients(gradients), mBox(box), mMemory(memory) {}
  ~SpanBatch() { Draw(); }

  void Add(int y, int left, int right) {
    const Span span{y, std::max(left, mBox.left), std::min(right, mBox.right)};
    if (span.left >= span.right || y < mBox.top || y >= mBox.bottom) return;
    mSpans[mCount++] = span;
    if (mCount == kMaxSpans) Draw();
  }

 private:
  void Draw() {
    if (mCount) ShaderFor(mState)(mState, mGradients, mSpans, mCount, mMemory);
    mCount = 0;
  }

  const DrawState& mState;
  const Gradients& mGradients;
  const Box& mBox;
  uint32_t* mMemory;
  Span mSpans[kMaxSpans];
  int mCount = 0;
};

inline float ToPixels(int sixteenths) { return static_cast<float>(sixteenths) / kSubpixels; }

/// How much of the differences from one vertex to two others is gained with each column and each row.
struct Weights {
  float firstPerColumn = 0, secondPerColumn = 0, firstPerRow = 0, secondPerRow = 0;

  Gradient Through(float origin, float first, float second) const {
    first -= origin;
    second -= origin;
    return {origin, first * firstPerColumn + second * secondPerColumn, first * firstPerRow + second * secondPerRow};
  }
};

inline Gradients MakeGradients(const DrawState& state, const Vertex& a, const Vertex& b, const Vertex& c,
                               const Weights& weights) {
  Gradients g{.x = ToPixels(a.x),
              .y = ToPixels(a.y),
              .colour = a.colour,
              .shaded = a.colour != b.colour || a.colour != c.colour,
              .baseDepth = a.z};
  g.depth = weights.Through(0, b.z - a.z, c.z - a.z);
  if (g.shaded) {
    const auto channel = [&](int shift) {
      return weights.Through(a.colour >> shift & 0xFF, b.colour >> shift & 0xFF, c.colour >> shift & 0xFF);
    };
    g.red = channel(0), g.green = channel(8), g.blue = channel(16), g.alpha = channel(24);
  }
  if (state.sampler.texture) {
    g.s = weights.Through(a.s, b.s, c.s), g.t = weights.Through(a.t, b.t, c.t), g.q = weights.Through(a.q, b.q, c.q);
  }
  if (state.fog) g.fog = weights.Through(a.fog, b.fog, c.fog);
  return g;
}

inline int64_t FloorDivide(int64_t dividend, int64_t divisor) { return dividend / divisor - (dividend % divisor < 0); }

/// Follows an edge down the rows, in exact arithmetic.
class Edge {
 public:
  Edge(const Vertex& upper, const Vertex& lower, int firstRow) {
    const int64_t width = lower.x - upper.x, height = lower.y - upper.y;
    mDivisor = height * kSubpixels;
    const int64_t position = upper.x * height + (firstRow * kSubpixels - upper.y) * width + mDivisor - 1;
    mColumn = FloorDivide(position, mDivisor);
    mRemainder = position - mColumn * mDivisor;
    mColumnStep = FloorDivide(width, height);
    mRemainderStep = width * kSubpixels - mColumnStep * mDivisor;
  }

  /// The first pixel on or to the right of the edge in this row; then moves to the next row.
  int Next() {
    const auto column = static_cast<int>(mColumn);
    mRemainder += mRemainderStep;
    const int64_t carry = mRemainder >= mDivisor;
    mColumn += mColumnStep + carry;
    mRemainder -= carry * mDivisor;
    return column;
  }

 private:
  int64_t mDivisor, mColumn, mRemainder, mColumnStep, mRemainderStep;
};

inline void DrawTriangle(const Primitive& triangle, const Box& box, uint32_t* memory) {
  // Working from the sorted corners gives the same depths in whatever order they were sent.
  const Vertex *top = &triangle.vertices[0], *middle = &triangle.vertices[1], *bottom = &triangle.vertices[2];
  const auto order = [](const Vertex*& a, const Vertex*& b) {
    if (std::tie(b->y, b->x) < std::tie(a->y, a->x)) std::swap(a, b);
  };
  order(top, middle), order(middle, bottom), order(top, middle);

  const int64_t x1 = middle->x - top->x, y1 = middle->y - top->y, x2 = bottom->x - top->x, y2 = bottom->y - top->y;
  const int64_t area = x1 * y2 - x2 * y1;
  if (area == 0) return;
  const float scale = kSubpixels / static_cast<float>(area);
  const Gradients gradients =
      MakeGradients(*triangle.state, *top, *middle, *bottom, {y2 * scale, -y1 * scale, -x2 * scale, x1 * scale});

  SpanBatch spans(*triangle.state, gradients, box, memory);
  const auto addHalf = [&](const Vertex& upper, const Vertex& lower) {
    const int first = std::max(PixelAfter(upper.y), box.top), end = std::min(PixelAfter(lower.y), box.bottom);
    if (first >= end) return;
    Edge left(*top, *bottom, first), right(upper, lower, first);
    if (area < 0) std::swap(left, right);
    for (int y = first; y < end; ++y) spans.Add(y, left.Next(), right.Next());
  };
  addHalf(*top, *middle);
  addHalf(*middle, *bottom);
}

/// The box is all that there is to a sprite's shape. Everything but its texture coordinates is the second vertex's.
inline void DrawSprite(const Primitive& sprite, const Box& box, uint32_t* memory) {
  const Vertex &first = sprite.vertices[0], &second = sprite.vertices[1];
  Gradients gradients = MakeGradients(*sprite.state, second, second, second, {});
  gradients.s.perColumn = (second.s - first.s) / ToPixels(second.x - first.x);
  gradients.t.perRow = (second.t - first.t) / ToPixels(second.y - first.y);

  SpanBatch spans(*sprite.state, gradients, box, memory);
  for (int y = box.top; y < box.bottom; ++y) spans.Add(y, box.left, box.right);
}

inline void DrawLine(const Primitive& line, const Box& box, uint32_t* memory) {
  const Vertex &from = line.vertices[0], &to = line.vertices[1];
  const bool steep = std::abs(to.y - from.y) > std::abs(to.x - from.x);
  const int start = steep ? from.y : from.x, length = (steep ? to.y : to.x) - start;
  const int side = steep ? from.x : from.y, drift = (steep ? to.x : to.y) - side;
  if (length == 0) return;

  Weights weights;
  (steep ? weights.firstPerRow : weights.firstPerColumn) = 1 / ToPixels(length);
  const Gradients gradients = MakeGradients(*line.state, from, to, from, weights);

  const int backwards = length < 0;
  const int first = std::max(NearestPixel(std::min(start, start + length)) + backwards, steep ? box.top : box.left);
  const int end = std::min(NearestPixel(std::max(start, start + length)) + backwards, steep ? box.bottom : box.right);
  SpanBatch spans(*line.state, gradients, box, memory);
  for (int along = first; along < end; ++along) {
    const int across = NearestPixel(side + static_cast<int>(int64_t{along * kSubpixels - start} * drift / length));
    steep ? spans.Add(along, across, across + 1) : spans.Add(across, along, along + 1);
  }
}

inline void DrawPoint(const Primitive& point, const Box& box, uint32_t* memory) {
  const Vertex& vertex = point.vertices[0];
  const Gradients gradients = MakeGradients(*point.state, vertex, vertex, vertex, {});
  SpanBatch(*point.state, gradients, box, memory).Add(box.top, box.left, box.right);
}

void Rasterise(const Primitive& primitive, const Box& box, uint32_t* memory) {
  switch (primitive.shape) {
    case Shape::Point:
      return DrawPoint(primitive, box, memory);
    case Shape::Line:
      return DrawLine(primitive, box, memory);
    case Shape::Triangle:
      return DrawTriangle(primitive, box, memory);
    case Shape::Sprite:
      return DrawSprite(primitive, box, memory);
  }
}

}  // namespace
}  // namespace host::gfx
