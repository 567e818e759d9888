#ifdef __x86_64__

// Whatever other files share must be included ahead of the pragma, or the linker might pick its AVX2 copy for them.
#include <immintrin.h>

#include <cstdlib>
#include <cstring>
#include <tuple>

#include "host/gfx/raster/Rasteriser.h"

#pragma GCC push_options
#pragma GCC target("avx2")
#define HOST_GFX_AVX2
#include "host/gfx/raster/kernel/Shapes.h"
#pragma GCC pop_options

namespace host::gfx {

void RasteriseAvx2(const Primitive& primitive, const Box& box, uint32_t* memory) { Rasterise(primitive, box, memory); }

}  // namespace host::gfx

#endif
