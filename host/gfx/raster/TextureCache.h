#pragma once

#include <list>

#include "host/gfx/raster/DrawQueue.h"

namespace host::gfx {

/// Where a texture lies in video memory, and how it turns into colours.
struct TextureSource {
  std::array<Layout, kMaxLevels> levels;
  int levelCount = 1;
  int paletteBlock = 0;  ///< for 4-bit and 8-bit texels
  uint64_t texa = 0;     ///< for 16-bit and 24-bit texels
  int width = 0;
  int height = 0;

  bool operator==(const TextureSource&) const = default;
};

/// Keeps textures as plain rows of 32-bit colours until the memory that they came from changes.
class TextureCache {
 public:
  TextureCache(VideoMemory& memory, DrawQueue& queue) : mMemory(memory), mQueue(queue) {}

  /// The texture as it is now. It stays so for as long as the caller holds on to it.
  std::shared_ptr<const Texture> Get(const TextureSource& source);

  /// To be told of every write, made or queued.
  void Invalidate(const PageSet& pages) { mChanged |= pages; }

 private:
  using Palette = std::vector<uint32_t>;

  struct Entry {
    TextureSource source;
    std::shared_ptr<const Texture> texture;
    PageSet texelPages, palettePages;
    Palette palette;
    /// Palettes share their pages, so a write there has often not changed this one.
    bool paletteInDoubt = true;
  };

  void ApplyChanges();
  Entry& Find(const TextureSource& source);
  Palette ReadPalette(const TextureSource& source) const;
  std::shared_ptr<const Texture> Decode(const TextureSource& source, const Palette& palette) const;

  VideoMemory& mMemory;
  DrawQueue& mQueue;
  std::list<Entry> mEntries;  ///< most recently used first
  PageSet mCovered;           ///< by any entry
  PageSet mChanged;
};

}  // namespace host::gfx
