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

/// Draws the characters in reading order, one a cell, from a DejaVu face such as "DejaVuSans-Bold.ttf".
GlyphSheet DrawGlyphSheet(std::string_view face, std::string_view charSet, int rows, int cols, int cellPixels);

/// The level file of a 32-bit picture, inflated.
Bytes Level32(int width, int height, const std::vector<uint32_t>& pixels);

}  // namespace sampledisc
