#pragma once

// A small painter for konfigo's pictures: shapes and text on an RGB canvas, with soft edges.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace sampledisc {

struct Colour {
  uint8_t r = 0, g = 0, b = 0;
};

class Canvas {
 public:
  Canvas(int width, int height, Colour ground = {});
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  Colour At(int x, int y) const { return mPixels[static_cast<size_t>(y * mWidth + x)]; }

  /// Mixes `colour` in with `cover` from 0 to 1.
  void Blend(int x, int y, Colour colour, float cover);
  void Rect(int x, int y, int width, int height, Colour colour);
  void VerticalGradient(int x, int y, int width, int height, Colour top, Colour bottom);
  void RoundRect(float x, float y, float width, float height, float radius, Colour colour);
  /// An outline `thickness` wide along the inside of the rounded rectangle.
  void RoundFrame(float x, float y, float width, float height, float radius, float thickness, Colour colour);
  void Disc(float cx, float cy, float radius, Colour colour);
  void Ring(float cx, float cy, float radius, float thickness, Colour colour);
  void Line(float x0, float y0, float x1, float y1, float thickness, Colour colour);
  void Triangle(float x0, float y0, float x1, float y1, float x2, float y2, Colour colour);
  /// Text with its baseline at y; centred on x when `centred`. Returns the advance in pixels.
  int Text(std::string_view text, int x, int y, int pixelSize, Colour colour, bool centred = false, bool bold = true);
  /// The advance of that text in pixels, as Text draws it.
  static int TextWidth(std::string_view text, int pixelSize, bool bold = true);

 private:
  template <class Distance>
  void Shape(float x0, float y0, float x1, float y1, Colour colour, Distance distance);

  int mWidth, mHeight;
  std::vector<Colour> mPixels;
};

}  // namespace sampledisc
