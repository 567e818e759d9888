#pragma once

// A depth fog: GS passes that turn the menu's depth buffer into an 8-bit texture of one byte of each pixel's depth,
// look that byte up in a palette of alphas, and lay one colour over the frame with that alpha. The passes are one DMA
// chain at the scratchpad's start, sent on the GIF channel at once. The repacking passes through the 140 pages behind
// the depth buffer without allocating them: only textures lie there, and each is uploaded again before it is drawn.

#include <cstdint>
#include <span>

namespace kioska {

/// 256 palette entries in the GS's palette order: red, green, blue 128, alpha growing from index 129 to 127 at 255.
void DefaultFogPalette(std::span<uint32_t, 256> palette);

/// Lays `colour` (red in the low byte, alpha in the top one) over the frame; null uses the default palette, which
/// must then not lie in the scratchpad. Returns the chain's quadwords, 0 when there was no video memory to spare.
int DepthFogDraw(const uint32_t* palette, uint32_t colour);
/// The same without the final blend: the first context is left sampling the fog texture.
int DepthFogPrepare(const uint32_t* palette);

}  // namespace kioska
