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

/// Copies `Side` bytes, in pieces of eight: a copy of a known small size costs as little as a move, even where every
/// access is checked.
template <int Side>
void CopyRow(const uint8_t* from, uint8_t* to) {
  for (int at = 0; at < Side; at += 8) {
    uint64_t piece;
    std::memcpy(&piece, from + at, sizeof piece);
    std::memcpy(to + at, &piece, sizeof piece);
  }
}

/// Copies a square of one plane, `Side` pixels wide, repeating the plane's last row and column where the square
/// overhangs it. The rows are copied whole wherever they can be, which is everywhere but the right edge.
template <int Side>
uint8_t* CopySquare(const PicturePlane& plane, int lastX, int lastY, int column, int row, uint8_t* out) {
  const int inside = std::min(Side, lastX + 1 - column * Side);
  for (int y = row * Side; y < (row + 1) * Side; ++y) {
    const uint8_t* line = plane.rows + static_cast<ptrdiff_t>(std::min(y, lastY)) * plane.stride;
    if (inside == Side) {
      CopyRow<Side>(line + column * Side, out);
    } else {
      std::fill(std::copy_n(line + column * Side, inside, out), out + Side, line[lastX]);
    }
    out += Side;
  }
  return out;
}

/// The terms of the matrix of ITU-R BT.601 for each byte value, in 256ths, the rounding half folded into luma's.
struct ColourTerms {
  std::array<int, 256> luma{}, redOfCr{}, greenOfCb{}, greenOfCr{}, blueOfCb{};
};

constexpr ColourTerms MakeColourTerms() {
  ColourTerms terms;
  for (int value = 0; value < 256; ++value) {
    const int chroma = value - kNoChroma;
    terms.luma[value] = 298 * (value - kBlack) + 128;
    terms.redOfCr[value] = 409 * chroma;
    terms.greenOfCb[value] = -100 * chroma;
    terms.greenOfCr[value] = -208 * chroma;
    terms.blueOfCb[value] = 516 * chroma;
  }
  return terms;
}

constexpr ColourTerms kTerms = MakeColourTerms();

uint8_t Clamped256ths(int value) { return static_cast<uint8_t>(std::clamp(value >> 8, 0, 255)); }

}  // namespace

void ConvertMacroblock(std::span<const uint8_t, kRawMacroblockBytes> raw,
                       std::span<uint8_t, kRgbaMacroblockBytes> rgba) {
  uint8_t* out = rgba.data();
  for (int y = 0; y < kMacroblockSide; ++y) {
    const uint8_t* luma = raw.data() + y * kMacroblockSide;
    const uint8_t* cb = raw.data() + kCbAt + y / 2 * kChromaSide;
    const uint8_t* cr = raw.data() + kCrAt + y / 2 * kChromaSide;
    // Each chroma sample serves two pixels side by side.
    for (int x = 0; x < kChromaSide; ++x) {
      const int red = kTerms.redOfCr[cr[x]];
      const int green = kTerms.greenOfCb[cb[x]] + kTerms.greenOfCr[cr[x]];
      const int blue = kTerms.blueOfCb[cb[x]];
      for (int half = 0; half < 2; ++half) {
        const int base = kTerms.luma[luma[2 * x + half]];
        // Written as one piece, which costs one check where four bytes would cost four.
        const uint8_t pixel[4] = {Clamped256ths(base + red), Clamped256ths(base + green), Clamped256ths(base + blue),
                                  kOpaque};
        std::memcpy(out, pixel, sizeof pixel);
        out += sizeof pixel;
      }
    }
  }
}

void WriteMacroblocks(std::span<const PicturePlane, 3> planes, int width, int height, bool rgba, ByteSpan out) {
  std::array<uint8_t, kRawMacroblockBytes> raw;
  const size_t bytes = rgba ? kRgbaMacroblockBytes : kRawMacroblockBytes;
  for (int column = 0; column * kMacroblockSide < width; ++column) {
    for (int row = 0; row * kMacroblockSide < height; ++row) {
      // A raw macroblock goes straight to its place; one to convert waits in `raw`.
      const std::span<uint8_t, kRawMacroblockBytes> square = rgba ? std::span(raw) : out.first<kRawMacroblockBytes>();
      uint8_t* next = CopySquare<kMacroblockSide>(planes[0], width - 1, height - 1, column, row, square.data());
      for (int plane = 1; plane < 3; ++plane) {
        next = CopySquare<kChromaSide>(planes[plane], (width - 1) / 2, (height - 1) / 2, column, row, next);
      }
      if (rgba) ConvertMacroblock(raw, out.first<kRgbaMacroblockBytes>());
      out = out.subspan(bytes);
    }
  }
}

}  // namespace host::movie
