/*
 * Keeps decoded textures and hands them out again until the memory behind them changes. Get first
 * applies the pages noted in mChanged, then finds or makes the entry, rereads a palette in doubt,
 * and decodes if the entry has no texture. Queued drawing into the pages concerned is finished
 * before they are read, so that texels and palettes include it. Entries lie in order of use, the
 * latest first.
 */
#include "host/gfx/raster/TextureCache.h"

namespace host::gfx {
namespace {

constexpr size_t kMaxEntries = 256;
constexpr int kPaletteWidth = 16;

int LevelSize(int size, int level) { return std::max(1, size >> level); }
Layout PaletteLayout(const TextureSource& source) { return Layout(source.paletteBlock, 1, Psm::Ct32); }
bool HasPalette(const TextureSource& source) { return source.levels[0].Bits() <= 8; }

void ToColours(std::span<uint32_t> texels, int bits, std::span<const uint32_t> palette, TexA texa) {
  const auto withAlpha = [&](uint32_t rgb, bool alphaBit) {
    // With aem set, a black texel whose alpha bit is clear gets alpha 0 instead of ta0. Texels of
    // 24 bits count as having it clear.
    const uint32_t alpha = alphaBit ? texa.ta1 : texa.aem && rgb == 0 ? 0 : texa.ta0;
    return rgb | alpha << 24;
  };
  if (bits <= 8) {
    for (uint32_t& texel : texels) texel = palette[texel];
  } else if (bits == 16) {
    for (uint32_t& texel : texels) texel = withAlpha(WidenRgb(texel), texel >> 15);
  } else if (bits == 24) {
    for (uint32_t& texel : texels) texel = withAlpha(texel, false);
  }
}

}  // namespace

std::shared_ptr<const Texture> TextureCache::Get(const TextureSource& source) {
  ApplyChanges();
  Entry& entry = Find(source);
  if (entry.paletteInDoubt && HasPalette(source)) {
    mQueue.Finish(entry.palettePages);
    // An equal palette keeps the decoded texture, so writing the same colours again costs no
    // decoding.
    if (Palette palette = ReadPalette(source); palette != entry.palette) {
      entry.palette = std::move(palette);
      entry.texture = nullptr;
    }
    entry.paletteInDoubt = false;
  }
  if (!entry.texture) {
    mQueue.Finish(entry.texelPages);
    entry.texture = Decode(source, entry.palette);
  }
  return entry.texture;
}

void TextureCache::ApplyChanges() {
  if ((mChanged & mCovered).any()) {
    // Changed texels drop the whole entry, and mCovered is then rebuilt from the entries that
    // remain.
    mEntries.remove_if([this](const Entry& entry) { return (entry.texelPages & mChanged).any(); });
    mCovered.reset();
    for (Entry& entry : mEntries) {
      // The doubt lasts until Get next asks for this entry, which saves reading palettes that are
      // no longer used.
      entry.paletteInDoubt |= (entry.palettePages & mChanged).any();
      mCovered |= entry.texelPages | entry.palettePages;
    }
  }
  mChanged.reset();
}

TextureCache::Entry& TextureCache::Find(const TextureSource& source) {
  if (const auto found = std::ranges::find(mEntries, source, &Entry::source); found != mEntries.end()) {
    mEntries.splice(mEntries.begin(), mEntries, found);
    return *found;
  }
  // The last entry is the one unused for longest. A draw state that shares its texture keeps that
  // alive.
  if (mEntries.size() == kMaxEntries) mEntries.pop_back();
  Entry& entry = mEntries.emplace_front(Entry{.source = source});
  for (int level = 0; level < source.levelCount; ++level) {
    entry.texelPages |=
        source.levels[level].PagesTouched(0, 0, LevelSize(source.width, level), LevelSize(source.height, level));
  }
  if (HasPalette(source)) entry.palettePages = PaletteLayout(source).PagesTouched(0, 0, kPaletteWidth, kPaletteWidth);
  mCovered |= entry.texelPages | entry.palettePages;
  return entry;
}

TextureCache::Palette TextureCache::ReadPalette(const TextureSource& source) const {
  // Each 16 entries are two rows of 8, and a large palette holds two such groups side by side.
  constexpr uint32_t kRun = 8;
  Palette palette(size_t{1} << source.levels[0].Bits());
  for (uint32_t run = 0; run < palette.size() / kRun; ++run) {
    // Run 7, entries 56 to 63, lies at x = 7 / 2 % 2 * 8 = 8 and y = 7 / 4 * 2 + 7 % 2 = 3.
    mMemory.ReadRun(PaletteLayout(source), run / 2 % 2 * kRun, run / 4 * 2 + run % 2,
                    std::span(palette).subspan(run * kRun, kRun));
  }
  return palette;
}

std::shared_ptr<const Texture> TextureCache::Decode(const TextureSource& source, const Palette& palette) const {
  auto texture = std::make_shared<Texture>(Texture{.width = source.width, .height = source.height});
  for (int level = 0; level < source.levelCount; ++level) {
    const int width = LevelSize(source.width, level), height = LevelSize(source.height, level);
    const int start = texture->levelStart[level] = static_cast<int>(texture->texels.size());
    // Growing the vector may move the texels, so row spans are taken only afterwards. The levels
    // of a 64 x 64 texture start at 0, 4096 and 5120.
    texture->texels.resize(start + width * height);
    for (int y = 0; y < height; ++y) {
      const std::span row = std::span(texture->texels).subspan(start + y * width, width);
      mMemory.ReadRun(source.levels[level], 0, y, row);
      ToColours(row, source.levels[level].Bits(), palette, Unpack<TexA>(source.texa));
    }
  }
  return texture;
}

}  // namespace host::gfx
