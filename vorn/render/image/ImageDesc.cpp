/*
 * Sets up picture descriptors over borrowed or allocated pixels, copies them, swaps their red and
 * blue, and converts them to and from the record kept in files. Row lengths and byte counts follow
 * from one table of formats. Assigning a descriptor shares its pixels, while Copy allocates new
 * ones. ReadStored takes fields as they come, so IsSound has to confirm them before rows are
 * touched.
 */
#include "vorn/render/image/ImageDesc.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

struct FormatInfo {
  int bits = 0;
  int bytes = 0;
  int storage = 0;
};

FormatInfo InfoOf(ImageFormat format) {
  // The format code is the index, so the order must match ImageFormat. A code past the end yields
  // zeros, and IsSound rejects a format of 0 bits.
  constexpr FormatInfo kFormats[] = {{4, 0, 0x14},  {8, 1, 0x13},  {16, 2, 0x02},
                                     {24, 3, 0x01}, {32, 4, 0x00}, {8, 1, 0x13}};
  const auto code = static_cast<size_t>(format);
  return code < std::size(kFormats) ? kFormats[code] : FormatInfo{};
}

// Copied byte for byte to and from files, so the order and width of the fields must stay as they
// are. The two unused words are ignored on reading and written as zero.
struct StoredDesc {
  static constexpr uint8_t kFormatMask = 0x0F;
  static constexpr uint8_t kOwnsPixels = 0x10;
  static constexpr uint8_t kOddNibble = 0x20;

  uint32_t unusedPixels;
  uint8_t keyed;
  uint8_t formatAndFlags;
  int16_t width;
  int16_t height;
  int16_t rowBytes;
  uint32_t key;
  int32_t size;
  uint32_t unusedPalette;
};
static_assert(sizeof(StoredDesc) == ImageDesc::kStoredSize);

bool AllocatePixels(ImageDesc& image) {
  // Lets go of the old storage before allocating, so a caller that still needs those pixels must
  // hold another reference, as Copy does. A negative size fails; a size of 0 succeeds.
  image.storage = nullptr;
  if (uint8_t* memory = image.size >= 0 ? new (std::nothrow) uint8_t[image.size]() : nullptr)
    image.storage.reset(memory);
  image.pixels = image.storage.get();
  return image.pixels != nullptr;
}

void SwapFirstAndThirdBytes(void* pixels, int n, int stride) {
  auto* pixel = static_cast<uint8_t*>(pixels);
  for (int i = 0; i < n; ++i, pixel += stride) std::swap(pixel[0], pixel[2]);
}

}  // namespace

ImageDesc& ImageDesc::Init(void* data, ImageFormat newFormat, bool isKeyed, int newWidth, int newHeight,
                           int newRowBytes) {
  InitEmpty(newFormat, newWidth, newHeight, newRowBytes);
  keyed = isKeyed;
  // InitEmpty carries the old key over, so it is cleared here.
  key = 0;
  pixels = static_cast<uint8_t*>(data);
  if (!pixels) AllocatePixels(*this);
  return *this;
}

void ImageDesc::InitEmpty(ImageFormat newFormat, int newWidth, int newHeight, int newRowBytes) {
  // The assignment below resets the fields it does not name, which drops the palette, the storage
  // and the `keyed` flag.
  const int stride = newRowBytes != 0 ? newRowBytes : NaturalRowBytes(newFormat, newWidth);
  *this = {.format = newFormat,
           .width = newWidth,
           .height = newHeight,
           .rowBytes = stride,
           .key = key,
           .size = stride * newHeight};
}

void ImageDesc::InitSub(const ImageDesc& parent, int x, int y, int newWidth, int newHeight) {
  *this = parent;
  // The rectangle does not keep the parent's memory alive, so the parent's pixels must outlast it.
  // The palette stays shared.
  storage = nullptr;
  pixels = Row(y);
  if (format == ImageFormat::Indexed4) {
    // Counts half bytes from the start of the row. With x = 3, an even start gives byte 1, high
    // half; an odd start gives 4, so byte 2, low half.
    const int nibble = x + oddNibble;
    pixels += nibble / 2;
    oddNibble = nibble % 2 != 0;
  } else {
    pixels += x * BytesPerPixel(format);
  }
  width = newWidth;
  height = newHeight;
  size = rowBytes * height;
}

bool ImageDesc::Copy(const ImageDesc& source) {
  const ImageDesc original = source;  // `source` may be this descriptor.
  *this = original;
  // Run-length data has no fixed rows, so its length and size stay. Other formats are packed: a
  // 24-bit picture 10 pixels wide with 32-byte rows gets rows of 30.
  if (const int natural = NaturalRowBytes(format, width); format != ImageFormat::Indexed8Rle && rowBytes != natural) {
    rowBytes = natural;
    size = natural * height;
  }
  if (!AllocatePixels(*this)) return false;
  // A source without pixels still yields a zeroed picture and counts as success.
  if (!original.pixels) return true;

  // Equal strides allow one block copy. Run-length streams always come this way, as their
  // `rowBytes` was not changed above.
  if (original.rowBytes == rowBytes) {
    std::copy_n(original.pixels, size, pixels);
  } else {
    // Rows that lie closer together than a whole row give what they hold and no byte beyond the last.
    for (int y = 0; y < height; ++y) std::copy_n(original.Row(y), std::min(rowBytes, original.rowBytes), Row(y));
  }
  return true;
}

void ImageDesc::SwapRedBlue() {
  if (IsIndexed()) {
    // Pixels of an indexed picture are palette positions, so the colours change in the palette,
    // and with them any other descriptor that shares it.
    if (palette) SwapRedBlue32(palette->colours.data(), palette->count);
    return;
  }
  for (int y = 0; y < height; ++y) {
    if (format == ImageFormat::Rgba16) SwapRedBlue16(Row(y), width);
    if (format == ImageFormat::Rgb24) SwapRedBlue24(Row(y), width);
    if (format == ImageFormat::Rgba32) SwapRedBlue32(Row(y), width);
  }
}

void ImageDesc::ReadStored(std::span<const uint8_t, kStoredSize> bytes) {
  StoredDesc stored;
  std::memcpy(&stored, bytes.data(), sizeof stored);
  *this = {.keyed = stored.keyed != 0,
           .format = static_cast<ImageFormat>(stored.formatAndFlags & StoredDesc::kFormatMask),
           .oddNibble = (stored.formatAndFlags & StoredDesc::kOddNibble) != 0,
           .width = stored.width,
           .height = stored.height,
           .rowBytes = stored.rowBytes,
           .key = stored.key,
           .size = stored.size};
}

// Width, height and row length are narrowed to 16 bits, so they must not exceed kMaxExtent. The
// ownership flag is written here, but ReadStored does not look at it.
void ImageDesc::WriteStored(std::span<uint8_t, kStoredSize> bytes) const {
  const StoredDesc stored{.keyed = keyed,
                          .formatAndFlags = static_cast<uint8_t>(static_cast<uint8_t>(format) |
                                                                 (OwnsPixels() ? StoredDesc::kOwnsPixels : 0) |
                                                                 (oddNibble ? StoredDesc::kOddNibble : 0)),
                          .width = static_cast<int16_t>(width),
                          .height = static_cast<int16_t>(height),
                          .rowBytes = static_cast<int16_t>(rowBytes),
                          .key = key,
                          .size = size};
  std::memcpy(bytes.data(), &stored, sizeof stored);
}

bool ImageDesc::IsSound() const {
  // Working in 64 bits keeps the products below from overflowing on extreme fields.
  const int64_t bits = BitsPerPixel(format);
  if (bits == 0 || width < 0 || height < 0 || rowBytes < 0 || size < 0) return false;
  if (format == ImageFormat::Indexed8Rle) return true;
  const int leadingBits = format == ImageFormat::Indexed4 && oddNibble ? 4 : 0;
  // A 4-bit row of 5 pixels with an odd start needs 4 + 20 = 24 bits, so 3 bytes a row just
  // suffice.
  return leadingBits + bits * width <= int64_t{rowBytes} * 8 && int64_t{rowBytes} * height <= size;
}

int ImageDesc::BitsPerPixel(ImageFormat format) { return InfoOf(format).bits; }

int ImageDesc::BytesPerPixel(ImageFormat format) { return InfoOf(format).bytes; }

int ImageDesc::StorageFormat(ImageFormat format) { return InfoOf(format).storage; }

int ImageDesc::NaturalRowBytes(ImageFormat format, int width) {
  // The spare half byte leaves room for an odd start: 4 pixels may touch 5 halves, and (4 + 2) / 2
  // gives the 3 bytes needed.
  return format == ImageFormat::Indexed4 ? (width + 2) / 2 : width * BytesPerPixel(format);
}

int ImageDesc::ImageSize(ImageFormat format, int width, int height) { return NaturalRowBytes(format, width) * height; }

ImageFormat ImageDesc::FormatOfBpp(int bits) {
  for (const ImageFormat format :
       {ImageFormat::Indexed4, ImageFormat::Indexed8, ImageFormat::Rgb24, ImageFormat::Rgba32})
    if (BitsPerPixel(format) == bits) return format;
  return ImageFormat::Rgba16;
}

void SwapRedBlue16(void* pixels, int n) {
  auto* bytes = static_cast<uint8_t*>(pixels);
  for (int i = 0; i < n; ++i, bytes += sizeof(uint16_t)) {
    uint16_t pixel;
    std::memcpy(&pixel, bytes, sizeof pixel);
    // The mask keeps alpha and green in place while the outer five-bit fields trade places: 0x001F
    // becomes 0x7C00.
    pixel = static_cast<uint16_t>((pixel & 0x83E0) | (pixel & 0x1F) << 10 | (pixel >> 10 & 0x1F));
    std::memcpy(bytes, &pixel, sizeof pixel);
  }
}

void SwapRedBlue24(void* pixels, int n) { SwapFirstAndThirdBytes(pixels, n, 3); }

void SwapRedBlue32(void* pixels, int n) { SwapFirstAndThirdBytes(pixels, n, 4); }
