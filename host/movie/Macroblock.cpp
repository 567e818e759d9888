#include "host/movie/Macroblock.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace host::movie {
namespace {

constexpr int kChromaSide = kMacroblockSide / 2;
constexpr int kCbAt = kMacroblockSide * kMacroblockSide;
constexpr int kCrAt = kCbAt + kChromaSide * kChromaSide;
constexpr int kBlack = 16, kNoChroma = 128;
constexpr uint8_t kOpaque = 128;

uint8_t From256ths(int value) { return static_cast<uint8_t>(std::clamp((value + 128) >> 8, 0, 255)); }

/// Copies a square of one plane, `Side` pixels wide, repeating the plane's last row and column where the square
/// overhangs it. The rows are copied whole wherever they can be, which is everywhere but the right edge.
template <int Side>
uint8_t* CopySquare(const PicturePlane& plane, int lastX, int lastY, int column, int row, uint8_t* out) {
  const int inside = std::min(Side, lastX + 1 - column * Side);
  for (int y = row * Side; y < (row + 1) * Side; ++y) {
    const uint8_t* line = plane.rows + static_cast<ptrdiff_t>(std::min(y, lastY)) * plane.stride;
    if (inside == Side) {
      std::memcpy(out, line + column * Side, Side);
    } else {
      std::fill(std::copy_n(line + column * Side, inside, out), out + Side, line[lastX]);
    }
    out += Side;
  }
  return out;
}

}  // namespace

void ConvertMacroblock(std::span<const uint8_t, kRawMacroblockBytes> raw,
                       std::span<uint8_t, kRgbaMacroblockBytes> rgba) {
  auto out = rgba.begin();
  for (int y = 0; y < kMacroblockSide; ++y) {
    for (int x = 0; x < kMacroblockSide; ++x) {
      // The matrix of ITU-R BT.601.
      const int chroma = y / 2 * kChromaSide + x / 2;
      const int luma = 298 * (raw[y * kMacroblockSide + x] - kBlack);
      const int cb = raw[kCbAt + chroma] - kNoChroma;
      const int cr = raw[kCrAt + chroma] - kNoChroma;
      *out++ = From256ths(luma + 409 * cr);
      *out++ = From256ths(luma - 100 * cb - 208 * cr);
      *out++ = From256ths(luma + 516 * cb);
      *out++ = kOpaque;
    }
  }
}

void WriteMacroblocks(std::span<const PicturePlane, 3> planes, int width, int height, bool rgba, ByteSpan out) {
  std::array<uint8_t, kRawMacroblockBytes> raw;
  const size_t bytes = rgba ? kRgbaMacroblockBytes : kRawMacroblockBytes;
  for (int column = 0; column * kMacroblockSide < width; ++column) {
    for (int row = 0; row * kMacroblockSide < height; ++row) {
      uint8_t* next = CopySquare<kMacroblockSide>(planes[0], width - 1, height - 1, column, row, raw.data());
      for (int plane = 1; plane < 3; ++plane) {
        next = CopySquare<kChromaSide>(planes[plane], (width - 1) / 2, (height - 1) / 2, column, row, next);
      }
      if (rgba) {
        ConvertMacroblock(raw, out.first<kRgbaMacroblockBytes>());
      } else {
        std::ranges::copy(raw, out.begin());
      }
      out = out.subspan(bytes);
    }
  }
}

bool DecodeStillPicture(ByteView frame, int width, int height, ByteSpan rgba) {
  if (frame.empty() || width < 0 || height < 0) return false;
  const ByteView raw = frame.subspan(1);
  const size_t count = static_cast<size_t>(width / kMacroblockSide) * (height / kMacroblockSide);
  if (raw.size() / kRawMacroblockBytes < count || rgba.size() / kRgbaMacroblockBytes < count) return false;
  for (size_t i = 0; i < count; ++i) {
    ConvertMacroblock(raw.subspan(i * kRawMacroblockBytes).first<kRawMacroblockBytes>(),
                      rgba.subspan(i * kRgbaMacroblockBytes).first<kRgbaMacroblockBytes>());
  }
  return true;
}

}  // namespace host::movie
