#pragma once

// The picture decoder's intra decode: a picture's intra-coded macroblocks, as a decode command takes them without any
// header, into RGBA macroblocks. The coding settings come with the command, not from the data.

#include <cstdint>

#include "host/base/Bytes.h"

namespace host::movie {

/// How the macroblocks are coded. MPEG-1 data knows no DC precision, VLC format, quantiser type or scan.
struct IntraSettings {
  bool mpeg1 = false;
  int dcPrecision = 0;  ///< 0 to 3: 8 to 11 bits
  bool alternateVlc = false;
  bool nonLinearQuantiser = false;
  bool alternateScan = false;
  /// Each macroblock carries its DCT type bit: frame or field DCT.
  bool dctTypeBits = false;
  int quantiserScale = 1;  ///< the code, 1 to 31, until a macroblock gives its own
};

/// The settings of a control byte: bits 0-1 the DC precision, bit 2 the DCT type flag, bit 4 the alternate scan,
/// bit 5 the VLC format, bit 6 the quantiser type and bit 7 MPEG-1.
IntraSettings IntraSettingsOf(uint8_t control, int quantiserScale);

/// Decodes `width` x `height` pixels (whole macroblocks) of macroblocks that begin at the first byte of `data`, and
/// writes them as RGBA macroblocks in the order they come: row by row from the top left. False, with a line on the
/// console, when the data does not decode to a whole picture or `rgba` is too small for it.
bool DecodeIntraPicture(ByteView data, const IntraSettings& settings, int width, int height, ByteSpan rgba);

}  // namespace host::movie
