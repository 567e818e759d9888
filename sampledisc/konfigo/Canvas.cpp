/*
 * Paints shapes and text onto an RGB pixel array. Each curved or slanted shape is given as a
 * signed distance, negative inside, which Shape turns into a cover for each pixel; Blend then
 * clips and mixes it in. Text takes the same last step with FreeType's grey bitmaps. The two font
 * faces are shared by all canvases and hold the current size and glyph, so text calls must not run
 * at the same time on several threads.
 */
#include "sampledisc/konfigo/Canvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "sampledisc/Sources.h"

namespace sampledisc {
namespace {

/// One FreeType face a style, opened once.
class Faces {
 public:
  Faces() {
    if (FT_Init_FreeType(&mLibrary)) throw std::runtime_error("FreeType does not start");
    Open("DejaVuSans-Bold.ttf", mBold);
    Open("DejaVuSans.ttf", mRegular);
  }
  ~Faces() {
    // Faces go before the library that they belong to, since FT_Done_FreeType destroys any that
    // are left.
    FT_Done_Face(mBold);
    FT_Done_Face(mRegular);
    FT_Done_FreeType(mLibrary);
  }
  FT_Face Get(bool bold) const { return bold ? mBold : mRegular; }

 private:
  void Open(std::string_view name, FT_Face& face) {
    if (FT_New_Face(mLibrary, FontPath(name).c_str(), 0, &face))
      throw std::runtime_error("no font " + std::string(name));
  }
  FT_Library mLibrary = nullptr;
  FT_Face mBold = nullptr, mRegular = nullptr;
};

// The fonts are opened at the first measuring or drawing of text, so a missing font throws there
// and canvases with shapes alone need none.
Faces& TheFaces() {
  static Faces faces;
  return faces;
}

float Clamp01(float value) { return std::clamp(value, 0.0f, 1.0f); }

// Projects the point onto the line and clamps the place to the segment, so that beyond an end the
// distance is to that end point. A segment of no length counts as a point.
float SegmentDistance(float px, float py, float x0, float y0, float x1, float y1) {
  const float dx = x1 - x0, dy = y1 - y0;
  const float length = dx * dx + dy * dy;
  const float t = length > 0 ? Clamp01(((px - x0) * dx + (py - y0) * dy) / length) : 0;
  return std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
}

// Negative inside, 0 on the edge. In a 10 by 10 square with radius 2, the centre gives qx = qy =
// -3 and so -3 - 2 = -5, the distance to the nearest side.
float RoundRectDistance(float px, float py, float x, float y, float width, float height, float radius) {
  const float cx = x + width / 2, cy = y + height / 2;
  const float qx = std::fabs(px - cx) - (width / 2 - radius), qy = std::fabs(py - cy) - (height / 2 - radius);
  return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}

}  // namespace

Canvas::Canvas(int width, int height, Colour ground)
    : mWidth(width), mHeight(height), mPixels(static_cast<size_t>(width * height), ground) {}

// Pixels outside the canvas are skipped, so shapes may overlap its edges. Results are rounded:
// half cover of 255 over 0 gives 128.
void Canvas::Blend(int x, int y, Colour colour, float cover) {
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight || cover <= 0) return;
  Colour& pixel = mPixels[static_cast<size_t>(y * mWidth + x)];
  const float c = Clamp01(cover);
  const auto mix = [c](uint8_t from, uint8_t to) { return static_cast<uint8_t>(std::lround(from + (to - from) * c)); };
  pixel = {mix(pixel.r, colour.r), mix(pixel.g, colour.g), mix(pixel.b, colour.b)};
}

void Canvas::Rect(int x, int y, int width, int height, Colour colour) {
  for (int row = y; row < y + height; ++row) {
    for (int column = x; column < x + width; ++column) Blend(column, row, colour, 1);
  }
}

void Canvas::VerticalGradient(int x, int y, int width, int height, Colour top, Colour bottom) {
  for (int row = 0; row < height; ++row) {
    // Dividing by height - 1 makes the last row exactly `bottom`; a single row takes `top` and
    // avoids a division by zero.
    const float t = height > 1 ? static_cast<float>(row) / static_cast<float>(height - 1) : 0;
    const auto mix = [t](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::lround(a + (b - a) * t)); };
    const Colour colour{mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b)};
    for (int column = x; column < x + width; ++column) Blend(column, y + row, colour, 1);
  }
}

template <class Distance>
void Canvas::Shape(float x0, float y0, float x1, float y1, Colour colour, Distance distance) {
  for (int y = std::max(0, static_cast<int>(y0) - 1); y <= std::min(mHeight - 1, static_cast<int>(y1) + 1); ++y) {
    for (int x = std::max(0, static_cast<int>(x0) - 1); x <= std::min(mWidth - 1, static_cast<int>(x1) + 1); ++x) {
      Blend(x, y, colour, Clamp01(0.5f - distance(x + 0.5f, y + 0.5f)));
    }
  }
}

void Canvas::RoundRect(float x, float y, float width, float height, float radius, Colour colour) {
  Shape(x, y, x + width, y + height, colour,
        [=](float px, float py) { return RoundRectDistance(px, py, x, y, width, height, radius); });
}

void Canvas::RoundFrame(float x, float y, float width, float height, float radius, float thickness, Colour colour) {
  Shape(x, y, x + width, y + height, colour, [=](float px, float py) {
    // Folds the distance about the middle of the band: with thickness 3, both 0 and -3 give 0, and
    // -1.5 gives -1.5, so the band lies inside the outline.
    return std::fabs(RoundRectDistance(px, py, x, y, width, height, radius) + thickness / 2) - thickness / 2;
  });
}

void Canvas::Disc(float cx, float cy, float radius, Colour colour) {
  Shape(cx - radius, cy - radius, cx + radius, cy + radius, colour,
        [=](float px, float py) { return std::hypot(px - cx, py - cy) - radius; });
}

// `radius` is the outer edge: radius 8 with thickness 3 paints from 5 to 8.
void Canvas::Ring(float cx, float cy, float radius, float thickness, Colour colour) {
  Shape(cx - radius, cy - radius, cx + radius, cy + radius, colour, [=](float px, float py) {
    return std::fabs(std::hypot(px - cx, py - cy) - radius + thickness / 2) - thickness / 2;
  });
}

// The ends are round, as the distance is taken to the segment, and reach half the thickness past
// the end points.
void Canvas::Line(float x0, float y0, float x1, float y1, float thickness, Colour colour) {
  Shape(std::min(x0, x1) - thickness, std::min(y0, y1) - thickness, std::max(x0, x1) + thickness,
        std::max(y0, y1) + thickness, colour,
        [=](float px, float py) { return SegmentDistance(px, py, x0, y0, x1, y1) - thickness / 2; });
}

void Canvas::Triangle(float x0, float y0, float x1, float y1, float x2, float y2, Colour colour) {
  const float area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
  // The sign of the area tells which way the corners run, so they may be given in either order.
  const float sign = area < 0 ? -1.0f : 1.0f;
  const auto edge = [sign](float px, float py, float ax, float ay, float bx, float by) {
    const float length = std::hypot(bx - ax, by - ay);
    return sign * ((bx - ax) * (py - ay) - (by - ay) * (px - ax)) / (length > 0 ? length : 1);
  };
  Shape(std::min({x0, x1, x2}), std::min({y0, y1, y2}), std::max({x0, x1, x2}), std::max({y0, y1, y2}), colour,
        [=](float px, float py) {
          // Inside, all three edge distances are positive; the smallest, negated, is the signed
          // distance that Shape expects.
          return -std::min({edge(px, py, x0, y0, x1, y1), edge(px, py, x1, y1, x2, y2), edge(px, py, x2, y2, x0, y0)});
        });
}

int Canvas::TextWidth(std::string_view text, int pixelSize, bool bold) {
  FT_Face face = TheFaces().Get(bold);
  FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
  int width = 0;
  for (const char c : text) {
    // FT_Load_Char returns 0 on success, so a character that fails adds nothing. Advances are in
    // 64ths of a pixel and are rounded: 600 becomes 9.
    if (!FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_DEFAULT))
      width += static_cast<int>((face->glyph->advance.x + 32) >> 6);
  }
  return width;
}

int Canvas::Text(std::string_view text, int x, int y, int pixelSize, Colour colour, bool centred, bool bold) {
  // Must come before the drawing loop even when the text is not centred: TextWidth also sets the
  // pixel size on the shared face.
  const int width = TextWidth(text, pixelSize, bold);
  FT_Face face = TheFaces().Get(bold);
  int pen = centred ? x - width / 2 : x;
  for (const char c : text) {
    if (FT_Load_Char(face, static_cast<unsigned char>(c), FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT)) continue;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    for (unsigned row = 0; row < bitmap.rows; ++row) {
      for (unsigned column = 0; column < bitmap.width; ++column) {
        // Rows are `pitch` bytes apart, which can be more than the bitmap's width.
        const uint8_t cover = bitmap.buffer[row * static_cast<unsigned>(bitmap.pitch) + column];
        // bitmap_top counts upwards from the baseline while y grows downwards, hence the
        // subtraction.
        Blend(pen + face->glyph->bitmap_left + static_cast<int>(column),
              y - face->glyph->bitmap_top + static_cast<int>(row), colour, cover / 255.0f);
      }
    }
    pen += static_cast<int>((face->glyph->advance.x + 32) >> 6);
  }
  return width;
}

}  // namespace sampledisc
