/*
 * Reads a Windows bitmap into an image and writes an image out as one. `ReadHeader` must come
 * first, since the size, depth, colour count and pixel offset it stores steer `ReadImage`. That
 * call allocates the image, loads a colour table for indexed pixels, and then fills the rows from
 * plain or run-length data. Writing needs none of this state: it assembles the whole uncompressed
 * file in memory and stores it in one go.
 */
#include "vorn/render/image/ABmpFile.h"

#include <array>
#include <bit>
#include <cstdlib>

#include "vorn/render/image/ACanvas.h"

namespace {

constexpr uint16_t kSignature = 0x4D42;
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
// Holds only for an info header of 40 bytes, which is why `ReadHeader` refuses any other size.
constexpr uint32_t kColourTableOffset = kFileHeaderSize + kInfoHeaderSize;
constexpr uint32_t kPixelsPerMetre = 2953;

/// What follows a count of 0 in run-length data; any larger value starts that many literal pixels.
enum Escape { kEndOfLine = 0, kEndOfBitmap = 1, kDelta = 2 };

/// Rows in the file are padded to whole 32-bit words.
int64_t FileRowBytes(int64_t width, int bitsPerPixel) { return (width * bitsPerPixel + 31) / 32 * 4; }

// Writes each value in `size` bytes, lowest first: 24 in two bytes becomes 18 00 in hexadecimal.
void Append(std::vector<uint8_t>& bytes, int size, std::initializer_list<int64_t> values) {
  for (const int64_t value : values)
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<uint8_t>(value >> 8 * i));
}

}  // namespace

ImageError ABmpFile::ReadHeader() {
  // Each read moves the file on, so these must stay in the order of the header's fields.
  const uint16_t signature = mFile.U16();
  mFile.Skip(8);  // The file's size and two reserved words.
  mPixelOffset = mFile.U32();
  const uint32_t infoSize = mFile.U32();
  const auto width = mFile.I32();
  const auto height = mFile.I32();
  const uint16_t planes = mFile.U16();
  mBitsPerPixel = mFile.U16();
  mCompressed = mFile.U32() != 0;
  mFile.Skip(12);  // The image's size and its resolutions.
  const uint32_t coloursUsed = mFile.U32();
  mFile.Skip(4);  // The important colours.
  if (signature != kSignature || infoSize != kInfoHeaderSize || planes != 1 || mBitsPerPixel == 1)
    return ImageError::BadImage;

  mRect = {0, 0, width, height};
  mWidth = width;
  // Widened first, because the magnitude of the lowest 32-bit value does not fit 32 bits.
  mHeight = std::abs(int64_t{height});
  mTopDown = height < 0;
  const bool indexed = mBitsPerPixel == 4 || mBitsPerPixel == 8;
  // A count of 0 stands for a full table: 16 colours at 4 bits, 256 at 8. Direct-colour files get
  // 0 whatever they state, and `ReadImage` tells the two kinds apart by that.
  mColourCount = !indexed ? 0 : coloursUsed != 0 ? coloursUsed : 1u << mBitsPerPixel;
  return ImageError::None;
}

// Delivers the one image on the first successful call, and sets `done` on the next. After a
// failure `out` is unchanged, since the image is built in a local.
ImageError ABmpFile::ReadImage(ImageDesc& out, bool& done) {
  done = mDelivered;
  if (done) return ImageError::None;
  const bool indexed = mColourCount > 0;
  // Run lengths are for indexed pixels; a direct-colour file that is not plain holds bit fields, not runs.
  const bool direct = (mBitsPerPixel == 16 || mBitsPerPixel == 24) && !mCompressed;
  // The colour count comes from the file and `ReadColourTable` fills that many entries, so it is
  // bounded here.
  if (!(indexed || direct) || mColourCount > APalette::kSize) return ImageError::BadImage;

  // 24-bit pixels are widened to 32 bits in memory. Other depths keep the file's row size, padding
  // included, so that a row can be read in one piece.
  const int imageBits = mBitsPerPixel == 24 ? 32 : mBitsPerPixel;
  ImageDesc image;
  const ImageError error =
      Allocate(image, ImageDesc::FormatOfBpp(imageBits), mWidth, mHeight, FileRowBytes(mWidth, imageBits));
  if (error != ImageError::None) return error;
  if (indexed) image.palette = ReadColourTable();

  // Needed even for plain files: reading the colour table has moved the position, and a gap may
  // precede the pixels.
  mFile.Seek(mPixelOffset);
  if (mCompressed && !ReadRunLength(image)) return ImageError::BadImage;
  for (int n = 0; !mCompressed && n < image.height; ++n) ReadPlainRow(image, image.Row(ImageRow(n)));

  out = std::move(image);
  mDelivered = true;
  return ImageError::None;
}

std::shared_ptr<APalette> ABmpFile::ReadColourTable() {
  auto palette = std::make_shared<APalette>();
  palette->count = static_cast<int>(mColourCount);
  mFile.Seek(kColourTableOffset);
  // The fourth byte of an entry is not an alpha, so every colour is made opaque.
  for (int i = 0; i < palette->count; ++i) palette->colours[i] = mFile.U32() | kAlphaMask32;
  SwapRedBlue32(palette->colours.data(), palette->count);
  return palette;
}

void ABmpFile::ReadPlainRow(const ImageDesc& image, uint8_t* row) {
  if (mBitsPerPixel == 24) {
    for (int x = 0; x < image.width; ++x) {
      mFile.Read(row + 4 * x, 3);
      row[4 * x + 3] = UINT8_MAX;
    }
    // A row of 5 pixels holds 15 bytes and is padded to 16, so 1 is skipped.
    mFile.Skip(FileRowBytes(image.width, 24) - 3 * image.width);
    SwapRedBlue32(row, image.width);
    return;
  }
  mFile.Read(row, image.rowBytes);
  if (mBitsPerPixel == 16) SwapRedBlue16(row, image.width);
  // The file keeps the left pixel of a pair in the high half; swapping the halves turns 0x12 into
  // 0x21.
  if (mBitsPerPixel == 4)
    for (uint8_t& pair : std::span(row, image.rowBytes)) pair = std::rotl(pair, 4);
}

bool ABmpFile::ReadRunLength(const ImageDesc& image) {
  const std::unique_ptr<ACanvas> canvas = ACanvas::Create(image, false);
  // `ReadImage` lets only indexed depths get here, so this is 2 or 1 and never 0.
  const int perByte = 8 / mBitsPerPixel;
  const int rowPixels = image.rowBytes * perByte;  // Runs may reach into the row's padding.
  // Room for the longest literal: 255 bytes and one of padding.
  std::array<uint8_t, 256> bytes{};

  // Where the data ends, its missing bytes mark the ends of the rows that are left.
  for (int x = 0, n = 0; n < image.height;) {
    int count = mFile.U8();
    const uint8_t value = mFile.U8();
    if (count > 0) {
      // At 4 bits the two halves alternate: a count of 5 with the value 0x12 draws 1, 2, 1, 2, 1.
      bytes.fill(value);
    } else if (value == kEndOfBitmap) {
      break;
    } else if (value == kEndOfLine) {
      x = 0;
      ++n;
    } else if (value == kDelta) {
      // Moves right and on by some rows; the pixels passed over are not drawn.
      x += mFile.U8();
      n += mFile.U8();
    } else {
      count = value;
      const int length = (count + perByte - 1) / perByte;
      bytes.fill(0);
      // Literals are padded to an even number of bytes: 5 pixels at 4 bits take 3 bytes, and 4 are
      // read.
      mFile.Read(bytes.data(), length + length % 2);
    }
    // The canvas does not clip, so this check must come before the drawing. `n` may equal the
    // height after the last row's end, but then `count` is 0 and nothing is drawn.
    if (x + count > rowPixels || n > image.height) return false;
    for (int i = 0; i < count; ++i) {
      const uint8_t byte = bytes[i / perByte];
      canvas->PutIndexUnclipped(x++, ImageRow(n), perByte == 1 ? byte : i % 2 == 0 ? byte >> 4 : byte & 0xF);
    }
  }
  return true;
}

ImageError ABmpFile::WriteImage(const ImageDesc& image) {
  if (image.format != ImageFormat::Indexed8 && image.format != ImageFormat::Rgba16 &&
      image.format != ImageFormat::Rgb24)
    return ImageError::BadImage;
  const int bits = ImageDesc::BitsPerPixel(image.format);
  const int colourCount = image.IsIndexed() ? APalette::kSize : 0;
  // 54 for direct colour, and 54 + 4 * 256 = 1078 with a table.
  const int64_t pixelOffset = kColourTableOffset + 4 * colourCount;
  const int64_t rowBytes = FileRowBytes(image.width, bits);
  const int64_t imageSize = rowBytes * image.height;

  std::vector<uint8_t> file;
  Append(file, 2, {kSignature});
  Append(file, 4, {pixelOffset + imageSize, 0, pixelOffset, kInfoHeaderSize, image.width, image.height});
  Append(file, 2, {1, bits});
  Append(file, 4, {0, imageSize, kPixelsPerMetre, kPixelsPerMetre, colourCount, colourCount});
  for (int i = 0; i < colourCount; ++i) {
    const Rgb colour = image.palette ? Colour32ToRgb(image.palette->colours[i]) : Rgb{};
    Append(file, 1, {colour.b, colour.g, colour.r, 0});
  }
  // The height is written as positive, which means that the bottom row comes first.
  for (int y = image.height - 1; y >= 0; --y) {
    const size_t rowEnd = file.size() + rowBytes;
    file.insert(file.end(), image.Row(y), image.Row(y) + image.width * bits / 8);
    // Pads the row with zeros up to the size computed before its pixels were added.
    file.resize(rowEnd);
  }
  return Write(file) ? ImageError::None : ImageError::CannotWrite;
}
