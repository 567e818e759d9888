#pragma once

// The picture files that konfigo reads: 24-bit bottom-up BMP with unpadded rows, palette GIF (87a, one image of the
// screen's size, aspect byte 0), and raw 24-bit pixels. Pure black is transparent in konfigo.

#include "sampledisc/DiscBuilder.h"
#include "sampledisc/konfigo/Canvas.h"

namespace sampledisc {

/// The width must be a multiple of 4, since konfigo reads rows without padding: anything else is refused.
Bytes WriteBmp(const Canvas& canvas);
/// Colours are matched to a fixed palette whose entry 0 is black.
Bytes WriteGif(const Canvas& canvas);
Bytes WriteRaw24(const Canvas& canvas);

}  // namespace sampledisc
