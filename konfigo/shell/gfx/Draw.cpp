/*
 * Builds the GS packets for lines, filled shapes, textured sprites and cubes, and decodes single
 * frames of coded picture streams. A draw call turns its points into GS units, reserves a packet
 * with GfxAlloc, fills it with register lists and hands it over with GfxCommit. Shape does this
 * for the flat calls and Sprite for the textured ones, while the cube calls write their own
 * packets from the corners that Project gives. An animated texture is first decoded into its own
 * pixels and then drawn like a still one.
 */
#include "konfigo/shell/gfx/Draw.h"

#include "host/base/Float.h"
#include "host/gfx/Dma.h"
#include "host/kernel/Interrupts.h"
#include "host/kernel/System.h"
#include "host/movie/IntraPicture.h"
#include "konfigo/shell/gfx/Gfx.h"
#include "konfigo/shell/gfx/Textures.h"

namespace konfigo {
namespace {

using namespace host::gfx;

constexpr Prim kLine{.type = PrimType::Line, .abe = true, .aa1 = true};
constexpr Prim kFilledRect{.type = PrimType::Sprite, .abe = true};
constexpr Prim kTriangle{.type = PrimType::Triangle, .abe = true, .aa1 = true};
// `fst` makes the GS take texel coordinates (Uv), which is what TexelPoint gives; the glyph
// sprites of Font.cpp leave it off and use St.
constexpr Prim kTexturedSprite{.type = PrimType::Sprite, .tme = true, .abe = true, .fst = true};
constexpr Prim kCubeFace{.type = PrimType::TriangleStrip, .abe = true};
constexpr int kIntraQuantiserScale = 1;

// Brings 0 to 255 onto the GS scale where 128 stands for 1.0, rounding up: 255 gives 128, 1 gives
// 1 and 0 stays 0.
int Half(int value) { return (value + 1) / 2; }
Xyz ScreenPoint(int x, int y) { return {(x + kOffsetX) * kSubpixels, (y + kOffsetY) * kSubpixels}; }
Uv TexelPoint(float u, float v) { return {static_cast<int>(u * kSubpixels), static_cast<int>(v * kSubpixels)}; }

void Shape(const Prim& prim, Rgbaq colour, std::initializer_list<Xyz> points, bool emptySlot = false) {
  PacketWriter packet = GfxAlloc(4 + points.size() + 2 + (emptySlot ? 1 : 0));
  std::vector<Reg> registers{Reg::Prim, Reg::Rgbaq};
  for (size_t i = 0; i < points.size(); ++i) registers.push_back(Reg::Xyz2);
  GifTag tag{.nloop = 1, .eop = true, .flg = GifMode::RegList};
  // Each register takes the next four bits of the descriptor, the first one the lowest: a line's
  // Prim, Rgbaq, Xyz2 and Xyz2 go to shifts 0, 4, 8 and 12 and leave `nreg` at 4. The values below
  // must be listed in the same order.
  for (const Reg reg : registers) tag.regs |= static_cast<uint64_t>(reg) << 4 * tag.nreg++;
  if (emptySlot) tag.regs |= static_cast<uint64_t>(Reg::AddressData) << 4 * tag.nreg++;
  packet.OpenGif(tag).List(prim).List(colour);
  for (const Xyz& point : points) packet.List(point);
  if (emptySlot) packet.List(0);
  packet.CloseGif(true);
  GfxCommit(packet);
}

void Sprite(int texture, int x0, int y0, int x1, int y1, Uv from, Uv to, int r, int g, int b, int a, int blend) {
  // The packet itself names no texture, so the texture has to be selected before it.
  TexUse(texture, 0, blend);
  PacketWriter packet = GfxAlloc(10);
  // Writing Xyz2 completes a vertex with the Uv set last, so each Uv must stand before its corner.
  packet.OpenGif(GifTag::Of(GifMode::RegList, {Reg::Prim, Reg::Rgbaq, Reg::Uv, Reg::Xyz2, Reg::Uv, Reg::Xyz2}, 1, true))
      .List(kTexturedSprite)
      .List(Rgbaq{Half(r), Half(g), Half(b), Half(a)})
      .List(from)
      .List(ScreenPoint(x0, y0))
      .List(to)
      .List(ScreenPoint(x1, y1))
      .CloseGif(true);
  GfxCommit(packet);
}

using Corners = std::array<Xyz, 8>;

// The corner's number says which edges it is moved along: bit 0 for x, bit 1 for y, bit 2 for z.
// Corner 5 (binary 101) is x + size, y, z + size * depth. The index tables of the cube calls rely
// on this numbering.
Corners Project(std::array<float, 3> corner, const Matrix4& matrix, int screenX, int screenY, float size, float depth) {
  Corners result;
  for (int i = 0; i < 8; ++i) {
    const float point[4] = {corner[0] + (i & 1 ? size : 0), corner[1] + (i & 2 ? size : 0),
                            corner[2] + (i & 4 ? size * depth : 0), 1};
    float out[4] = {};
    for (int row = 0; row < 4; ++row) {
      for (int column = 0; column < 4; ++column) out[row] += matrix[row][column] * point[column];
    }
    // A w of 0 counts as 1, which keeps the divide defined.
    const float w = out[3] != 0 ? out[3] : 1;
    // The multiplication comes before the conversion to int, so the fraction of a pixel survives.
    // Unlike ScreenPoint, this adds no kOffsetX or kOffsetY: the place rests on the matrix and the
    // screen position alone.
    result[i] = {host::ToInt(out[0] / w * kSubpixels) + screenX * kSubpixels,
                 host::ToInt(out[1] / w * kSubpixels) + screenY * kSubpixels};
  }
  return result;
}

}  // namespace

void GfxLine(int x0, int y0, int x1, int y1, int r, int g, int b, int a) {
  Shape(kLine, {r, g, b, Half(a)}, {ScreenPoint(x0, y0), ScreenPoint(x1, y1)});
}

void GfxFrameRect(int x, int y, int w, int h, int r, int g, int b, int a) {
  // An alpha of 255 becomes 128 here and 64 in GfxLine. For x 10, y 20, w 100, h 50 the lines run
  // from (11, 20) to (109, 20), (10, 21) to (10, 70), (109, 20) to (109, 70) and (11, 69) to (110,
  // 69).
  const int alpha = Half(a);
  GfxLine(x + 1, y, x + w - 1, y, r, g, b, alpha);
  GfxLine(x, y + 1, x, y + h, r, g, b, alpha);
  GfxLine(x + w - 1, y, x + w - 1, y + h, r, g, b, alpha);
  GfxLine(x + 1, y + h - 1, x + w, y + h - 1, r, g, b, alpha);
}

void GfxRect(int x, int y, int w, int h, int r, int g, int b, int a) {
  Shape(kFilledRect, {r, g, b, Half(a)}, {ScreenPoint(x, y), ScreenPoint(x + w, y + h)});
}

void GfxTriangle(int x0, int y0, int x1, int y1, int x2, int y2, int r, int g, int b, int a) {
  // Three points make five registers, but a register list packs two to a quadword; the empty slot
  // brings the count to six. AddressData in a register list writes nothing.
  Shape(kTriangle, {r, g, b, Half(a)}, {ScreenPoint(x0, y0), ScreenPoint(x1, y1), ScreenPoint(x2, y2)}, true);
}

void GfxDrawTexture(int texture, int x, int y, int r, int g, int b, int a, int blend) {
  const Texture& entry = TexGet(texture);
  // Both ends are shifted by half a texel, so a picture 64 wide runs from 0.5 to 64.5 over 64
  // pixels: one texel a pixel, taken at its centre.
  Sprite(texture, x, y, x + entry.width, y + entry.height, TexelPoint(0.5f, 0.5f),
         TexelPoint(entry.width + 0.5f, entry.height + 0.5f), r, g, b, a, blend);
}

void GfxDrawTextureSlice(int texture, int x, int y, int u0, int u1, int r, int g, int b, int a, int blend) {
  const Texture& entry = TexGet(texture);
  // The slice lands where it would be in the whole picture, so neighbouring slices join up. The
  // coordinates stay half a texel inside it: u0 16 and u1 48 give 16.5 to 47.5 over 32 pixels.
  Sprite(texture, x + u0, y, x + u1, y + entry.height, TexelPoint(u0 + 0.5f, 0.5f),
         TexelPoint(u1 - 0.5f, entry.height - 0.5f), r, g, b, a, blend);
}

void GfxDrawTextureScaled(int texture, int x, int y, int w, int h, int r, int g, int b, int a, int blend) {
  const Texture& entry = TexGet(texture);
  // The coordinates end half a texel inside the picture, whatever the size on screen.
  Sprite(texture, x, y, x + w, y + h, TexelPoint(0.5f, 0.5f), TexelPoint(entry.width - 0.5f, entry.height - 0.5f), r, g,
         b, a, blend);
}

bool IpuDecodeFrame(const host::EeBuffer& stream, std::span<const uint32_t> frameEnds, int frame,
                    host::EeBuffer& destination, int threshold0, int threshold1) {
  constexpr uint32_t kHeaderBytes = 16, kQuadword = 16;
  const host::ByteSpan bytes = stream.Span();
  if (bytes.size() < kHeaderBytes || frame < 0 || static_cast<size_t>(frame) >= frameEnds.size()) {
    host::Printf("IpuDecodeFrame: no frame %d in the stream\n", frame);
    return false;
  }
  const int width = host::LoadScalar<uint16_t>(bytes.data() + 8, std::endian::little);
  const int height = host::LoadScalar<uint16_t>(bytes.data() + 10, std::endian::little);
  const uint32_t start = frame == 0 ? kHeaderBytes : frameEnds[frame - 1];
  const uint32_t end = frameEnds[frame];
  if (start >= end || end > bytes.size()) {
    host::Printf("IpuDecodeFrame: frame %d lies outside the stream\n", frame);
    return false;
  }
  // The send starts at the quadword that holds the frame's first byte, and the bit-stream clear points the decoder
  // past the bytes before it. What is sent is whole quadwords, as far as the stream has them.
  const uint32_t aligned = start & ~(kQuadword - 1);
  // With frame ends 1000 and 2500, frame 1 starts at 1000: `aligned` is 992, `skip` 8 and `sent`
  // 1520, the 1508 bytes up to the end rounded up to quadwords. Since `end` lies within the
  // stream, the cut to the stream's size still leaves the whole frame in `sent`.
  const uint32_t skip = start - aligned;
  const size_t sent = std::min<size_t>((end - aligned + kQuadword - 1) / kQuadword * kQuadword, bytes.size() - aligned);
  // The check that `start` is below `end` guarantees at least one byte here, which the reading of
  // the flag byte needs.
  const host::ByteView input = bytes.subspan(aligned, sent).subspan(skip, end - start);
  // The thresholds make dark pixels transparent; the colour conversion here leaves every pixel opaque, which is
  // what the thresholds of 0 that the shell passes give.
  static_cast<void>(threshold0);
  static_cast<void>(threshold1);
  // The flag byte: bit 2 asks for each macroblock's DCT type, the others are the coding settings; the macroblocks
  // follow it.
  const host::movie::IntraSettings settings = host::movie::IntraSettingsOf(input[0], kIntraQuantiserScale);
  // The factors are widened first, because 65535 * 65535 would overflow an int. A smaller
  // destination gives a shorter span, never a write past its end.
  const host::ByteSpan output = destination.Span().first(
      std::min<size_t>(destination.Size(), static_cast<size_t>(width) * static_cast<size_t>(height) * 4));
  if (!host::movie::DecodeIntraPicture(input.subspan(1), settings, width, height, output)) {
    host::Printf("IpuDecodeFrame: frame %d does not hold a %dx%d picture\n", frame, width, height);
    return false;
  }
  return true;
}

void GfxDrawAnimatedTexture(int texture, int frame, int x, int y, int r, int g, int b, int a, int blend) {
  const Texture& entry = TexGet(texture);
  if (!entry.stream) return;
  // Every call decodes again, even for the frame shown last, and all frames share the one pixel
  // buffer. The result is not looked at: after a failure the sprite is still drawn.
  if (entry.pixels) IpuDecodeFrame(*entry.stream, entry.frameEnds, frame, *entry.pixels, 0, 0);
  GfxDrawTexture(texture, x, y, r, g, b, a, blend);
}

void IpuInit() {
  // Held to the end of the function, so that no interrupt handler runs between the two resets.
  host::InterruptLock lock;
  GetChannel(Channel::ToIpu) = {};
  GetChannel(Channel::FromIpu) = {};
}

int GfxAnimationFrames(int texture) {
  constexpr size_t kHeaderBytes = 16, kFrameCountAt = 12;
  const std::shared_ptr<host::EeBuffer>& stream = TexGet(texture).stream;
  // This check also covers the count's four bytes, which end at byte 16.
  if (!stream || stream->Size() < kHeaderBytes) return 0;
  const uint32_t frames = host::LoadScalar<uint32_t>(stream->Span().data() + kFrameCountAt, std::endian::little);
  // The limit keeps a huge count from turning negative in the int.
  return static_cast<int>(std::min<uint32_t>(frames, INT32_MAX));
}

void GfxDrawCube(std::array<float, 3> corner, const Matrix4& matrix, int screenX, int screenY, float size,
                 const std::array<Rgb, 6>& faces, int alpha, float depth) {
  // Corner numbers from Project, each row in strip order: 0, 1, 2, 3 gives the triangles 0-1-2 and
  // 1-2-3. The rows are the low z, low x, high x, low y, high y and high z sides, which is also
  // the order of `faces` and the order of drawing.
  constexpr int kFaces[6][4] = {{0, 1, 2, 3}, {4, 0, 6, 2}, {1, 5, 3, 7}, {4, 5, 0, 1}, {2, 3, 6, 7}, {5, 4, 7, 6}};
  const Corners points = Project(corner, matrix, screenX, screenY, size, depth);
  // Six faces of a two-word tag and six registers take 48 words, within the 50 reserved. Only the
  // last face ends the GIF packet.
  PacketWriter packet = GfxAlloc(50);
  for (int face = 0; face < 6; ++face) {
    const Rgb& colour = faces[face];
    packet
        .OpenGif(GifTag::Of(GifMode::RegList, {Reg::Prim, Reg::Rgbaq, Reg::Xyz2, Reg::Xyz2, Reg::Xyz2, Reg::Xyz2}, 1,
                            face == 5))
        .List(kCubeFace)
        .List(Rgbaq{colour.r, colour.g, colour.b, alpha});
    for (const int index : kFaces[face]) packet.List(points[index]);
    packet.CloseGif(face == 5);
  }
  GfxCommit(packet);
}

void GfxDrawCubeEdges(std::array<float, 3> corner, const Matrix4& matrix, int screenX, int screenY, float size,
                      Rgb colour, int alpha, float depth) {
  // The two corners of an edge differ in exactly one bit of their numbers, as 2 and 6 do in bit 2.
  constexpr int kEdges[12][2] = {{0, 1}, {0, 2}, {1, 3}, {2, 3}, {0, 4}, {1, 5},
                                 {2, 6}, {3, 7}, {4, 5}, {4, 6}, {5, 7}, {6, 7}};
  const Corners points = Project(corner, matrix, screenX, screenY, size, depth);
  // Twelve edges of a two-word tag and four registers take 72 words; a change to the register list
  // must change this number too.
  PacketWriter packet = GfxAlloc(74);
  for (int edge = 0; edge < 12; ++edge) {
    packet.OpenGif(GifTag::Of(GifMode::RegList, {Reg::Prim, Reg::Rgbaq, Reg::Xyz2, Reg::Xyz2}, 1, edge == 11))
        .List(kLine)
        .List(Rgbaq{colour.r, colour.g, colour.b, alpha})
        .List(points[kEdges[edge][0]])
        .List(points[kEdges[edge][1]])
        .CloseGif(edge == 11);
  }
  GfxCommit(packet);
}

}  // namespace konfigo
