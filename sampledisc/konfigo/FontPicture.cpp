/*
 * Renders the characters of a TrueType font into one 8-bit coverage picture, laid out by the cells
 * of kDorwintMetrics. FreeType draws each character, a bitmap too wide for its cell is drawn a
 * second time, and the result is copied pixel by pixel into the cell, clipped to cell and picture.
 * The library and the face live for a single call.
 */
#include <ft2build.h>
#include FT_FREETYPE_H

#include <stdexcept>

#include "konfigo/shell/gfx/FontMetrics.h"
#include "sampledisc/Sources.h"
#include "sampledisc/konfigo/KonfigoFiles.h"

namespace sampledisc {
namespace {

constexpr int kPixelSize = 18;
constexpr int kFirstBlank = 127, kLastBlank = 159;

}  // namespace

Bytes DrawFontPicture() {
  const konfigo::FontMetrics& metrics = konfigo::kDorwintMetrics;
  // All zero at the start, so a character that is skipped or fails to load leaves its cell blank.
  Bytes picture(static_cast<size_t>(metrics.textureWidth * metrics.textureHeight), 0);
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) || FT_New_Face(library, FontPath("DejaVuSans-Bold.ttf").c_str(), 0, &face)) {
    throw std::runtime_error("the font picture needs DejaVu Sans Bold");
  }
  FT_Set_Pixel_Sizes(face, 0, kPixelSize);
  for (int code = konfigo::kFirstGlyph; code < konfigo::kFirstGlyph + konfigo::kGlyphCount; ++code) {
    if (code >= kFirstBlank && code <= kLastBlank) continue;
    // Windows-1252 agrees with Unicode from 160 on.
    if (FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT)) continue;
    const konfigo::Glyph& glyph = metrics.glyphs[static_cast<size_t>(code - konfigo::kFirstGlyph)];
    // A glyph wider than its cell is drawn again narrowed to fit it, rather than cut.
    if (const int drawn = static_cast<int>(face->glyph->bitmap.width); drawn > glyph.bitmapWidth) {
      // FreeType matrices are 16.16 fixed point, so 0x10000 is 1. A bitmap 12 wide for a cell of 9
      // gets 0xC000, which is 0.75.
      FT_Matrix narrow{.xx = 0x10000 * glyph.bitmapWidth / drawn, .xy = 0, .yx = 0, .yy = 0x10000};
      FT_Set_Transform(face, &narrow, nullptr);
      const bool failed = FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT);
      // The transform stays with the face, so it is reset before the failure check; otherwise the
      // next character would be narrowed too.
      FT_Set_Transform(face, nullptr, nullptr);
      if (failed) continue;
    }
    const int left = static_cast<int>(glyph.s * static_cast<float>(metrics.textureWidth) + 0.5f);
    const int top = static_cast<int>(glyph.t * static_cast<float>(metrics.textureHeight) + 0.5f);
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      // bitmap_top counts the rows from the baseline up to the bitmap's top, so subtracting it
      // puts the baselines of all cells at the same height.
      const int y = top + konfigo::kGlyphBaseline - face->glyph->bitmap_top + static_cast<int>(row);
      if (y < top || y >= top + metrics.cellHeight || y >= metrics.textureHeight) continue;
      for (unsigned column = 0; column < bitmap.width && static_cast<int>(column) < glyph.bitmapWidth; ++column) {
        const int x = left + static_cast<int>(column);
        if (x >= metrics.textureWidth) continue;
        picture[static_cast<size_t>(y * metrics.textureWidth + x)] =
            bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + column];
      }
    }
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return picture;
}

}  // namespace sampledisc
