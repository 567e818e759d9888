#pragma once

#include <span>
#include <vector>

#include "host/gfx/raster/Layout.h"

namespace host::gfx {

/// The 4 MB that hold frames, depth, textures and palettes. Addresses wrap at its end.
class VideoMemory {
 public:
  uint32_t* Words() { return mWords.data(); }
  const uint32_t* Words() const { return mWords.data(); }

  /// A run of pixels from (x, y) to the right, each in the low bits of a word.
  void ReadRun(const Layout& layout, uint32_t x, uint32_t y, std::span<uint32_t> pixels) const;
  void WriteRun(const Layout& layout, uint32_t x, uint32_t y, std::span<const uint32_t> pixels);

 private:
  std::vector<uint32_t> mWords = std::vector<uint32_t>(kWordCount);
};

}  // namespace host::gfx
