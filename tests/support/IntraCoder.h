#pragma once

// A small coder of intra-coded macroblocks, as the picture decoder's intra decode takes them: each macroblock intra,
// the quantiser scale given by the first, the DC differences through their size codes and every other coefficient
// through the escape code.

#include "host/base/Bytes.h"

namespace test {

/// `raw` holds macroblocks of 384 bytes (16 rows of Y, then 8 of Cb and 8 of Cr), in the order they are coded.
/// MPEG-1 data, or MPEG-2 data with 8-bit DC precision, the first VLC table, the linear quantiser and the zigzag scan.
host::Bytes EncodeIntraMacroblocks(host::ByteView raw, bool mpeg1, int quantiserScale);

}  // namespace test
