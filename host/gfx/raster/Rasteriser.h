#pragma once

#include "host/gfx/raster/Primitive.h"

namespace host::gfx {

/// Draws the pixels of a primitive that lie in `box`, which must be within its Bounds. A pixel's result
/// does not depend on the box, so a primitive may be drawn in pieces, on several threads.
using Rasteriser = void(const Primitive& primitive, const Box& box, uint32_t* memory);

/// The same code, compiled for any processor and for those with AVX2. They draw the same pixels.
Rasteriser RasterisePortable, RasteriseAvx2;

/// The fastest one that this machine can run.
Rasteriser* BestRasteriser();

}  // namespace host::gfx
