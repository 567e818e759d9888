/*
 * Turns a canvas's drawing calls into reads and writes of one pixel format. Colours given as an
 * index, 15-bit, RGB or 32-bit become a native value in ACanvasOf, and ACanvasLinear stores that
 * value in its row; reads go the opposite way. Blits arrive one row at a time at DrawRow, which
 * copies bytes where it can and otherwise runs a conversion chosen by the source's format over the
 * pixels. Where a conversion needs a palette and there is none, the pen or pixel keeps its value.
 */
#pragma once

#include <algorithm>
#include <cstring>
#include <optional>

#include "vorn/render/image/ACanvas.h"
#include "vorn/render/image/Rle.h"

// The concrete canvases. `ACanvasOf` knows a format's colours and `ACanvasLinear` its place in memory.

/// The pen and the conversions of one pixel format. Every form of a colour passes through the 32-bit one.
template <ImageFormat kFormat>
class ACanvasOf : public ACanvas {
 public:
  void SetPenIndex(uint8_t index) final {
    // On a 24-bit canvas the pen has a top byte that no pixel stores, and it survives a change of
    // colour. On other canvases the pen is replaced whole.
    const uint32_t spareByte = kFormat == ImageFormat::Rgb24 ? mPen & kAlphaMask32 : 0;
    if (const auto value = FromIndex(index, GetPalette())) mPen = (*value & kValueMask) | spareByte;
  }
  /// A 32-bit canvas takes no 16-bit pen.
  void SetPen15(uint16_t colour) final {
    if (kFormat != ImageFormat::Rgba32) SetPenColour(Colour15To32(colour));
  }
  void SetPenRGB(Rgb colour) final { SetPenColour(RgbTo32(colour)); }
  // Unlike the setters above, this replaces all 32 bits of a 24-bit canvas's pen, the spare top
  // byte included.
  void SetPen32(uint32_t colour) final { mPen = From32(colour).value_or(mPen); }
  // The mask keeps an indexed pen within 0 to 255, since To32 looks it up in the palette: 0x1FF
  // becomes 0xFF.
  void SetPenNative(uint32_t value) final { mPen = value & kPenMask; }

  uint8_t GetPenIndex() const final { return ToIndex(mPen); }
  uint16_t GetPen15() const final { return Colour32To15(To32(mPen)) | (kTrueColour ? kAlphaMask15 : 0); }
  Rgb GetPenRGB() const final { return Colour32ToRgb(To32(mPen)); }
  // On a 24-bit canvas To32 would overwrite the spare byte, so the raw pen is returned.
  uint32_t GetPen32() const final { return kTrueColour ? mPen : To32(mPen); }
  uint32_t GetPenNative() const final { return mPen; }

  void PutIndexUnclipped(int x, int y, uint8_t index) final {
    if (const auto value = FromIndex(index, GetPalette())) PutNativeUnclipped(x, y, *value);
  }
  void Put15Unclipped(int x, int y, uint16_t colour) final { Put32Unclipped(x, y, Colour15To32(colour)); }
  void PutRGBUnclipped(int x, int y, Rgb colour) final { Put32Unclipped(x, y, RgbTo32(colour)); }
  void Put32Unclipped(int x, int y, uint32_t colour) final {
    if (const auto value = From32(colour)) PutNativeUnclipped(x, y, *value);
  }

  uint8_t GetIndexUnclipped(int x, int y) const final { return ToIndex(GetNativeUnclipped(x, y)); }
  uint16_t Get15Unclipped(int x, int y) const final { return Colour32To15(Get32Unclipped(x, y)); }
  Rgb GetRGBUnclipped(int x, int y) const final { return Colour32ToRgb(Get32Unclipped(x, y)); }
  uint32_t Get32Unclipped(int x, int y) const final { return To32(GetNativeUnclipped(x, y)); }

 protected:
  // Also true for 4-bit canvases, which are built on the Indexed8 base.
  static constexpr bool kIndexed = kFormat == ImageFormat::Indexed8;
  static constexpr bool kTrueColour = kFormat == ImageFormat::Rgb24 || kFormat == ImageFormat::Rgba32;
  /// The bits of the pen, and those of them that a pixel stores.
  static constexpr uint32_t kPenMask = kIndexed ? UINT8_MAX : kTrueColour ? UINT32_MAX : UINT16_MAX;
  static constexpr uint32_t kValueMask = kFormat == ImageFormat::Rgb24 ? ~kAlphaMask32 : kPenMask;

  explicit ACanvasOf(const ImageDesc& desc) : ACanvas(desc) {}

  /// Native values; nothing when the conversion needs a palette and there is none.
  std::optional<uint32_t> From32(uint32_t colour) const {
    if constexpr (kIndexed) {
      const APalette* palette = GetPalette();
      return palette ? std::optional<uint32_t>(palette->Match(colour)) : std::nullopt;
    }
    return kTrueColour ? colour : Colour32To15(colour);
  }
  std::optional<uint32_t> FromIndex(uint8_t index, const APalette* palette) const {
    // An indexed canvas takes the number as it is and ignores the palette, so drawing one indexed
    // picture on another does not match colours.
    if constexpr (kIndexed) return index;
    return palette ? From32(palette->colours[index]) : std::nullopt;
  }

  uint32_t To32(uint32_t value) const {
    if constexpr (kIndexed) {
      const APalette* palette = GetPalette();
      return palette ? palette->colours[value] : 0;
    }
    if constexpr (kFormat == ImageFormat::Rgb24) return value | kAlphaMask32;
    return kTrueColour ? value : Colour15To32(static_cast<uint16_t>(value));
  }
  uint8_t ToIndex(uint32_t value) const {
    if constexpr (kIndexed) return static_cast<uint8_t>(value);
    const APalette* palette = GetPalette();
    return palette ? palette->Match(To32(value)) : 0;
  }

  uint32_t mPen = 0;

 private:
  void SetPenColour(uint32_t colour) {
    if (const auto value = From32(colour)) mPen = (mPen & ~kValueMask) | (*value & kValueMask);
  }
};

using ACanvas8 = ACanvasOf<ImageFormat::Indexed8>;
using ACanvas15 = ACanvasOf<ImageFormat::Rgba16>;
using ACanvas24 = ACanvasOf<ImageFormat::Rgb24>;
using ACanvas32 = ACanvasOf<ImageFormat::Rgba32>;

/// A picture stored row after row, `kBits` to the pixel. Its loops make no virtual call.
template <typename Base, int kBits>
class ACanvasLinear final : public Base {
 public:
  explicit ACanvasLinear(const ImageDesc& desc) : Base(desc) {}
  using Base::FillRectUnclipped;
  using Base::RemapRectUnclipped;

  void PutNativeUnclipped(int x, int y, uint32_t value) override { Store(mDesc.Row(y), x, value); }
  uint32_t GetNativeUnclipped(int x, int y) const override {
    return Load(mDesc.Row(y), x) | (kBits == 24 ? kAlphaMask32 : 0);
  }

  void FillRectUnclipped(const ARect& rect) override {
    for (int y = rect.top; y < rect.bottom; ++y) {
      if constexpr (kBits == 8) {
        // memset takes an unsigned size, so a rectangle whose right lies below its left must count
        // as 0. The loop in the other branch ends by itself.
        std::memset(mDesc.Row(y) + rect.left, static_cast<uint8_t>(this->mPen), std::max(rect.right - rect.left, 0));
      } else {
        for (int x = rect.left; x < rect.right; ++x) Store(mDesc.Row(y), x, this->mPen);
      }
    }
  }

  void RemapRectUnclipped(const ARect& rect, const AIndexTable& table) override {
    if constexpr (Base::kIndexed) {
      for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x) Store(mDesc.Row(y), x, table[Load(mDesc.Row(y), x)]);
    } else {
      Base::RemapRectUnclipped(rect, table);
    }
  }

  void TextureSpan(int y, int x0, int x1, const ImageDesc& texture, AFixedPoint& uv, AFixedPoint step) override {
    // An empty texture must leave here, as std::clamp needs an upper bound no lower than the lower
    // one. `uv` is then not moved.
    if (texture.width <= 0 || texture.height <= 0) return;
    const APalette* palette = this->SourcePalette(texture);
    for (int x = x0; x < x1; ++x, uv.x += step.x, uv.y += step.y) {
      // The shift rounds down before the clamp. In a texture 64 wide, uv.x = -1 gives -1 and so
      // texel 0, and 16384 gives 64 and so texel 63.
      const uint8_t* row = texture.Row(std::clamp(uv.y >> 8, 0, texture.height - 1));
      const uint8_t texel = row[std::clamp(uv.x >> 8, 0, texture.width - 1)];
      if (const auto value = this->FromIndex(texel, palette)) Store(mDesc.Row(y), x, *value);
    }
  }

  bool DecodeRunLength([[maybe_unused]] const ImageDesc& src, [[maybe_unused]] int x, [[maybe_unused]] int y) override {
    if constexpr (kBits != 8) {
      return false;
    } else {
      // A canvas laid over a run-length stream has no plain rows to decode into.
      if (mDesc.format != ImageFormat::Indexed8 || src.width <= 0 || src.height <= 0) return false;
      RleReader reader(src, src.keyed ? static_cast<int>(src.key & UINT8_MAX) : RleReader::kNoKey);
      // Rows after an early end of the stream keep what the canvas had. The result is still true,
      // so the caller does not draw the picture again.
      for (int row = 0; row < src.height && !reader.AtEnd(); ++row) RleDecodeRow(reader, mDesc.Row(y + row) + x);
      return true;
    }
  }

  // Indexed canvases change their own palette, never the default, and with it every picture that
  // shares it; a key at or beyond `count` leaves all entries opaque. A 24-bit canvas has no alpha
  // to set and does nothing.
  void ApplyColourKey([[maybe_unused]] uint32_t key) override {
    if constexpr (Base::kIndexed) {
      for (int i = 0; mDesc.palette && i < mDesc.palette->count; ++i) {
        uint32_t& colour = mDesc.palette->colours[i];
        colour = static_cast<uint32_t>(i) == key ? colour & ~kAlphaMask32 : colour | kAlphaMask32;
      }
    } else if constexpr (kBits == 16) {
      KeyPixels(key & UINT16_MAX, kAlphaMask15);
    } else if constexpr (kBits == 32) {
      KeyPixels(key & ~kAlphaMask32, kAlphaMask32);
    }
  }

 private:
  using Base::mDesc;
  // 0 on a 4-bit canvas, where Load and Store count in nibbles and IsPlainCopy is false because no
  // span is 4-bit.
  static constexpr int kBytes = kBits / 8;

  template <int kSize>
  static uint32_t LoadBytes(const uint8_t* row, int x) {
    uint32_t value = 0;
    // Copying just `kSize` bytes works at any alignment and does not read past a row's last 3-byte
    // pixel. It relies on little-endian order to put them at the low end of `value`.
    std::memcpy(&value, row + x * kSize, kSize);
    return value;
  }

  uint32_t Load(const uint8_t* row, int x) const {
    if constexpr (kBits == 4) {
      // With oddNibble 1, pixel 2 is nibble 3, the high half of byte 1.
      const int nibble = x + mDesc.oddNibble;
      return row[nibble / 2] >> (nibble % 2 * 4) & 0xF;
    } else {
      return LoadBytes<kBytes>(row, x);
    }
  }

  void Store(uint8_t* row, int x, uint32_t value) const {
    if constexpr (kBits == 4) {
      const int nibble = x + mDesc.oddNibble;
      const int shift = nibble % 2 * 4;
      // Two pixels share the byte, so the other half is kept: storing 5 in the high half of 0x21
      // gives 0x51.
      row[nibble / 2] = static_cast<uint8_t>((row[nibble / 2] & ~(0xF << shift)) | (value & 0xF) << shift);
    } else {
      std::memcpy(row + x * kBytes, &value, kBytes);
    }
  }

  void KeyPixels(uint32_t key, uint32_t alpha) {
    for (int y = 0; y < mDesc.height; ++y) {
      for (int x = 0; x < mDesc.width; ++x) {
        // Alpha is taken off before the comparison, so pixels made transparent by an earlier key
        // are judged afresh. The whole picture is covered, whatever the clip rectangle.
        const uint32_t colour = Load(mDesc.Row(y), x) & ~alpha;
        Store(mDesc.Row(y), x, colour == key ? colour : colour | alpha);
      }
    }
  }

  /// Stores `convert(source pixel, x)` for each pixel of the span that is not its key.
  template <int kSourceBytes>
  void DrawPixels(const ARowSpan& span, auto convert) {
    // The key is in the source's terms, so it is compared before conversion. For byte pixels it is
    // cut to 8 bits: 0x105 matches 5.
    const uint32_t key = span.key & (kSourceBytes == 1 ? UINT8_MAX : kSourceBytes == 2 ? UINT16_MAX : UINT32_MAX);
    uint8_t* row = mDesc.Row(span.y);
    for (int x = span.x0, u = span.u; x < span.x1; ++x, u += span.du) {
      const uint32_t pixel = LoadBytes<kSourceBytes>(span.source, u >> 8);
      if (span.keyed && pixel == key) continue;
      if (const std::optional<uint32_t> value = convert(pixel, x)) Store(row, x, *value);
    }
  }

  bool IsPlainCopy(const ARowSpan& span) const {
    return ImageDesc::BitsPerPixel(span.format) == kBits && span.du == AFixedPoint::kOne && !span.keyed &&
           !span.table && !span.blend;
  }

  void DrawRow(const ARowSpan& span) override {
    if (IsPlainCopy(span)) {
      // memmove allows for a source row that overlaps the target, as when a picture is blitted
      // onto itself. The shift drops the half step that `u` starts with: 128 + 3 * 256 = 896 gives
      // pixel 3.
      std::memmove(mDesc.Row(span.y) + span.x0 * kBytes, span.source + (span.u >> 8) * kBytes,
                   (span.x1 - span.x0) * kBytes);
    } else if (span.format == ImageFormat::Rgba16) {
      DrawPixels<2>(span, [&](uint32_t pixel, int) { return this->From32(Colour15To32(pixel)); });
    } else if (span.format == ImageFormat::Rgb24) {
      DrawPixels<3>(span, [&](uint32_t pixel, int) { return this->From32(pixel | kAlphaMask32); });
    } else if (span.format == ImageFormat::Rgba32) {
      DrawPixels<4>(span, [&](uint32_t pixel, int) { return this->From32(pixel); });
    } else if (span.blend) {
      DrawPixels<1>(span, [&](uint32_t index, int x) {
        // The source index picks the table and the index beneath picks its entry. The result is
        // looked up in the canvas's palette, not the source's. Every source index that gets drawn
        // must have a non-null table.
        const uint8_t beneath = this->ToIndex(GetNativeUnclipped(x, span.y));
        return this->FromIndex((*(*span.blend)[index])[beneath], this->GetPalette());
      });
    } else {
      DrawPixels<1>(span, [&](uint32_t index, int) {
        // Unlike a blend's result, the table's result here is an index into the source's palette.
        return this->FromIndex(span.table ? (*span.table)[index] : index, span.palette);
      });
    }
  }
};

using ACanvasLin4 = ACanvasLinear<ACanvas8, 4>;
using ACanvasLin8 = ACanvasLinear<ACanvas8, 8>;
using ACanvasLin15 = ACanvasLinear<ACanvas15, 16>;
using ACanvasLin24 = ACanvasLinear<ACanvas24, 24>;
using ACanvasLin32 = ACanvasLinear<ACanvas32, 32>;
