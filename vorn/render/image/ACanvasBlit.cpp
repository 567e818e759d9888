// Drawing pictures and text on a canvas, and reading pictures back.

#include <vector>

#include "vorn/render/image/ACanvas.h"
#include "vorn/render/image/Rle.h"

namespace {

/// Hands out a picture's rows from the top down, with whole bytes to the pixel.
/// All pictures unpack into one buffer, so that blits do not allocate.
class SourceRows {
 public:
  // The buffer only grows, and growing may move it. Since it is shared, only one SourceRows may
  // hand out rows at a time, and a buffered row lasts until the next is unpacked. The picture is
  // held by reference and must outlive this object.
  explicit SourceRows(const ImageDesc& image) : mImage(image), mReader(image) {
    if (image.IsIndexed() && std::ssize(sBuffer) < image.width) sBuffer.resize(image.width);
  }

  ImageFormat Format() const { return mImage.IsIndexed() ? ImageFormat::Indexed8 : mImage.format; }

  /// A run-length stream that ends before its height leaves the buffer as it is, so its last row is drawn again;
  /// null when it ended before any row, whose buffer holds another picture's row.
  const uint8_t* Row(int y) {
    if (mImage.format == Format()) return mImage.Row(y);
    // Enlarged pictures ask for the same row several times running; it is unpacked once.
    if (y == mBufferedRow) return sBuffer.data();
    if (mImage.format == ImageFormat::Indexed4) {
      ACanvas::Unpack4(mImage.Row(y), sBuffer.data(), mImage.width, mImage.oddNibble);
    } else {
      // The stream is read forwards only, so `y` must never go down. With row 2 in the buffer and
      // y = 5, rows 3 and 4 are skipped and row 5 is decoded. The initial -1 makes row 0 skip
      // none.
      RleSkipRows(mReader, y - mBufferedRow - 1);
      if (mReader.AtEnd()) return mBufferedRow < 0 ? nullptr : sBuffer.data();
      RleDecodeRow(mReader, sBuffer.data());
    }
    mBufferedRow = y;
    return sBuffer.data();
  }

 private:
  static inline std::vector<uint8_t> sBuffer;

  const ImageDesc& mImage;
  RleReader mReader;
  int mBufferedRow = -1;
};

ARect Placed(const ImageDesc& image, int x, int y) { return {x, y, x + image.width, y + image.height}; }

bool HasByteIndices(const ImageDesc& image) { return image.IsIndexed() && image.format != ImageFormat::Indexed4; }

const ImageDesc* FindGlyph(const AFont& font, uint8_t character) {
  const int index = character - font.first;
  return index >= 0 && index < std::ssize(font.glyphs) ? &font.glyphs[index] : nullptr;
}

/// Calls `draw(character, x, y)` for each character of the lines whose tops lie above `bottom`. A zero byte ends the
/// text.
void LayOutText(std::string_view text, const AFont& font, int left, int y, int bottom, auto draw) {
  int x = left;
  // As uint8_t, characters from 128 up stay positive even where char is signed, so they can find
  // their glyphs.
  for (const uint8_t character : text) {
    // `y` is the baseline and `y - font.ascent` the top of the line. With an ascent of 8 and
    // `bottom` at 100, a line on baseline 107 is still laid out, and one on 108 ends the text.
    if (character == '\0' || y - font.ascent >= bottom) return;
    if (character == '\n') {
      x = left;
      y += font.lineHeight;
    } else if (const ImageDesc* glyph = FindGlyph(font, character)) {
      draw(character, x, y);
      x += glyph->width;
    }
  }
}

}  // namespace

void ACanvas::DrawImage(const ImageDesc& src, const ARect& dst, const ARect& bounds, ARowSpan span) {
  const ARect visible = ARect::Intersect(dst, bounds);
  // This also guards the divisions below: if anything is visible, `dst` is at least one pixel each
  // way.
  if (visible.IsEmpty() || src.width <= 0 || src.height <= 0 || src.format > ImageFormat::Indexed8Rle) return;
  if ((span.table || span.blend) && !src.IsIndexed()) return;

  SourceRows rows(src);
  span.x0 = visible.left;
  span.x1 = visible.right;
  span.format = rows.Format();
  // Sampling starts half a step in. Four pixels stretched to eight give du = 128 and u = 64, 192,
  // 320, 448, so source pixels 0, 0, 1, 1. The division rounds down, so even the last sample stays
  // inside the source.
  span.du = src.width * AFixedPoint::kOne / (dst.right - dst.left);
  // Columns cut off on the left are stepped over, so clipping does not shift the picture.
  span.u = span.du / 2 + (visible.left - dst.left) * span.du;
  // A 4-bit pixel matches only a key that a nibble can hold whole.
  span.keyed = src.keyed && !(src.format == ImageFormat::Indexed4 && src.key > UINT8_MAX);
  span.key = src.key;
  span.palette = SourcePalette(src);

  const int32_t dv = src.height * AFixedPoint::kOne / (dst.bottom - dst.top);
  int32_t v = dv / 2 + (visible.top - dst.top) * dv;
  // `v` never decreases, which SourceRows::Row depends on.
  for (span.y = visible.top; span.y < visible.bottom; ++span.y, v += dv) {
    span.source = rows.Row(v >> 8);
    if (!span.source) return;
    DrawRow(span);
  }
}

void ACanvas::BlitUnclipped(const ImageDesc& src, int x, int y) {
  // Where the canvas refuses to decode directly, the picture goes row by row through the buffer
  // instead.
  if (src.format == ImageFormat::Indexed8Rle && DecodeRunLength(src, x, y)) return;
  DrawImage(src, Placed(src, x, y), Placed(src, x, y), {});
}

void ACanvas::Blit(const ImageDesc& src, int x, int y) {
  const ARect placed = Placed(src, x, y);
  // Direct decoding does no clipping, so it is tried only when the clip rectangle leaves the
  // picture whole.
  if (src.format == ImageFormat::Indexed8Rle && ARect::Intersect(placed, mClip) == placed && DecodeRunLength(src, x, y))
    return;
  DrawImage(src, placed, mClip, {});
}

void ACanvas::LutBlitUnclipped(const ImageDesc& src, int x, int y, const AIndexTable& table) {
  DrawImage(src, Placed(src, x, y), Placed(src, x, y), {.table = &table});
}

void ACanvas::LutBlit(const ImageDesc& src, int x, int y, const AIndexTable& table) {
  DrawImage(src, Placed(src, x, y), mClip, {.table = &table});
}

void ACanvas::BlendBlitUnclipped(const ImageDesc& src, int x, int y, const ABlendTables& tables) {
  DrawImage(src, Placed(src, x, y), Placed(src, x, y), {.blend = &tables});
}

void ACanvas::BlendBlit(const ImageDesc& src, int x, int y, const ABlendTables& tables) {
  DrawImage(src, Placed(src, x, y), mClip, {.blend = &tables});
}

void ACanvas::StretchBlit(const ImageDesc& src, const ARect& dst) { DrawImage(src, dst, mClip, {}); }

void ACanvas::StretchBlitLut(const ImageDesc& src, const ARect& dst, const AIndexTable& table) {
  if (HasByteIndices(src)) DrawImage(src, dst, mClip, {.table = &table});
}

void ACanvas::StretchBlitBlend(const ImageDesc& src, const ARect& dst, const ABlendTables& tables) {
  if (HasByteIndices(src)) DrawImage(src, dst, mClip, {.blend = &tables});
}

void ACanvas::Unpack4(const uint8_t* src, uint8_t* dst, int count, bool odd) {
  // The low half of a byte comes first: 0x21 unpacks to 1, 2. With `odd`, counting starts at
  // nibble 1, so the 1 is passed over and the 2 leads.
  for (int i = 0, nibble = odd; i < count; ++i, ++nibble) dst[i] = src[nibble / 2] >> (nibble % 2 * 4) & 0xF;
}

void ACanvas::GetImageUnclipped(const ImageDesc& dst, int x, int y) const {
  // Writing through a view converts to the format of `dst` and fills the caller's pixels, although
  // `dst` is const. Between two indexed pictures the indices pass as plain numbers, without
  // matching colours.
  const std::unique_ptr<ACanvas> target = CreateView(dst, 0, 0, dst.width, dst.height);
  if (!target) return;
  for (int row = 0; row < dst.height; ++row) {
    for (int column = 0; column < dst.width; ++column) {
      if (dst.IsIndexed())
        target->PutIndexUnclipped(column, row, GetIndexUnclipped(x + column, y + row));
      else
        target->Put32Unclipped(column, row, Get32Unclipped(x + column, y + row));
    }
  }
}

void ACanvas::GetImage(ImageDesc& dst, int x, int y) const {
  // The format is tested first, because ClipImage cannot cut a run-length picture.
  if (dst.format < ImageFormat::Indexed8Rle && ClipImage(dst, x, y)) GetImageUnclipped(dst, x, y);
}

void ACanvas::DrawGlyphUnclipped(uint8_t character, const AFont& font, int x, int y) {
  if (const ImageDesc* glyph = FindGlyph(font, character)) BlitUnclipped(*glyph, x, y - font.ascent);
}

void ACanvas::DrawGlyph(uint8_t character, const AFont& font, int x, int y) {
  if (const ImageDesc* glyph = FindGlyph(font, character)) Blit(*glyph, x, y - font.ascent);
}

void ACanvas::DrawTextUnclipped(std::string_view text, const AFont& font, int x, int y) {
  LayOutText(text, font, x, y, INT32_MAX,
             [&](uint8_t character, int left, int baseline) { DrawGlyphUnclipped(character, font, left, baseline); });
}

void ACanvas::DrawText(std::string_view text, const AFont& font, int x, int y) {
  // This is the first line's lower edge: y = 10, a height of 12 and an ascent of 9 give 13, so
  // with a clip top of 14 nothing is drawn, whatever lines follow.
  if (y + font.lineHeight - font.ascent < mClip.top) return;
  LayOutText(text, font, x, y, mClip.bottom,
             [&](uint8_t character, int left, int baseline) { DrawGlyph(character, font, left, baseline); });
}
