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

/// Decodes one frame of an animated texture (a flag byte, then raw macroblocks) into RGBA macroblocks.
/// False, and nothing is written, when the frame or `rgba` is too small for a picture of that size.
bool DecodeStillPicture(ByteView frame, int width, int height, ByteSpan rgba);

}  // namespace host::movie
