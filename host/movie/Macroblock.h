#pragma once

#include <cstdint>
#include <span>

#include "host/base/Bytes.h"

namespace host::movie {

/// A decoded picture is a row of macroblocks of 16 by 16 pixels, column by column from the top left.
inline constexpr int kMacroblockSide = 16;
/// 16 rows of Y, then 8 rows of 8 Cb, then as many Cr.
inline constexpr size_t kRawMacroblockBytes = 384;
/// 16 rows of red, green, blue and an alpha of 128.
inline constexpr size_t kRgbaMacroblockBytes = 1024;

void ConvertMacroblock(std::span<const uint8_t, kRawMacroblockBytes> raw,
                       std::span<uint8_t, kRgbaMacroblockBytes> rgba);

/// One plane of a decoded 4:2:0 picture: Y at full size, Cb and Cr at half, each row `stride` bytes after the last.
struct PicturePlane {
  const uint8_t* rows;
  int stride;
};

/// Writes a `width` x `height` picture as macroblocks into `out`, raw or converted to RGBA, repeating each plane's
/// last row and column where a macroblock overhangs the picture. `out` holds them all.
void WriteMacroblocks(std::span<const PicturePlane, 3> planes, int width, int height, bool rgba, ByteSpan out);

}  // namespace host::movie
