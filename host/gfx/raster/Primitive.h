#pragma once

// What the rasteriser is given: primitives, and the state that each is drawn in. Both stand on their own, so they can
// be drawn long after the registers and the textures in video memory have changed.

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "host/gfx/raster/Layout.h"

namespace host::gfx {

/// In pixels; right and bottom are excluded.
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;

  bool Empty() const { return left >= right || top >= bottom; }
  int Area() const { return (right - left) * (bottom - top); }
  Box Within(const Box& other) const {
    return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
            std::min(bottom, other.bottom)};
  }
  bool operator==(const Box&) const = default;
};

inline constexpr int kMaxLevels = 7;

/// A texture's levels as 32-bit colours. Each level is half the size of the one before, but at least 1.
struct Texture {
  int width = 0;  ///< of level 0: less than TEX0 says when only a part is needed
  int height = 0;
  std::array<int32_t, 8> levelStart{};
  std::vector<uint32_t> texels;
};

/// Brings a texel coordinate into a texture: first the mask, then the limits.
struct TexelRange {
  int mask = -1;
  int min = 0;
  int max = 0;
};

struct Sampler {
  std::shared_ptr<const Texture> texture;  ///< null when nothing is textured
  TexelRange u, v;
  bool linear = false;
  bool perspective = false;
  int lastLevel = 0;
  bool fixedLevel = false;
  float levelScale = 1;  ///< the level is log2(levelScale / Q), rounded down
  TexFunction function{};
  bool hasAlpha = false;
};

struct DrawState {
  Layout frame;
  Layout depth;
  Box scissor;  ///< lies inside both buffers

  Sampler sampler;
  bool fog = false;
  uint32_t fogColour = 0;

  AlphaTest alphaTest = AlphaTest::Always;
  AlphaFail alphaFail{};
  int alphaReference = 0;
  DepthTest depthTest = DepthTest::Always;
  bool writesDepth = false;

  bool blend = false;
  bool blendOnlyHighAlpha = false;
  Alpha equation;
  bool dither = false;
  uint64_t ditherMatrix = 0;
  bool clampColour = false;
  uint32_t forcedAlpha = 0;  ///< set in each colour written
  uint32_t keptBits = 0;     ///< of a 32-bit colour

  bool UsesDepth() const { return writesDepth || depthTest != DepthTest::Always; }
  /// True when a pixel's new colour and depth are the vertex's own, whatever the buffers held.
  bool Overwrites() const {
    return !sampler.texture && !fog && !blend && !keptBits && alphaTest == AlphaTest::Always &&
           depthTest == DepthTest::Always;
  }
};

struct Vertex {
  int32_t x = 0, y = 0;  ///< sixteenths of a pixel from the buffer's corner; pixels are sampled at whole numbers
  int32_t z = 0;
  uint32_t colour = 0;
  float s = 0, t = 0, q = 1;  ///< s / q and t / q count texels
  int32_t fog = 0;
};

enum class Shape : uint8_t { Point, Line, Triangle, Sprite };

struct Primitive {
  // Not an aggregate, which the compiler would clear in full, padding and all, before it filled it in.
  Primitive(Shape shape, const std::array<Vertex, 3>& vertices) : shape(shape), vertices(vertices) {}

  const DrawState* state = nullptr;
  Shape shape;
  std::array<Vertex, 3> vertices;
};

/// The first pixel at or after a coordinate.
constexpr int PixelAfter(int sixteenths) { return (sixteenths + kSubpixels - 1) >> 4; }
constexpr int NearestPixel(int sixteenths) { return (sixteenths + kSubpixels / 2) >> 4; }

/// The pixels of its scissor rectangle that a primitive may reach; exact for a point and a sprite.
Box Bounds(const Primitive& primitive);

}  // namespace host::gfx
