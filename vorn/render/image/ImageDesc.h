#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "vorn/render/image/APalette.h"

/// Codes 6 and up can arrive from files; they have no bits a pixel.
enum class ImageFormat : uint8_t { Indexed4 = 0, Indexed8 = 1, Rgba16 = 2, Rgb24 = 3, Rgba32 = 4, Indexed8Rle = 5 };

/// Whether pictures are stored red first. Were it false, every loader would swap red and blue.
inline constexpr bool imagesRedFirst = true;

/// A picture in memory. Copies of a descriptor share its pixels and its palette.
struct ImageDesc {
  /// The size of a descriptor in a file.
  static constexpr int kStoredSize = 24;
  /// The largest width, height and row length that a stored descriptor can hold.
  static constexpr int kMaxExtent = INT16_MAX;

  uint8_t* pixels = nullptr;  ///< The first pixel, or the start of the run-length stream.
  bool keyed = false;
  ImageFormat format = ImageFormat::Indexed4;
  bool oddNibble = false;  ///< Whether 4-bit rows start in the high half of their first byte.
  int width = 0;
  int height = 0;
  int rowBytes = 0;
  uint32_t key = 0;  ///< The transparent pixel value, when `keyed`.
  int size = 0;      ///< Bytes of pixel data.
  std::shared_ptr<APalette> palette;
  std::shared_ptr<uint8_t[]> storage;  ///< Keeps allocated pixels alive; null when `pixels` are borrowed.

  /// Describes `data`, or allocates zeroed pixels when that is null. A `newRowBytes` of 0 means the natural length.
  ImageDesc& Init(void* data, ImageFormat newFormat, bool isKeyed, int newWidth, int newHeight, int newRowBytes = 0);
  /// As `Init`, but without pixels, and leaving `key` alone.
  void InitEmpty(ImageFormat newFormat, int newWidth, int newHeight, int newRowBytes = 0);
  /// Describes a rectangle of `parent`, whose pixels it borrows.
  void InitSub(const ImageDesc& parent, int x, int y, int newWidth, int newHeight);
  /// Becomes `source` with pixels of its own, in natural rows. False when memory runs out.
  bool Copy(const ImageDesc& source);

  /// Of the pixels, or of the palette of an indexed picture.
  void SwapRedBlue();

  bool OwnsPixels() const { return storage != nullptr; }
  bool IsIndexed() const {
    return format == ImageFormat::Indexed4 || format == ImageFormat::Indexed8 || format == ImageFormat::Indexed8Rle;
  }
  uint8_t* Row(int y) const { return pixels + static_cast<ptrdiff_t>(y) * rowBytes; }

  /// Takes the fields of a stored descriptor; `pixels` and `palette` are left null. Check `IsSound` next.
  void ReadStored(std::span<const uint8_t, kStoredSize> bytes);
  void WriteStored(std::span<uint8_t, kStoredSize> bytes) const;
  /// Whether the format is known and the rows, as described, lie within `size` bytes.
  bool IsSound() const;

  static int BitsPerPixel(ImageFormat format);
  /// 0 for 4-bit pixels.
  static int BytesPerPixel(ImageFormat format);
  /// A 4-bit row has a byte to spare when its width is even.
  static int NaturalRowBytes(ImageFormat format, int width);
  static int ImageSize(ImageFormat format, int width, int height);
  /// Any depth other than 4, 8, 24 and 32 gives `Rgba16`.
  static ImageFormat FormatOfBpp(int bits);
  /// The graphics hardware's code for storing that format (run-length pictures once decoded).
  static int StorageFormat(ImageFormat format);
};

/// For `n` packed pixels, which need no alignment.
void SwapRedBlue16(void* pixels, int n);
void SwapRedBlue24(void* pixels, int n);
void SwapRedBlue32(void* pixels, int n);
