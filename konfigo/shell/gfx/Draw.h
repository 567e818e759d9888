#pragma once

// The drawing primitives: each is one packet of a fixed size. Coordinates are screen pixels; colours 0 to 255, where
// an alpha of 255 is opaque and a textured colour of 255 leaves the texel as it is.

#include <array>
#include <cstdint>
#include <span>

#include "host/gfx/Quadword.h"
#include "host/memory/Memory.h"

namespace konfigo {

/// Rows of a 4 x 4 matrix that takes column vectors.
using Matrix4 = std::array<std::array<float, 4>, 4>;
struct Rgb {
  int r = 0, g = 0, b = 0;
};
/// A band of screen rows: `top` is in it, `bottom` is not.
struct ScreenRows {
  int top = 0, bottom = 0;
  bool Empty() const { return bottom <= top; }
  bool Crosses(const ScreenRows& other) const {
    return !Empty() && !other.Empty() && top < other.bottom && other.top < bottom;
  }
};

void GfxLine(int x0, int y0, int x1, int y1, int r, int g, int b, int a);
/// The outline halves its alpha once more than GfxLine does, and its bottom line is a pixel longer.
void GfxFrameRect(int x, int y, int w, int h, int r, int g, int b, int a);
void GfxRect(int x, int y, int w, int h, int r, int g, int b, int a);
void GfxTriangle(int x0, int y0, int x1, int y1, int x2, int y2, int r, int g, int b, int a);
/// Blend modes: 1 adds, 2 subtracts, others blend over.
void GfxDrawTexture(int texture, int x, int y, int r, int g, int b, int a, int blend);
void GfxDrawTextureSlice(int texture, int x, int y, int u0, int u1, int r, int g, int b, int a, int blend);
void GfxDrawTextureScaled(int texture, int x, int y, int w, int h, int r, int g, int b, int a, int blend);
/// Draws nothing for a texture without a coded picture stream.
void GfxDrawAnimatedTexture(int texture, int frame, int x, int y, int r, int g, int b, int a, int blend);
/// Resets the image decoding unit: both of its DMA channels stopped and empty.
void IpuInit();
/// Decodes frame `frame` of a coded picture stream into `destination` as 16 by 16 blocks of 32-bit colour. Frame 0
/// starts after the stream's 16-byte header, every later one where the one before ends; `frameEnds` holds each
/// frame's end. The frame is sent from the quadword that holds its first byte and read from that byte on. False, with
/// a message, for a frame that the stream or the destination cannot hold.
bool IpuDecodeFrame(const host::EeBuffer& stream, std::span<const uint32_t> frameEnds, int frame,
                    host::EeBuffer& destination, int threshold0, int threshold1);
/// The frames of a texture's coded picture stream; 0 without one.
int GfxAnimationFrames(int texture);

/// Six faces from the corner (x, y, z) with edges `size` long, the third scaled by `depth`, through `matrix` and a
/// perspective divide, then moved by the screen position.
void GfxDrawCube(std::array<float, 3> corner, const Matrix4& matrix, int screenX, int screenY, float size,
                 const std::array<Rgb, 6>& faces, int alpha, float depth);
void GfxDrawCubeEdges(std::array<float, 3> corner, const Matrix4& matrix, int screenX, int screenY, float size,
                      Rgb colour, int alpha, float depth);

}  // namespace konfigo
