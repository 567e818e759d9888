/*
 * Draws anti-aliased shapes and text on a canvas of floating-point RGBA pixels and turns the
 * result into TGA files or movie pictures. Shapes and glyphs work out how much of each pixel they
 * cover and pass that to Blend, which clips to the canvas and lays the colour over what is there,
 * so the order of calls decides what ends up on top. Text comes from FreeType through Typeface,
 * one glyph at a time, and measuring and drawing use the same advances. Colours are kept with
 * straight alpha, not multiplied by it.
 */
#include "sampledisc/kioska/RgbaCanvas.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "sampledisc/Sources.h"

namespace sampledisc {

// Owns the two FreeType handles and keeps FreeType's types within this file.
struct Typeface::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
};

Typeface::Typeface(std::string_view file, int pixels) : mImpl(std::make_unique<Impl>()) {
  if (FT_Init_FreeType(&mImpl->library)) throw std::runtime_error("cannot start FreeType");
  if (FT_New_Face(mImpl->library, FontPath(file).c_str(), 0, &mImpl->face)) {
    throw std::runtime_error("cannot open the face " + std::string(file));
  }
  // A width of 0 tells FreeType to use the height for both.
  FT_Set_Pixel_Sizes(mImpl->face, 0, pixels);
}

Typeface::~Typeface() {
  // The face must go first: closing the library also frees the faces opened from it.
  FT_Done_Face(mImpl->face);
  FT_Done_FreeType(mImpl->library);
}

// Rasterises one character and copies it out, because FreeType reuses the face's glyph slot at the
// next load. If loading fails, the glyph is returned as it was created. A character the face lacks
// comes out as its missing-glyph shape.
Typeface::Glyph Typeface::Render(char32_t code) const {
  FT_Face face = mImpl->face;
  Glyph glyph;
  if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT)) return glyph;
  const FT_Bitmap& bitmap = face->glyph->bitmap;
  glyph.width = static_cast<int>(bitmap.width);
  glyph.height = static_cast<int>(bitmap.rows);
  glyph.left = face->glyph->bitmap_left;
  glyph.top = face->glyph->bitmap_top;
  // FreeType counts advances in 64ths of a pixel; adding 32 before the shift rounds to the
  // nearest: 600 gives 632 >> 6 = 9.
  glyph.advance = static_cast<int>((face->glyph->advance.x + 32) >> 6);
  glyph.coverage.resize(size_t(glyph.width) * glyph.height);
  for (int y = 0; y < glyph.height; ++y) {
    // Copied row by row because `pitch`, the distance between rows, can be larger than the width.
    std::copy_n(bitmap.buffer + y * bitmap.pitch, glyph.width, glyph.coverage.begin() + size_t(y) * glyph.width);
  }
  return glyph;
}

int Typeface::Ascender() const { return static_cast<int>((mImpl->face->size->metrics.ascender + 32) >> 6); }
// FreeType gives the depth below the baseline as a negative number; the sign is turned so that
// ascender plus descender is the line's height.
int Typeface::Descender() const { return static_cast<int>((-mImpl->face->size->metrics.descender + 32) >> 6); }

int Typeface::Width(std::u32string_view text) const {
  int width = 0;
  for (const char32_t c : text) width += Render(c).advance;
  return width;
}

// Decodes well-formed UTF-8; the bytes are not validated. The first byte gives the length and its
// low bits, and each further byte adds six: C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9. A sequence
// cut off by the end of the text stops there without reading on.
std::u32string Utf32(std::string_view utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    const int length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? byte : byte & (0x3F >> (length - 1));
    for (int k = 1; k < length && i + k < utf8.size(); ++k) code = code << 6 | (utf8[i + k] & 0x3F);
    out += code;
    i += length;
  }
  return out;
}

RgbaCanvas::RgbaCanvas(int width, int height, Rgba fill)
    : mWidth(width), mHeight(height), mPixels(size_t(width) * height, fill) {}

// Lays a colour over a pixel, with `weight` as the part of the pixel covered. Points off the
// canvas are ignored, so shapes and text may overhang it.
void RgbaCanvas::Blend(int x, int y, Rgba colour, float weight) {
  if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) return;
  const float a = std::clamp(colour.a * weight, 0.0f, 1.0f);
  if (a <= 0) return;
  Rgba& p = At(x, y);
  const float outA = a + p.a * (1 - a);
  // Dividing by the new alpha keeps the colour straight: half-transparent white over an empty
  // pixel stays white at alpha 0.5, and over opaque black becomes mid grey at alpha 1.
  const auto mix = [&](float s, float d) { return outA > 0 ? (s * a + d * p.a * (1 - a)) / outA : 0; };
  p = {mix(colour.r, p.r), mix(colour.g, p.g), mix(colour.b, p.b), outA};
}

// Overwrites the pixels instead of blending, so it must come before other drawing.
void RgbaCanvas::VerticalGradient(Rgba top, Rgba bottom) {
  for (int y = 0; y < mHeight; ++y) {
    const float t = mHeight > 1 ? float(y) / (mHeight - 1) : 0;
    const Rgba c{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t, top.b + (bottom.b - top.b) * t,
                 top.a + (bottom.a - top.a) * t};
    for (int x = 0; x < mWidth; ++x) At(x, y) = c;
  }
}

void RgbaCanvas::RoundRect(float x0, float y0, float x1, float y1, float radius, Rgba colour, float line) {
  for (int y = std::max(0, int(y0) - 1); y < std::min(mHeight, int(y1) + 2); ++y) {
    for (int x = std::max(0, int(x0) - 1); x < std::min(mWidth, int(x1) + 2); ++x) {
      const float px = x + 0.5f, py = y + 0.5f;
      // How far the pixel's centre lies outside the rectangle shrunk by `radius`, on each axis; 0
      // within it. The distance to that inner rectangle, less the radius, is what rounds the
      // corners.
      const float dx = std::max({x0 + radius - px, px - (x1 - radius), 0.0f});
      const float dy = std::max({y0 + radius - py, py - (y1 - radius), 0.0f});
      const float distance = std::sqrt(dx * dx + dy * dy) - radius;  // < 0 inside
      // The edge is softened over one pixel: a centre exactly on it gets half the weight.
      float weight = std::clamp(0.5f - distance, 0.0f, 1.0f);
      if (line > 0) weight *= std::clamp(0.5f + distance + line, 0.0f, 1.0f);
      Blend(x, y, colour, weight);
    }
  }
}

void RgbaCanvas::Disc(float cx, float cy, float radius, Rgba colour, float line) {
  // With the radius at half the side, the inner rectangle shrinks to the centre point and the
  // shape is a circle.
  RoundRect(cx - radius, cy - radius, cx + radius, cy + radius, radius, colour, line);
}

void RgbaCanvas::Glow(float cx, float cy, float rx, float ry, Rgba colour) {
  // Only the pixels of the ellipse's box can be touched.
  for (int y = std::max(0, int(cy - ry) - 1); y < std::min(mHeight, int(cy + ry) + 2); ++y) {
    for (int x = std::max(0, int(cx - rx) - 1); x < std::min(mWidth, int(cx + rx) + 2); ++x) {
      const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
      const float d = std::sqrt(dx * dx + dy * dy);
      // Squaring makes the light fall off quickly and end softly: half-way out it is 0.25, at the
      // rim 0.
      if (d < 1) Blend(x, y, colour, (1 - d) * (1 - d));
    }
  }
}

void RgbaCanvas::Triangle(float x0, float y0, float x1, float y1, float x2, float y2, Rgba colour) {
  const auto edge = [](float ax, float ay, float bx, float by, float px, float py) {
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
  };
  // Twice the signed area. Dividing the edge values by it makes them positive inside whichever way
  // round the corners are given.
  const float area = edge(x0, y0, x1, y1, x2, y2);
  const int top = std::max(0, int(std::min({y0, y1, y2})) - 1),
            bottom = std::min(mHeight, int(std::max({y0, y1, y2})) + 2);
  const int left = std::max(0, int(std::min({x0, x1, x2})) - 1),
            right = std::min(mWidth, int(std::max({x0, x1, x2})) + 2);
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      int inside = 0;
      for (int s = 0; s < 4; ++s) {
        // Four samples a pixel, at a quarter and three quarters on each axis; the low bit of s
        // picks x and the high bit y. Two of them inside give a weight of 0.5.
        const float px = x + 0.25f + 0.5f * (s & 1), py = y + 0.25f + 0.5f * (s >> 1);
        const float e0 = edge(x1, y1, x2, y2, px, py) / area, e1 = edge(x2, y2, x0, y0, px, py) / area,
                    e2 = edge(x0, y0, x1, y1, px, py) / area;
        inside += e0 >= 0 && e1 >= 0 && e2 >= 0;
      }
      if (inside) Blend(x, y, colour, inside / 4.0f);
    }
  }
}

int RgbaCanvas::Text(const Typeface& face, std::string_view utf8, int x, int baseline, Rgba colour) {
  const int start = x;
  for (const char32_t c : Utf32(utf8)) {
    const Typeface::Glyph glyph = face.Render(c);
    for (int gy = 0; gy < glyph.height; ++gy) {
      for (int gx = 0; gx < glyph.width; ++gx) {
        // `top` counts upwards from the baseline to the bitmap's first row, hence the subtraction.
        Blend(x + glyph.left + gx, baseline - glyph.top + gy, colour,
              glyph.coverage[size_t(gy) * glyph.width + gx] / 255.0f);
      }
    }
    x += glyph.advance;
  }
  return x - start;
}

int RgbaCanvas::CentredText(const Typeface& face, std::string_view utf8, int baseline, Rgba colour) {
  // Measured with the same rounded advances by which Text moves on, so the text sits in the middle
  // to within a pixel.
  const int width = face.Width(Utf32(utf8));
  return Text(face, utf8, (mWidth - width) / 2, baseline, colour);
}

// Writes an uncompressed true-colour TGA: an 18-byte header, with sizes in 16 bits, low byte
// first, then the pixels as blue, green, red and, if wanted, alpha.
Bytes RgbaCanvas::Tga(bool alpha) const {
  Bytes out(18, 0);
  out[2] = 2;
  out[12] = static_cast<uint8_t>(mWidth), out[13] = static_cast<uint8_t>(mWidth >> 8);
  out[14] = static_cast<uint8_t>(mHeight), out[15] = static_cast<uint8_t>(mHeight >> 8);
  out[16] = alpha ? 32 : 24;
  out[17] = alpha ? 8 : 0;
  const auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  // The header leaves the origin at the bottom left, so the bottom row is written first.
  for (int y = mHeight - 1; y >= 0; --y) {
    for (int x = 0; x < mWidth; ++x) {
      const Rgba& p = mPixels[size_t(y) * mWidth + x];
      // Without alpha the picture is laid over black.
      const float k = alpha ? 1.0f : p.a;
      out.push_back(byte(p.b * k));
      out.push_back(byte(p.g * k));
      out.push_back(byte(p.r * k));
      if (alpha) out.push_back(byte(p.a));
    }
  }
  return out;
}

// The same layout with one grey byte a pixel, image type 3. `levels` runs from the top row down
// and must hold at least width * height values.
Bytes GreyTga(int width, int height, const std::vector<uint8_t>& levels) {
  Bytes out(18, 0);
  out[2] = 3;
  out[12] = static_cast<uint8_t>(width), out[13] = static_cast<uint8_t>(width >> 8);
  out[14] = static_cast<uint8_t>(height), out[15] = static_cast<uint8_t>(height >> 8);
  out[16] = 8;
  for (int y = height - 1; y >= 0; --y)
    out.insert(out.end(), levels.begin() + size_t(y) * width, levels.begin() + size_t(y + 1) * width);
  return out;
}

// Darkens a colour towards black and leaves its alpha alone, so it covers as much as before.
Rgba Scaled(Rgba colour, float k) { return {colour.r * k, colour.g * k, colour.b * k, colour.a}; }

// Takes the lower of the two ramps. With 60 pictures and a fade of 8, pictures 0 and 59 both get
// 1/8 and picture 7 is the first at full brightness, so no picture is wholly black.
float FadeBrightness(int picture, int pictures, int fade) {
  const float in = std::min(1.0f, (picture + 1) / static_cast<float>(fade));
  const float out = std::min(1.0f, (pictures - picture) / static_cast<float>(fade));
  return std::min(in, out);
}

// Writes the canvas from the top row down; `pixels` must have room for width * height. Alpha is
// not used. Adding 0.5 rounds before the cast: white at brightness 1/8 gives 32.375, stored as 32.
void CopyToMovie(const RgbaCanvas& canvas, float brightness, std::span<MoviePixel> pixels) {
  const auto byte = [brightness](float v) {
    return static_cast<uint8_t>(std::clamp(v * brightness * 255.0f + 0.5f, 0.0f, 255.0f));
  };
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      const Rgba& c = canvas.At(x, y);
      pixels[size_t(y) * canvas.Width() + x] = {byte(c.r), byte(c.g), byte(c.b)};
    }
  }
}

}  // namespace sampledisc
