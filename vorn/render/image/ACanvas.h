#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "vorn/render/image/ARect.h"
#include "vorn/render/image/Colour.h"
#include "vorn/render/image/ImageDesc.h"

/// A position in pixels or texels with 8 fractional bits.
struct AFixedPoint {
  static constexpr int kOne = 256;

  int32_t x = 0;
  int32_t y = 0;
};

/// A convex polygon whose corners run anticlockwise on the screen; the other way round it draws nothing.
struct APolygon {
  static constexpr int kMaxCorners = 8;

  uint32_t colour = 0;                 ///< In the canvas's own format.
  const ImageDesc* texture = nullptr;  ///< 8-bit indexed.
  int count = 0;
  std::span<const AFixedPoint> points;
  std::array<uint8_t, kMaxCorners> order{};  ///< The point of each corner.
  std::span<const AFixedPoint> texCoords;    ///< One for each corner; `kOne` is the texture's whole width or height.
};

struct AFont {
  std::span<const ImageDesc> glyphs;
  int first = 0;  ///< The character of the first glyph.
  int lineHeight = 0;
  int ascent = 0;
};

/// From a source index to the index written.
using AIndexTable = std::array<uint8_t, APalette::kSize>;
/// For each source index, the table from the index on the canvas to the index written.
using ABlendTables = std::array<const AIndexTable*, APalette::kSize>;

/// A run of source pixels to be drawn along one row: column `x0 + i` shows source pixel `(u + i * du) >> 8`.
/// Plain blits, table blits and scaled blits all come down to these.
struct ARowSpan {
  int y = 0;
  int x0 = 0;
  int x1 = 0;
  const uint8_t* source = nullptr;
  ImageFormat format = ImageFormat::Indexed8;  ///< Never 4-bit or run-length: such rows are unpacked first.
  int32_t u = 0;
  int32_t du = AFixedPoint::kOne;
  bool keyed = false;
  uint32_t key = 0;
  const APalette* palette = nullptr;
  const AIndexTable* table = nullptr;   ///< For indexed sources only,
  const ABlendTables* blend = nullptr;  ///< and at most one of the two.
};

/// A software drawing surface over a picture of any format, whose pixels and palette it shares.
///
/// Pixels come in five forms: palette index, 15-bit, RGB, 32-bit and the canvas's native one. Indices go through the
/// source's palette, else the canvas's, else the default; with none, writes do nothing and reads give 0.
/// Operations keep to the clip rectangle; those named `Unclipped` trust their arguments.
class ACanvas {
 public:
  /// A canvas on the picture's pixels or, with `allocate`, on new ones. Null for an unknown format.
  static std::unique_ptr<ACanvas> Create(const ImageDesc& desc, bool allocate);
  /// A canvas on new pixels that can hold the picture, decoded.
  static std::unique_ptr<ACanvas> CreateCompatible(const ImageDesc& desc);
  /// A canvas on a rectangle of `parent`. Null for a run-length picture.
  static std::unique_ptr<ACanvas> CreateView(const ImageDesc& parent, int x, int y, int width, int height);

  virtual ~ACanvas() = default;

  const ImageDesc& Desc() const { return mDesc; }

  static void SetDefaultPalette(APalette* palette);
  static APalette* GetDefaultPalette();
  APalette* GetPalette() const;
  APalette* SourcePalette(const ImageDesc& src) const;
  /// Gives the canvas a palette if it has none.
  void SetPaletteEntries(const uint32_t* colours, int first, int n);
  /// Makes the pixels, or palette entries, that equal `key` transparent and all others opaque.
  virtual void ApplyColourKey(uint32_t key) = 0;

  /// The rectangle must lie inside the picture.
  void SetClip(const ARect& clip) { mClip = clip; }
  void SetClip(int left, int top, int right, int bottom) { mClip = {left, top, right, bottom}; }
  const ARect& GetClip() const { return mClip; }
  void GetClip(ARect* clip) const { *clip = mClip; }
  void GetClip(int* left, int* top, int* right, int* bottom) const {
    *left = mClip.left;
    *top = mClip.top;
    *right = mClip.right;
    *bottom = mClip.bottom;
  }
  bool InClip(int x, int y) const { return OutCode(x, y) == 0; }
  enum Side { kLeft = 1, kRight = 2, kAbove = 4, kBelow = 8 };
  /// The sides of the clip rectangle on which the pixel lies, combined.
  int OutCode(int x, int y) const;
  /// These cut their arguments to the clip rectangle and tell whether anything is left.
  bool ClipRect(ARect& rect) const;
  bool ClipHSpan(int y, int& x0, int& x1) const;
  bool ClipVSpan(int x, int& y0, int& y1) const;
  bool ClipImage(ImageDesc& image, int& x, int& y) const;
  bool ClipLine(AFixedPoint& from, AFixedPoint& to) const;

  virtual void SetPenIndex(uint8_t index) = 0;
  virtual void SetPen15(uint16_t colour) = 0;
  virtual void SetPenRGB(Rgb colour) = 0;
  virtual void SetPen32(uint32_t colour) = 0;
  virtual void SetPenNative(uint32_t value) = 0;
  virtual uint8_t GetPenIndex() const = 0;
  virtual uint16_t GetPen15() const = 0;
  virtual Rgb GetPenRGB() const = 0;
  virtual uint32_t GetPen32() const = 0;
  virtual uint32_t GetPenNative() const = 0;

  virtual void PutIndexUnclipped(int x, int y, uint8_t index) = 0;
  virtual void Put15Unclipped(int x, int y, uint16_t colour) = 0;
  virtual void PutRGBUnclipped(int x, int y, Rgb colour) = 0;
  virtual void Put32Unclipped(int x, int y, uint32_t colour) = 0;
  virtual void PutNativeUnclipped(int x, int y, uint32_t value) = 0;
  virtual uint8_t GetIndexUnclipped(int x, int y) const = 0;
  virtual uint16_t Get15Unclipped(int x, int y) const = 0;
  virtual Rgb GetRGBUnclipped(int x, int y) const = 0;
  virtual uint32_t Get32Unclipped(int x, int y) const = 0;
  virtual uint32_t GetNativeUnclipped(int x, int y) const = 0;
  void PutPixelUnclipped(int x, int y) { PutNativeUnclipped(x, y, GetPenNative()); }

  void PutPixel(int x, int y) { PutNative(x, y, GetPenNative()); }
  void PutIndex(int x, int y, uint8_t index);
  void Put15(int x, int y, uint16_t colour);
  void PutRGB(int x, int y, Rgb colour);
  void Put32(int x, int y, uint32_t colour);
  void PutNative(int x, int y, uint32_t value);
  uint8_t GetIndex(int x, int y) const { return InClip(x, y) ? GetIndexUnclipped(x, y) : 0; }
  uint16_t Get15(int x, int y) const { return InClip(x, y) ? Get15Unclipped(x, y) : 0; }
  Rgb GetRGB(int x, int y) const { return InClip(x, y) ? GetRGBUnclipped(x, y) : Rgb{}; }
  uint32_t Get32(int x, int y) const { return InClip(x, y) ? Get32Unclipped(x, y) : 0; }
  uint32_t GetNative(int x, int y) const { return InClip(x, y) ? GetNativeUnclipped(x, y) : 0; }

  // Drawing with the pen. The far end of a span is not part of it.
  virtual void FillRectUnclipped(const ARect& rect) = 0;
  void FillRect(ARect rect);
  void HLineUnclipped(int y, int x0, int x1) { FillRectUnclipped({x0, y, x1, y + 1}); }
  void HLine(int y, int x0, int x1);
  void VLineUnclipped(int x, int y0, int y1) { FillRectUnclipped({x, y0, x + 1, y1}); }
  void VLine(int x, int y0, int y1);
  void FrameRectUnclipped(const ARect& rect);
  void FrameRect(const ARect& rect);
  // The same, by the four sides.
  void FillRectUnclipped(int left, int top, int right, int bottom) { FillRectUnclipped({left, top, right, bottom}); }
  void FillRect(int left, int top, int right, int bottom) { FillRect({left, top, right, bottom}); }
  void FrameRectUnclipped(int left, int top, int right, int bottom) { FrameRectUnclipped({left, top, right, bottom}); }
  void FrameRect(int left, int top, int right, int bottom) { FrameRect({left, top, right, bottom}); }
  /// The number of points on the line, and the step from one to the next.
  static int LineSteps(AFixedPoint from, AFixedPoint to, AFixedPoint& step);
  void LineUnclipped(AFixedPoint from, AFixedPoint to);
  void Line(AFixedPoint from, AFixedPoint to);

  /// Leaves the polygon's colour in the pen.
  void FillPolygon(const APolygon& polygon);
  void FillTexturedPolygon(const APolygon& polygon);
  /// The first of the corners that lie highest.
  static int TopVertex(const APolygon& polygon);
  /// Moves `uv` on by `step` a pixel. Coordinates outside the texture take its nearest edge.
  virtual void TextureSpan(int y, int x0, int x1, const ImageDesc& texture, AFixedPoint& uv, AFixedPoint step) = 0;

  virtual void RemapRectUnclipped(const ARect& rect, const AIndexTable& table);
  void RemapRect(ARect rect, const AIndexTable& table);
  void RemapRectUnclipped(int left, int top, int right, int bottom, const AIndexTable& table) {
    RemapRectUnclipped({left, top, right, bottom}, table);
  }
  void RemapRect(int left, int top, int right, int bottom, const AIndexTable& table) {
    RemapRect({left, top, right, bottom}, table);
  }

  // Blits leave out the pixels that equal a keyed source's key. Those through tables take indexed sources only.
  void BlitUnclipped(const ImageDesc& src, int x, int y);
  void Blit(const ImageDesc& src, int x, int y);
  void LutBlitUnclipped(const ImageDesc& src, int x, int y, const AIndexTable& table);
  void LutBlit(const ImageDesc& src, int x, int y, const AIndexTable& table);
  void BlendBlitUnclipped(const ImageDesc& src, int x, int y, const ABlendTables& tables);
  void BlendBlit(const ImageDesc& src, int x, int y, const ABlendTables& tables);
  void StretchBlit(const ImageDesc& src, const ARect& dst);
  /// These two take 8-bit and run-length sources only.
  void StretchBlitLut(const ImageDesc& src, const ARect& dst, const AIndexTable& table);
  void StretchBlitBlend(const ImageDesc& src, const ARect& dst, const ABlendTables& tables);
  /// Spreads `count` 4-bit pixels to a byte each; with `odd` the first is the high half of its byte.
  static void Unpack4(const uint8_t* src, uint8_t* dst, int count, bool odd);

  /// Fills `dst` from the canvas's pixels at (x, y). A run-length `dst` is left alone.
  void GetImageUnclipped(const ImageDesc& dst, int x, int y) const;
  /// Also cuts `dst` down to the part that was filled.
  void GetImage(ImageDesc& dst, int x, int y) const;

  // Text stands on the baseline `y` and ends at its first zero byte. A character without a glyph takes no room.
  void DrawGlyphUnclipped(uint8_t character, const AFont& font, int x, int y);
  void DrawGlyph(uint8_t character, const AFont& font, int x, int y);
  void DrawTextUnclipped(std::string_view text, const AFont& font, int x, int y);
  /// Draws nothing when the first line lies above the clip rectangle.
  void DrawText(std::string_view text, const AFont& font, int x, int y);

 protected:
  explicit ACanvas(const ImageDesc& desc) : mDesc(desc), mClip{0, 0, desc.width, desc.height} {}

  virtual void DrawRow(const ARowSpan& span) = 0;
  /// Decodes a run-length picture, which lies wholly on the canvas at (x, y), straight into the pixels, leaving those
  /// under its key as they are. False where the format cannot take its rows as they come.
  virtual bool DecodeRunLength(const ImageDesc& /*src*/, int /*x*/, int /*y*/) { return false; }

  ImageDesc mDesc;

 private:
  /// Scales `src` into `dst` and draws what lies in `bounds`, through the tables of `span`.
  void DrawImage(const ImageDesc& src, const ARect& dst, const ARect& bounds, ARowSpan span);

  ARect mClip;
};
