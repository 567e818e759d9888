/*
 * Builds the shared drawing kernel for any processor, and picks the AVX2 build at run time where
 * the processor supports it.
 */
#include "host/gfx/raster/Rasteriser.h"
#include "host/gfx/raster/kernel/Shapes.h"

namespace host::gfx {

void RasterisePortable(const Primitive& primitive, const Box& box, uint32_t* memory) {
  Rasterise(primitive, box, memory);
}

Rasteriser* BestRasteriser() {
#ifdef __x86_64__
  if (__builtin_cpu_supports("avx2")) return RasteriseAvx2;
#endif
  return RasterisePortable;
}

}  // namespace host::gfx
