/*
 * Draws small pictures onto canvases in each pixel format and compares the result, read back as
 * palette indices, with text that shows one digit per pixel and a slash between rows. The canvas
 * tests build on the same helpers: one makes a canvas with a grey palette, one fills a 3 by 2
 * picture with 1 to 6, and one turns a canvas into that text. Since expectations are indices, one
 * string serves for every format. The image tests work on descriptors and run-length streams
 * directly, checking bytes, sizes and ownership. Each test builds its own canvases and pictures,
 * so their order does not matter.
 */
#include <gtest/gtest.h>

#include <random>

#include "vorn/render/image/ACanvas.h"
#include "vorn/render/image/Rle.h"

namespace {

using enum ImageFormat;
using Bytes = std::vector<uint8_t>;

/// A canvas whose palette has 16 greys that every format can hold.
std::unique_ptr<ACanvas> NewCanvas(ImageFormat format, int width, int height) {
  ImageDesc desc;
  desc.InitEmpty(format, width, height);
  desc.palette = std::make_shared<APalette>();
  // Every channel is a multiple of 16, so cutting it to five bits loses nothing: index 5 is
  // 0xFF505050, and 0x50 has its low three bits clear. A pixel of a direct-colour canvas can
  // therefore be traced back to exactly one index.
  for (uint32_t i = 0; i < 16; ++i) desc.palette->colours[i] = kAlphaMask32 | i * 0x101010;
  return ACanvas::Create(desc, true);
}

/// The canvas's indices as digits, with a slash between rows.
std::string Show(const ACanvas& canvas) {
  std::string text;
  for (int y = 0; y < canvas.Desc().height; ++y) {
    if (y > 0) text += '/';
    // Only indices 0 to 9 come out as digits, so the tests draw with nothing higher.
    for (int x = 0; x < canvas.Desc().width; ++x) text += static_cast<char>('0' + canvas.GetIndexUnclipped(x, y));
  }
  return text;
}

/// A picture of 3 by 2 pixels that holds the indices 1 to 6, of which 5 is its key.
ImageDesc Sample(ImageFormat format) {
  // A run-length picture is drawn as Indexed8 first and encoded afterwards.
  const auto canvas = NewCanvas(format == Indexed8Rle ? Indexed8 : format, 3, 2);
  for (int i = 0; i < 6; ++i) canvas->PutIndex(i % 3, i / 3, i + 1);
  ImageDesc image = canvas->Desc();
  image.keyed = true;
  // Pixel (1, 1) is i = 4 and so holds 5. The key is taken in the format's own pixel value, and
  // for Rgb24 without alpha, because a three-byte pixel has none to compare.
  image.key = canvas->GetNative(1, 1) & (format == Rgb24 ? ~kAlphaMask32 : UINT32_MAX);
  if (format == Indexed8Rle) {
    Bytes stream = RleEncode(image);
    image.format = format;
    image.pixels = stream.data();
    image.size = std::ssize(stream);
    // The pixels still point into the local stream, which dies with this block. Copying the
    // descriptor onto itself gives it pixels of its own, and needs the format and the stream's
    // size to be set before.
    image.Copy(image);
  }
  return image;
}

TEST(Canvas, BlitsClipsAndScalesBetweenAllFormats) {
  for (const ImageFormat from : {Indexed4, Indexed8, Rgba16, Rgb24, Rgba32, Indexed8Rle}) {
    for (const ImageFormat to : {Indexed4, Indexed8, Rgba16, Rgb24, Rgba32}) {
      SCOPED_TRACE(testing::Message() << int(from) << " to " << int(to));
      ImageDesc image = Sample(from);
      const auto canvas = NewCanvas(to, 5, 3);
      // At (-1, -1) only 5 and 6 fall on the canvas, and 5 is the key, so the first row becomes
      // 06000. At (3, 1) the columns 1 4 and 2 5 remain, and the 5 is again left out.
      canvas->Blit(image, -1, -1);
      canvas->Blit(image, 3, 1);
      EXPECT_EQ(Show(*canvas), "06000/00012/00040");
      image.keyed = false;
      // The target is 6 by 4, twice the picture, so its rows are 112233 twice and 445566 twice.
      // Clipping takes off the first row and column, which leaves 12233/45566/45566.
      canvas->StretchBlit(image, {-1, -1, 5, 3});
      EXPECT_EQ(Show(*canvas), "12233/45566/45566");
      canvas->Blit(image, 1, 1);
      EXPECT_EQ(Show(*canvas), "12233/41236/44566");

      const auto copy = NewCanvas(from == Indexed8Rle ? Indexed8 : from, 3, 1);
      // The descriptor refers to the pixels of the small canvas, so what is fetched shows up
      // there. Column -1 lies outside the source and leaves its 0, and then 4 and 1 follow.
      ImageDesc target = copy->Desc();
      canvas->GetImage(target, -1, 1);
      EXPECT_EQ(Show(*copy), "041");
    }
  }
}

TEST(Canvas, AFourBitPixelIsTransparentOnlyWhereItEqualsTheWholeKey) {
  const struct {
    uint32_t key;
    const char* drawn;
  } cases[] = {{5, "00000/01230/04060"}, {0x105, "00000/01230/04560"}};
  for (const auto& c : cases) {
    ImageDesc image = Sample(Indexed4);
    image.key = c.key;
    const auto canvas = NewCanvas(Indexed8, 5, 3);
    canvas->Blit(image, 1, 1);
    EXPECT_EQ(Show(*canvas), c.drawn) << c.key;
  }
}

TEST(Canvas, ARunLengthPictureKeepsWhatLiesUnderItsKey) {
  for (const ImageFormat to : {Indexed4, Indexed8, Rgba16, Rgb24, Rgba32}) {
    SCOPED_TRACE(int(to));
    const auto canvas = NewCanvas(to, 5, 3);
    canvas->SetPenIndex(7);
    canvas->FillRect(0, 0, 5, 3);
    canvas->Blit(Sample(Indexed8Rle), 1, 1);
    EXPECT_EQ(Show(*canvas), "77777/71237/74767");
    // The key now falls on the 3 of the first blit, at (3, 1), and that 3 stays. The second row
    // thus reads 71436, which shows that the key keeps whatever was there and not just the fill.
    canvas->BlitUnclipped(Sample(Indexed8Rle), 2, 0);
    EXPECT_EQ(Show(*canvas), "77123/71436/74767");
  }
}

TEST(Canvas, ARunLengthPictureThatEndsEarlyDrawsItsLastRowAgainThroughTheRowBuffer) {
  // Three rows high, but the stream holds one row of 1 2 3 and then its end mark.
  const Bytes stream = {0x83, 1, 2, 3, 0};
  ImageDesc image;
  image.format = Indexed8Rle;
  image.width = 3;
  image.height = 3;
  image.pixels = const_cast<uint8_t*>(stream.data());
  image.size = std::ssize(stream);
  // The canvas is four wide, so the picture fits at x = 1 and loses its last column at x = 2. That
  // one step decides whether an Indexed8 canvas is decoded into directly.
  const struct {
    ImageFormat to;
    int x;
    const char* drawn;
  } cases[] = {
      {Indexed8, 1, "7123/7777/7777"},  // decoded straight into the canvas: the rows it lacks stay as they were
      {Indexed8, 2, "7712/7712/7712"},  // clipped: through the row buffer
      {Indexed4, 1, "7123/7123/7123"},  // through the row buffer
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.to) << " at " << c.x);
    const auto canvas = NewCanvas(c.to, 4, 3);
    canvas->SetPenIndex(7);
    canvas->FillRect(0, 0, 4, 3);
    canvas->Blit(image, c.x, 0);
    EXPECT_EQ(Show(*canvas), c.drawn);
  }
  const Bytes empty = {0};
  image.pixels = const_cast<uint8_t*>(empty.data());
  image.size = 1;
  const auto canvas = NewCanvas(Indexed4, 4, 3);
  canvas->SetPenIndex(7);
  canvas->FillRect(0, 0, 4, 3);
  canvas->Blit(image, 1, 0);
  EXPECT_EQ(Show(*canvas), "7777/7777/7777") << "no row was ever decoded";
}

TEST(Canvas, TablesChangeAndBlendIndices) {
  AIndexTable plusOne;
  for (int i = 0; i < 256; ++i) plusOne[i] = static_cast<uint8_t>(i + 1);
  ABlendTables blend;
  // Every entry points to the same table, so the source index makes no difference and each blended
  // pixel becomes its old canvas index plus one. Only the source's key still matters: the 7 under
  // it stays 7.
  blend.fill(&plusOne);
  const auto canvas = NewCanvas(Indexed8, 3, 2);
  canvas->LutBlit(Sample(Indexed4), 0, 0, plusOne);
  EXPECT_EQ(Show(*canvas), "234/507");
  canvas->BlendBlit(Sample(Indexed8Rle), 1, 0, blend);
  EXPECT_EQ(Show(*canvas), "245/517");
}

TEST(Canvas, DrawsLinesPolygonsAndText) {
  const auto canvas = NewCanvas(Indexed8, 6, 4);
  // Positions count 256 to the pixel, so these corners span 3 by 2 pixels. In the texture
  // coordinates 256 is the whole side of the texture.
  const AFixedPoint corners[] = {{0, 0}, {0, 512}, {768, 512}, {768, 0}};
  const AFixedPoint texCoords[] = {{0, 0}, {0, 256}, {256, 256}, {256, 0}};
  const ImageDesc texture = Sample(Indexed8);
  // The corners run the other way round here, and such a polygon is not filled.
  canvas->FillPolygon({.colour = 9, .count = 4, .points = corners, .order = {3, 2, 1, 0}});
  EXPECT_EQ(Show(*canvas), "000000/000000/000000/000000");
  canvas->FillTexturedPolygon(
      {.texture = &texture, .count = 4, .points = corners, .order = {0, 1, 2, 3}, .texCoords = texCoords});
  // The row is 768 / 256 = 3 and the line starts at column 1, to be clipped at the right edge. It
  // comes out in 9, the colour passed with the polygon that filled nothing.
  canvas->Line({256, 768}, {99999, 768});
  EXPECT_EQ(Show(*canvas), "123000/456000/000000/099999");
  const AFont font{.glyphs = {&texture, 1}, .first = 'A', .lineHeight = 2, .ascent = 1};
  // Baseline 1 less ascent 1 puts the first glyph's top at row 0, and the line break returns to x
  // = 3 two rows lower. Glyphs respect the key, so a 0 and then a 9 show through where the 5 would
  // be, whereas the textured polygon did draw its 5.
  canvas->DrawText("A?\nA", font, 3, 1);
  EXPECT_EQ(Show(*canvas), "123123/456406/000123/099496");

  // A text ends at its first zero byte.
  const auto blank = NewCanvas(Indexed8, 6, 4);
  // The explicit length keeps the A in the view behind the zero byte. Without it the view would be
  // empty and the test would show nothing.
  blank->DrawText(std::string_view("\0A", 2), font, 0, 1);
  blank->DrawTextUnclipped(std::string_view("\0A", 2), font, 0, 3);
  EXPECT_EQ(Show(*blank), "000000/000000/000000/000000");
}

TEST(Canvas, NoLineLeavesTheClipRectangle) {
  const auto canvas = NewCanvas(Indexed8, 5, 5);
  canvas->SetClip({1, 1, 4, 4});
  canvas->SetPenIndex(1);
  std::mt19937 random(1);
  // Coordinates run from -2000 to 2999, about -8 to 12 pixels, so lines start and end on all sides
  // of the clip rectangle as well as in it. The fixed seed repeats the same lines on every run.
  const auto any = [&] { return static_cast<int32_t>(random() % 5000) - 2000; };
  for (int i = 0; i < 5000; ++i) canvas->Line({any(), any()}, {any(), any()});
  EXPECT_EQ(Show(*canvas), "00000/01110/01110/01110/00000");
}

TEST(Canvas, TheColourKeySetsEveryAlpha) {
  for (const ImageFormat format : {Indexed8, Rgba16, Rgba32}) {
    const ImageDesc image = Sample(format);
    image.palette->count = 16;
    const auto canvas = ACanvas::Create(image, false);
    // The 16-bit key is passed without its alpha bit and must still find the pixel. Afterwards
    // alpha is 0 where the key matched and full elsewhere.
    canvas->ApplyColourKey(format == Rgba16 ? image.key & ~kAlphaMask15 : image.key);
    EXPECT_EQ(canvas->Get32(1, 1), 0x00505050u);
    EXPECT_EQ(canvas->Get32(0, 1), 0xFF404040u);
  }
}

TEST(Canvas, PensTakeTheColoursTheirFormatHolds) {
  const auto rgba = NewCanvas(Rgba32, 2, 1);
  rgba->SetPenRGB({200, 100, 50});
  rgba->PutPixel(1, 0);
  EXPECT_EQ(Bytes(rgba->Desc().pixels + 4, rgba->Desc().pixels + 8), Bytes({200, 100, 50, 255}));
  rgba->SetPen15(0x7FFF);
  EXPECT_EQ(rgba->GetPen32(), 0xFF3264C8u) << "a 16-bit pen leaves a 32-bit canvas's as it was";

  const auto rgb = NewCanvas(Rgb24, 1, 1);
  rgb->SetPen15(0x7FFF);
  rgb->PutPixel(0, 0);
  // Five bits of 31 are shifted up by three, which gives 248 and not 255.
  EXPECT_EQ(Bytes(rgb->Desc().pixels, rgb->Desc().pixels + 3), Bytes({248, 248, 248}));
}

TEST(Image, RunLengthDecodingKeepsToThePicture) {
  // A byte with the top bit set precedes that many literal bytes, another non-zero byte repeats
  // the next one, and 0 ends the stream. The reader's second argument is the key, so the 2 is
  // skipped. A run of 127 is cut at the width of 5, and four literals with only one byte behind
  // them are dropped entirely. The sixth target byte guards the end of the row.
  const std::pair<Bytes, Bytes> cases[] = {{{0x83, 1, 2, 3, 0x02, 9, 0}, {1, 7, 3, 9, 9, 7}},
                                           {{0x7F, 4, 0x7F, 5}, {4, 4, 4, 4, 4, 7}},
                                           {{0x01, 4, 0x84, 5}, {4, 7, 7, 7, 7, 7}}};
  for (auto [stream, expected] : cases) {
    RleReader reader({.pixels = stream.data(), .width = 5, .height = 1, .size = int(stream.size())}, 2);
    Bytes target(6, 7);
    RleDecodeAll(reader, target.data());
    EXPECT_EQ(target, expected);
  }
}

TEST(Image, ReadsAStoredDescriptor) {
  const std::array<uint8_t, 24> stored{0, 0, 0, 0, 1, 0x20, 5, 0, 2, 0, 3, 0, 9, 0, 0, 0, 6};
  ImageDesc image;
  image.ReadStored(stored);
  EXPECT_TRUE(image.keyed && image.oddNibble && image.IsSound());
  EXPECT_EQ(std::tuple(image.width, image.height, image.key), std::tuple(5, 2, 9u));
  std::array<uint8_t, 24> written;
  image.WriteStored(written);
  EXPECT_EQ(written, stored);
  // With an odd start, 5 pixels take six half bytes, which fit the row's 3 bytes. Six pixels would
  // take seven, and so a fourth byte.
  image.width = 6;
  EXPECT_FALSE(image.IsSound());

  // The second word also tells whether the pixels were allocated for the picture.
  ImageDesc owner;
  owner.Init(nullptr, Indexed4, false, 5, 2);
  owner.oddNibble = true;
  owner.WriteStored(written);
  // The bit 0x20 marks the odd start and 0x10 the owned pixels. The borrowed view below has
  // neither.
  EXPECT_EQ(written[5], 0x30);
  Bytes borrowed(10);
  ImageDesc view;
  view.Init(borrowed.data(), Indexed8, false, 5, 2).WriteStored(written);
  EXPECT_EQ(written[5], 0x01);
}

TEST(Image, ViewsAndCopiesKeepTheirPixels) {
  ImageDesc image;
  // A 4-bit row takes width / 2 + 1 bytes, so widths 5 and 4 both give 3.
  EXPECT_EQ(image.Init(nullptr, Indexed4, false, 5, 3).rowBytes, 3);
  EXPECT_EQ(image.size, 9);
  EXPECT_TRUE(image.OwnsPixels());
  EXPECT_EQ(image.Init(image.pixels, Indexed4, false, 4, 3).rowBytes, 3);
  EXPECT_FALSE(image.OwnsPixels());

  // An odd start in a view of a view falls back onto a whole byte.
  ImageDesc view;
  // The start is 1 row of 3 bytes plus 3 / 2 = 1, so byte 4 with half a byte over. One pixel
  // further in, the two halves add up to byte 5 with nothing over.
  view.InitSub(image, 3, 1, 2, 2);
  EXPECT_EQ(std::pair(view.pixels - image.pixels, view.oddNibble), std::pair(ptrdiff_t{4}, true));
  ImageDesc inner;
  inner.InitSub(view, 1, 0, 1, 1);
  EXPECT_EQ(std::pair(inner.pixels - image.pixels, inner.oddNibble), std::pair(ptrdiff_t{5}, false));

  Bytes wide(256);
  for (int i = 0; i < 256; ++i) wide[i] = static_cast<uint8_t>(i);
  ImageDesc padded;
  padded.Init(wide.data(), Indexed8, false, 100, 2, 128);
  ImageDesc copy;
  ASSERT_TRUE(copy.Copy(padded));
  // The padding is dropped: row 1 starts at source byte 128 but at byte 100 of the copy.
  EXPECT_EQ(std::tuple(copy.rowBytes, copy.size, copy.OwnsPixels()), std::tuple(100, 200, true));
  EXPECT_EQ(std::pair(copy.Row(1)[0], copy.Row(1)[99]), std::pair(uint8_t{128}, uint8_t{227}));
  // Rows of a stream have no fixed place, so nothing can be trimmed and all 256 bytes are copied.
  padded.format = Indexed8Rle;
  ASSERT_TRUE(copy.Copy(padded));
  EXPECT_EQ(std::pair(copy.rowBytes, copy.size), std::pair(128, 256));
  // Rows of the natural length are copied whole, the spare byte of an even 4-bit row with them.
  ImageDesc natural;
  natural.Init(wide.data() + 1, Indexed4, false, 4, 2);
  ASSERT_TRUE(copy.Copy(natural));
  EXPECT_EQ(Bytes(copy.pixels, copy.pixels + copy.size), (Bytes{1, 2, 3, 4, 5, 6}));

  uint16_t pixel = 0x801F;
  SwapRedBlue16(&pixel, 1);
  // The top bit stays in place while the low five bits change places with bits 10 to 14.
  EXPECT_EQ(pixel, 0xFC00);
  uint8_t rgb[] = {1, 2, 3, 4, 5, 6};
  SwapRedBlue24(rgb, 2);
  EXPECT_EQ(Bytes(rgb, rgb + 6), (Bytes{3, 2, 1, 6, 5, 4}));
  for (const auto& [bits, format] : {std::pair(4, Indexed4), {8, Indexed8}, {15, Rgba16}, {24, Rgb24}, {32, Rgba32}})
    EXPECT_EQ(ImageDesc::FormatOfBpp(bits), format) << bits;
}

TEST(Image, SkippingRowsStopsAtTheEndMark) {
  Bytes stream{0x83, 1, 2, 3, 0x02, 9, 0x05, 4, 0};
  RleReader reader({.pixels = stream.data(), .width = 5, .height = 9, .size = int(stream.size())});
  // The stream holds two rows of five, 1 2 3 9 9 and five 4s, so three of the five rows asked for
  // are not there.
  EXPECT_EQ(RleSkipRows(reader, 5), 3);
  EXPECT_TRUE(reader.AtEnd());
}

TEST(Canvas, RectanglesAndPalettesFollowTheirRules) {
  std::array<ARect, 4> bands;
  const ARect whole{0, 0, 10, 10};
  EXPECT_EQ(ARect::Subtract(whole, whole, bands), 0);
  // The bands come as top, left, right and bottom. Left and right are only as high as the hole, so
  // no two bands overlap.
  ASSERT_EQ(ARect::Subtract(whole, {2, 2, 4, 4}, bands), 4);
  const std::array<ARect, 4> expected{{{0, 0, 10, 2}, {0, 2, 2, 4}, {4, 2, 10, 4}, {0, 4, 10, 10}}};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(std::tuple(bands[i].left, bands[i].top, bands[i].right, bands[i].bottom),
              std::tuple(expected[i].left, expected[i].top, expected[i].right, expected[i].bottom));

  APalette palette;
  palette.colours[3] = 0x000010;
  palette.colours[5] = 0x000030;
  // Entries 3 and 5 are equally far from the colour, and the first one wins. A range that runs
  // backwards gives 0.
  EXPECT_EQ(palette.FindNearest(0x000020, 1, 9), 3);
  EXPECT_EQ(palette.FindNearest(0x000020, 9, 1), 0);
  EXPECT_EQ(Colour15To32(0x7FFF), 0x00F8F8F8u);
  EXPECT_EQ(Colour15To32(0xFFFF), 0xFFF8F8F8u);

  const auto canvas = NewCanvas(Indexed8, 4, 3);
  int left, top, right, bottom;
  canvas->GetClip(&left, &top, &right, &bottom);
  EXPECT_EQ(std::tuple(left, top, right, bottom), std::tuple(0, 0, 4, 3));
  EXPECT_FALSE(canvas->InClip(4, 0) || canvas->InClip(0, 3));
  canvas->PutIndex(3, 2, 7);
  EXPECT_EQ(canvas->GetIndex(3, 2), 7);
  canvas->SetClip({0, 0, 3, 2});
  // Reading outside the clip rectangle gives 0, though the 7 is still stored and shows in the last
  // row at the end.
  EXPECT_EQ(canvas->GetIndex(3, 2), 0);
  EXPECT_EQ(canvas->GetRGB(3, 2), Rgb{});

  canvas->SetPenIndex(2);
  canvas->FrameRect(0, 0, 4, 3);
  canvas->SetClip(0, 0, 4, 3);
  AIndexTable plusOne;
  for (int i = 0; i < 256; ++i) plusOne[i] = static_cast<uint8_t>(i + 1);
  // The clipped frame left 2220/2000/0007. Columns 1 to 3 of the first two rows go up by one, and
  // the right edge of 5 is cut to the canvas.
  canvas->RemapRect(1, 0, 5, 2, plusOne);
  EXPECT_EQ(Show(*canvas), "2331/2111/0007");
}

}  // namespace
