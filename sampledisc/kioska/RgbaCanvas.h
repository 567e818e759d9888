#pragma once

// Pictures for the menu's data: an RGBA canvas with soft shapes and text set in a DejaVu face, and the TGA forms that
// the menu reads (bottom row first).

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "sampledisc/DiscBuilder.h"
#include "sampledisc/media/MovieEncoder.h"

namespace sampledisc {

struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
};

/// Colours of the sample disc's look.
namespace palette {
inline constexpr Rgba kGround{0.04f, 0.05f, 0.11f};
inline constexpr Rgba kPanel{0.10f, 0.12f, 0.24f};
inline constexpr Rgba kCyan{0.20f, 0.90f, 1.00f};
inline constexpr Rgba kMagenta{1.00f, 0.30f, 0.75f};
inline constexpr Rgba kYellow{1.00f, 0.85f, 0.25f};
inline constexpr Rgba kLime{0.55f, 1.00f, 0.35f};
inline constexpr Rgba kOrange{1.00f, 0.55f, 0.20f};
inline constexpr Rgba kWhite{1.0f, 1.0f, 1.0f};
inline constexpr Rgba kMuted{0.62f, 0.68f, 0.85f};
/// The face buttons' own colours, as the menu font's markup shows their symbols on screen (it doubles the colours
/// that it is given), so that a button looks the same on every page and in every movie.
inline constexpr Rgba kTriangleButton{48 / 255.0f, 1.00f, 0.0f};
inline constexpr Rgba kCircleButton{1.00f, 80 / 255.0f, 60 / 255.0f};
inline constexpr Rgba kCrossButton{80 / 255.0f, 80 / 255.0f, 1.00f};
inline constexpr Rgba kSquareButton{1.00f, 60 / 255.0f, 1.00f};
}  // namespace palette

/// A face at one size. Glyphs are drawn with their baseline at the given y.
class Typeface {
 public:
  Typeface(std::string_view file, int pixels);
  ~Typeface();
  Typeface(const Typeface&) = delete;
  Typeface& operator=(const Typeface&) = delete;

  struct Glyph {
    int width = 0, height = 0;  ///< of the bitmap
    int left = 0, top = 0;      ///< bearings
    int advance = 0;
    std::vector<uint8_t> coverage;
  };
  Glyph Render(char32_t code) const;
  int Ascender() const;
  int Descender() const;  ///< positive, below the baseline
  int Width(std::u32string_view text) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

class RgbaCanvas {
 public:
  RgbaCanvas(int width, int height, Rgba fill = {0, 0, 0, 0});

  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  Rgba& At(int x, int y) { return mPixels[size_t(y) * mWidth + x]; }
  const Rgba& At(int x, int y) const { return mPixels[size_t(y) * mWidth + x]; }

  /// Blends `colour` with coverage `weight` over the pixel.
  void Blend(int x, int y, Rgba colour, float weight);
  void VerticalGradient(Rgba top, Rgba bottom);
  /// A rounded rectangle; with `line` > 0 only its outline, that thick.
  void RoundRect(float x0, float y0, float x1, float y1, float radius, Rgba colour, float line = 0);
  void Disc(float cx, float cy, float radius, Rgba colour, float line = 0);
  /// A soft glow, full at the centre and gone at `radius`.
  void Glow(float cx, float cy, float rx, float ry, Rgba colour);
  void Triangle(float x0, float y0, float x1, float y1, float x2, float y2, Rgba colour);
  /// UTF-8 text; returns its width.
  int Text(const Typeface& face, std::string_view utf8, int x, int baseline, Rgba colour);
  int CentredText(const Typeface& face, std::string_view utf8, int baseline, Rgba colour);

  /// 32-bit with alpha, or 24-bit without.
  Bytes Tga(bool alpha) const;

 private:
  int mWidth, mHeight;
  std::vector<Rgba> mPixels;
};

/// `colour` with its red, green and blue times `k`.
Rgba Scaled(Rgba colour, float k);

/// The brightness of picture `picture` of a movie of `pictures` that fades in over its first `fade` pictures and out
/// over its last.
float FadeBrightness(int picture, int pictures, int fade);
/// The canvas as one picture of a movie, at that brightness; the picture has the canvas's size.
void CopyToMovie(const RgbaCanvas& canvas, float brightness, std::span<MoviePixel> pixels);

std::u32string Utf32(std::string_view utf8);
/// An 8-bit grey TGA, bottom row first.
Bytes GreyTga(int width, int height, const std::vector<uint8_t>& levels);

}  // namespace sampledisc
