/*
 * Copies runs of pixels between video memory and plain arrays: a shared helper splits each run
 * into stretches, which the reader unpacks and the writer merges in.
 */
#include "host/gfx/raster/VideoMemory.h"

#include <algorithm>

namespace host::gfx {
namespace {

/// Calls `visit(word, shift, index, count)` for each stretch of a run whose pixels lie in neighbouring words.
void ForEachStretch(const Layout& layout, uint32_t x, uint32_t y, size_t length, auto visit) {
  const uint32_t row = layout.RowWord(y);
  const bool wordPerPixel = layout.Bits() >= 16;
  for (size_t index = 0; index < length;) {
    // Words are taken as neighbours only up to the next multiple of 8 in x: from x = 5, 20 pixels
    // go as 3, 8, 8 and 1. Pixels under 16 bits go singly.
    const size_t count = wordPerPixel ? std::min<size_t>(8 - x % 8, length - index) : 1;
    visit((row + layout.ColumnWord(x)) % kWordCount, layout.ColumnShift(x), index, count);
    index += count;
    x += count;
  }
}

}  // namespace

void VideoMemory::ReadRun(const Layout& layout, uint32_t x, uint32_t y, std::span<uint32_t> pixels) const {
  const uint32_t mask = layout.PixelMask();
  ForEachStretch(layout, x, y, pixels.size(), [&](uint32_t word, uint32_t shift, size_t index, size_t count) {
    const uint32_t* from = &mWords[word];
    uint32_t* to = &pixels[index];
    for (size_t i = 0; i < count; ++i) to[i] = from[i] >> shift & mask;
  });
}

void VideoMemory::WriteRun(const Layout& layout, uint32_t x, uint32_t y, std::span<const uint32_t> pixels) {
  const uint32_t mask = layout.PixelMask();
  ForEachStretch(layout, x, y, pixels.size(), [&](uint32_t word, uint32_t shift, size_t index, size_t count) {
    const uint32_t* from = &pixels[index];
    uint32_t* to = &mWords[word];
    // Pixels can share a word, so bits outside the shifted mask must survive: mask 0xFFFF at shift
    // 16 replaces only the upper half.
    for (size_t i = 0; i < count; ++i) to[i] = (to[i] & ~(mask << shift)) | (from[i] & mask) << shift;
  });
}

}  // namespace host::gfx
