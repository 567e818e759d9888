/*
 * Finds the box of pixels that a primitive may reach, clipped to the scissor of its state, which
 * must be set beforehand.
 */
#include "host/gfx/raster/Primitive.h"

namespace host::gfx {

Box Bounds(const Primitive& primitive) {
  const Vertex& a = primitive.vertices[0];
  // Corners that a shape lacks repeat the first, so they cannot widen the box.
  const Vertex& b = primitive.shape == Shape::Point ? a : primitive.vertices[1];
  const Vertex& c = primitive.shape == Shape::Triangle ? primitive.vertices[2] : a;
  const int left = std::min({a.x, b.x, c.x}), right = std::max({a.x, b.x, c.x});
  const int top = std::min({a.y, b.y, c.y}), bottom = std::max({a.y, b.y, c.y});

  const bool thin = primitive.shape == Shape::Point || primitive.shape == Shape::Line;
  // Unless thin, both ends round up: 8 to 40 sixteenths gives 23 >> 4 = 1 and 55 >> 4 = 3, so
  // pixels 1 and 2.
  const Box box = thin ? Box{NearestPixel(left), NearestPixel(top), NearestPixel(right) + 1, NearestPixel(bottom) + 1}
                       : Box{PixelAfter(left), PixelAfter(top), PixelAfter(right), PixelAfter(bottom)};
  return box.Within(primitive.state->scissor);
}

}  // namespace host::gfx
