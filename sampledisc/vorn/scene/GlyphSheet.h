#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sampledisc/DiscBuilder.h"

namespace sampledisc {

/// Glyphs in a grid of square cells, white, with their ink as alpha: what a material font cuts its characters from.
struct GlyphSheet {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  ///< Rows from the top, alpha in the top byte.
};

/// Draws the characters in reading order, one a cell, from a DejaVu face such as "DejaVuSans-Bold.ttf". The
/// characters are Windows-1252 bytes; `shapes` may give a cell other characters of the face to draw instead, side by
/// side and scaled to fit (such as the controller's symbols).
GlyphSheet DrawGlyphSheet(std::string_view face, std::string_view charSet, int rows, int cols, int cellPixels,
                          const std::vector<std::u32string>& shapes = {});

/// The same glyphs inked white inside a black rim `rim` pixels wide, so that they read over any picture. The rim
/// stays inside each glyph's cell.
GlyphSheet Outlined(const GlyphSheet& sheet, int cellPixels, int rim);

/// A line of text drawn whole, as a picture `width` by `height` (powers of two), centred in it, as large as fits.
GlyphSheet DrawWord(std::string_view face, std::u32string_view text, int width, int height);

/// The Unicode character of a Windows-1252 byte.
char32_t FromWindows1252(unsigned char byte);

/// The level file of a 32-bit picture, inflated.
Bytes Level32(int width, int height, const std::vector<uint32_t>& pixels);
/// The same picture in 4 bits a pixel: white with 16 steps of alpha, an eighth of the memory. For glyphs.
Bytes Level4Alpha(int width, int height, const std::vector<uint32_t>& pixels);

}  // namespace sampledisc
