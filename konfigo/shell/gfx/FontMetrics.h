#pragma once

// The metrics of konfigo's font, which are part of the program: the picture "font/dorwint.fnt" holds the glyphs in
// the cells that these records name, and the sample disc's generator draws them there.

#include <array>

namespace konfigo {

inline constexpr int kFirstGlyph = 32;
inline constexpr int kGlyphCount = 224;
/// How far below the top of its cell a glyph's baseline lies, in pixels at the nominal size.
inline constexpr int kGlyphBaseline = 21;

struct Glyph {
  float s = 0, t = 0, width = 0, height = 0;  ///< fractions of the picture's size
  int advance = 0;                            ///< 1/64 pixel
  int bearing = 0;                            ///< 1/64 pixel
  int bitmapWidth = 0;                        ///< pixels
};

struct FontMetrics {
  int cellHeight = 0, lineSpacing = 0, textureWidth = 0, textureHeight = 0, nominalSize = 0;
  std::array<Glyph, kGlyphCount> glyphs{};
};

extern const FontMetrics kDorwintMetrics;

}  // namespace konfigo
