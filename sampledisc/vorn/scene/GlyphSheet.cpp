#include "sampledisc/vorn/scene/GlyphSheet.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "sampledisc/Sources.h"
#include "vorn/render/image/ImageDesc.h"
#include "vorn/render/objects/material/TexLevel.h"

namespace sampledisc {
namespace {

constexpr uint32_t kWhite = 0x00FFFFFF;

struct Library {
  Library() {
    if (FT_Init_FreeType(&library) != 0) throw std::runtime_error("cannot start the font rasteriser");
  }
  ~Library() { FT_Done_FreeType(library); }
  FT_Library library = nullptr;
};

struct Face {
  Face(const Library& library, const std::string& path) {
    if (FT_New_Face(library.library, path.c_str(), 0, &face) != 0) throw std::runtime_error("cannot read " + path);
  }
  ~Face() { FT_Done_Face(face); }
  FT_Face face = nullptr;
};

/// Copies a rendered glyph into its cell, standing on a line three quarters down, clipped to the cell.
void DrawGlyph(GlyphSheet& sheet, const FT_GlyphSlot glyph, int cellX, int cellY, int cellPixels) {
  const FT_Bitmap& bitmap = glyph->bitmap;
  const int left = cellX + 1 + glyph->bitmap_left;
  const int top = cellY + cellPixels * 3 / 4 - glyph->bitmap_top;
  for (int row = 0; row < static_cast<int>(bitmap.rows); ++row) {
    const int y = top + row;
    if (y < cellY || y >= cellY + cellPixels) continue;
    for (int column = 0; column < static_cast<int>(bitmap.width); ++column) {
      const int x = left + column;
      if (x < cellX || x >= cellX + cellPixels) continue;
      const uint32_t ink = bitmap.buffer[row * bitmap.pitch + column];
      sheet.pixels[static_cast<size_t>(y) * sheet.width + x] = ink << 24 | kWhite;
    }
  }
}

}  // namespace

GlyphSheet DrawGlyphSheet(std::string_view face, std::string_view charSet, int rows, int cols, int cellPixels) {
  if (std::ssize(charSet) > rows * cols) throw std::logic_error("more characters than cells");
  GlyphSheet sheet{cols * cellPixels, rows * cellPixels, {}};
  sheet.pixels.assign(static_cast<size_t>(sheet.width) * sheet.height, kWhite);

  const Library library;
  const Face loaded(library, FontPath(face).string());
  FT_Set_Pixel_Sizes(loaded.face, 0, cellPixels * 3 / 4);
  for (int cell = 0; cell < std::ssize(charSet); ++cell) {
    if (FT_Load_Char(loaded.face, static_cast<unsigned char>(charSet[cell]), FT_LOAD_RENDER) != 0) continue;
    DrawGlyph(sheet, loaded.face->glyph, cell % cols * cellPixels, cell / cols * cellPixels, cellPixels);
  }
  return sheet;
}

Bytes Level32(int width, int height, const std::vector<uint32_t>& pixels) {
  ImageDesc image;
  image.InitEmpty(ImageFormat::Rgba32, width, height);
  if (image.size != std::ssize(pixels) * 4) throw std::logic_error("the pixels do not fill the picture");
  std::vector<uint8_t> bytes(image.size);
  std::memcpy(bytes.data(), pixels.data(), bytes.size());
  image.pixels = bytes.data();
  return Rnd::WriteTexLevel(image);
}

}  // namespace sampledisc
