/*
 * Rasterises characters with FreeType into 32-bit pixel sheets and packs such pixels as texture
 * level files. DrawGlyphSheet and DrawWord each start their own library and open their own faces,
 * so no FreeType state outlasts a call. Both load one character at a time and pass the face's
 * glyph slot to DrawGlyph, which copies it before the next load overwrites it. Outlined reworks a
 * finished sheet; Level32 packs pixels with their colour, Level4Alpha with their alpha alone.
 */
#include "sampledisc/vorn/scene/GlyphSheet.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "sampledisc/Sources.h"
#include "vorn/render/image/APalette.h"
#include "vorn/render/image/ImageDesc.h"
#include "vorn/render/objects/material/TexLevel.h"

namespace sampledisc {
namespace {

constexpr uint32_t kWhite = 0x00FFFFFF;

// Owns the FreeType handle. FT_Done_FreeType also discards faces that are still open, so each Face
// must close first; the functions below ensure this by declaring the library before its faces.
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
  // Leaves one pixel of margin on the left, which DrawWord takes off again. In a 32-pixel cell the
  // line lies 24 rows down, so a bitmap_top of 20 starts the glyph at row 4.
  const int left = cellX + 1 + glyph->bitmap_left;
  const int top = cellY + cellPixels * 3 / 4 - glyph->bitmap_top;
  for (int row = 0; row < static_cast<int>(bitmap.rows); ++row) {
    const int y = top + row;
    if (y < cellY || y >= cellY + cellPixels) continue;
    for (int column = 0; column < static_cast<int>(bitmap.width); ++column) {
      const int x = left + column;
      if (x < cellX || x >= cellX + cellPixels) continue;
      // Rows lie `pitch` bytes apart, which may exceed the width. The pixel is overwritten, not
      // blended, so blank parts of a bitmap clear what was there.
      const uint32_t ink = bitmap.buffer[row * bitmap.pitch + column];
      sheet.pixels[static_cast<size_t>(y) * sheet.width + x] = ink << 24 | kWhite;
    }
  }
}

/// Draws several characters side by side in one cell, smaller when they would not fit.
void DrawShapes(GlyphSheet& sheet, const Face& face, const std::u32string& shapes, int cellX, int cellY,
                int cellPixels) {
  // In a 32-pixel cell two shapes are drawn at 96 / 8 + 4 = 16 pixels, three at 96 / 12 + 4 = 12,
  // and a lone one at the usual 24.
  const int size =
      shapes.size() > 1 ? cellPixels * 3 / (4 * static_cast<int>(shapes.size())) + cellPixels / 8 : cellPixels * 3 / 4;
  FT_Set_Pixel_Sizes(face.face, 0, size);
  int x = cellX;
  for (const char32_t shape : shapes) {
    if (FT_Load_Char(face.face, shape, FT_LOAD_RENDER) != 0) continue;
    DrawGlyph(sheet, face.face->glyph, x, cellY, cellPixels);
    x += static_cast<int>(face.face->glyph->advance.x >> 6);
  }
  // The caller shares this face and draws its next plain characters without setting the size
  // again.
  FT_Set_Pixel_Sizes(face.face, 0, cellPixels * 3 / 4);
}

/// The face of the same family whose lower-case l has a tail, so that it never reads as a capital I; empty when the
/// family has none.
std::string TailedLFace(std::string_view face) {
  if (face == "DejaVuSans-Bold.ttf") return "DejaVuSansMono-Bold.ttf";
  if (face == "DejaVuSans.ttf") return "DejaVuSansMono.ttf";
  return {};
}

}  // namespace

char32_t FromWindows1252(unsigned char byte) {
  // The bytes 0x80 to 0x9F, where the code page differs from Latin-1; 0 marks the unused ones.
  static constexpr char16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                         0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
  return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte;
}

GlyphSheet DrawGlyphSheet(std::string_view face, std::string_view charSet, int rows, int cols, int cellPixels,
                          const std::vector<std::u32string>& shapes) {
  if (std::ssize(charSet) > rows * cols) throw std::logic_error("more characters than cells");
  GlyphSheet sheet{cols * cellPixels, rows * cellPixels, {}};
  sheet.pixels.assign(static_cast<size_t>(sheet.width) * sheet.height, kWhite);

  const Library library;
  const Face loaded(library, FontPath(face).string());
  FT_Set_Pixel_Sizes(loaded.face, 0, cellPixels * 3 / 4);
  const std::string tailed = TailedLFace(face);
  std::optional<Face> tailedL;
  if (!tailed.empty()) {
    tailedL.emplace(library, FontPath(tailed).string());
    FT_Set_Pixel_Sizes(tailedL->face, 0, cellPixels * 3 / 4);
  }
  for (int cell = 0; cell < std::ssize(charSet); ++cell) {
    // Cells fill row by row: with 16 columns of 32 pixels, character 18 lands at x 64, y 32.
    const int cellX = cell % cols * cellPixels, cellY = cell / cols * cellPixels;
    if (cell < std::ssize(shapes) && !shapes[cell].empty()) {
      DrawShapes(sheet, loaded, shapes[cell], cellX, cellY, cellPixels);
      continue;
    }
    const char32_t character = FromWindows1252(static_cast<unsigned char>(charSet[cell]));
    const Face& from = character == U'l' && tailedL ? *tailedL : loaded;
    // A skipped character leaves its cell blank, so the later ones keep their places in the grid.
    if (character == 0 || FT_Load_Char(from.face, character, FT_LOAD_RENDER) != 0) continue;
    DrawGlyph(sheet, from.face->glyph, cellX, cellY, cellPixels);
  }
  return sheet;
}

GlyphSheet DrawWord(std::string_view face, std::u32string_view text, int width, int height) {
  GlyphSheet sheet{width, height, {}};
  sheet.pixels.assign(static_cast<size_t>(width) * height, kWhite);
  const Library library;
  const Face loaded(library, FontPath(face).string());
  // Measured at the full height first, then drawn at the size that fits the width.
  auto measure = [&](int size) {
    FT_Set_Pixel_Sizes(loaded.face, 0, size);
    int advance = 0;
    for (const char32_t c : text)
      if (FT_Load_Char(loaded.face, c, FT_LOAD_DEFAULT) == 0)
        advance += static_cast<int>(loaded.face->glyph->advance.x >> 6);
    return advance;
  };
  int size = height * 3 / 4;
  const int full = measure(size);
  // Keeps 4 pixels of the width free. A 256 by 64 picture starts at size 48; text 400 wide at that
  // size shrinks to 48 * 252 / 400 = 30.
  if (full > width - 4) size = size * (width - 4) / full;
  // Measuring also sets the face's pixel size, and the loop below draws at whatever size this last
  // call left.
  int x = (width - measure(size)) / 2;
  for (const char32_t c : text) {
    if (FT_Load_Char(loaded.face, c, FT_LOAD_RENDER) != 0) continue;
    const FT_GlyphSlot glyph = loaded.face->glyph;
    // Each glyph goes into a square cell of the picture's height, standing on the line three quarters down, and is
    // then laid over the picture at the pen's place.
    GlyphSheet cell{height, height, std::vector<uint32_t>(static_cast<size_t>(height) * height, kWhite)};
    DrawGlyph(cell, glyph, 0, 0, height);
    for (int row = 0; row < height; ++row) {
      for (int column = 0; column < height; ++column) {
        const int tx = x - 1 + column;
        const uint32_t ink = cell.pixels[static_cast<size_t>(row) * height + column];
        // The squares of neighbouring glyphs can overlap, as the pen moves by the advance and not
        // by the height. Copying blank pixels too would wipe out parts of the glyph before.
        if (tx >= 0 && tx < width && ink >> 24) sheet.pixels[static_cast<size_t>(row) * width + tx] = ink;
      }
    }
    x += static_cast<int>(glyph->advance.x >> 6);
  }
  return sheet;
}

GlyphSheet Outlined(const GlyphSheet& sheet, int cellPixels, int rim) {
  GlyphSheet out = sheet;
  const auto alpha = [&](int x, int y) {
    return static_cast<int>(sheet.pixels[static_cast<size_t>(y) * sheet.width + x] >> 24);
  };
  for (int y = 0; y < sheet.height; ++y) {
    for (int x = 0; x < sheet.width; ++x) {
      // The corner of the pixel's own cell: x 70 with 32-pixel cells gives 64. The sheet must
      // consist of whole cells, because the search is clipped to the cell and not to the sheet.
      const int cellX = x / cellPixels * cellPixels, cellY = y / cellPixels * cellPixels;
      int around = 0;
      for (int dy = -rim; dy <= rim; ++dy) {
        for (int dx = -rim; dx <= rim; ++dx) {
          const int nx = x + dx, ny = y + dy;
          // The added `rim` rounds the disc: a rim of 2 allows up to 6, which takes in the offset
          // (2, 1) at 5 and leaves out (2, 2) at 8.
          if (dx * dx + dy * dy > rim * rim + rim || nx < cellX || ny < cellY || nx >= cellX + cellPixels ||
              ny >= cellY + cellPixels) {
            continue;
          }
          around = std::max(around, alpha(nx, ny));
        }
      }
      const int ink = alpha(x, y);
      const int cover = std::max(ink, around);
      // White where the glyph is inked, fading to black at its rim.
      const uint32_t level = cover == 0 ? 0 : static_cast<uint32_t>(ink * 255 / cover);
      out.pixels[static_cast<size_t>(y) * sheet.width + x] =
          static_cast<uint32_t>(cover) << 24 | level << 16 | level << 8 | level;
    }
  }
  return out;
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

Bytes Level4Alpha(int width, int height, const std::vector<uint32_t>& pixels) {
  ImageDesc image;
  image.InitEmpty(ImageFormat::Indexed4, width, height);
  if (std::ssize(pixels) != static_cast<ptrdiff_t>(width) * height)
    throw std::logic_error("the pixels do not fill the picture");
  std::vector<uint8_t> bytes(image.size);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t alpha = pixels[static_cast<size_t>(y) * width + x] >> 24;
      // Rounds to the nearest of 16 steps: 128 gives 2047 / 255 = 8, while 8 or less falls to 0.
      const auto index = static_cast<uint8_t>((alpha * 15 + 127) / 255);
      uint8_t& byte = bytes[static_cast<size_t>(y) * image.rowBytes + x / 2];
      // Two pixels share a byte, the even one in the low half: x 5 goes into the high half of byte
      // 2. The OR relies on the bytes starting at zero.
      byte |= x % 2 ? static_cast<uint8_t>(index << 4) : index;
    }
  }
  image.pixels = bytes.data();
  auto palette = std::make_shared<APalette>();
  // Spreads the steps over the full range: 8 becomes 136 and 15 becomes 255. Each step is white,
  // so the black rim of an outlined sheet would be lost here.
  for (uint32_t level = 0; level < 16; ++level) palette->colours[level] = (level * 17) << 24 | kWhite;
  palette->count = 16;
  image.palette = palette;
  return Rnd::WriteTexLevel(image);
}

}  // namespace sampledisc
