#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "host/base/ByteReader.h"
#include "vorn/platform/file/SysFile.h"
#include "vorn/render/image/ARect.h"
#include "vorn/render/image/ImageDesc.h"

enum class ImageError { None = 0, NoMemory = -1, CannotOpen = -2, CannotWrite = -4, BadImage = -6 };

/// An image file, open for reading or for writing. Read its header first, then its images one by one.
/// No content, however damaged, makes a reader write outside its picture. A BMP or TGA file that ends early gives what
/// it holds: the bytes that never came read as zeros.
class AGfxFile {
 public:
  /// The reader for the path's extension: BMP, DIB, RLE, TGA or GIF. Null on an error: `CannotOpen` for a file that
  /// cannot be read, or cannot be made; otherwise `BadImage` for any other extension. Opening for writing makes the
  /// file first, so with another extension it is left empty.
  static std::unique_ptr<AGfxFile> Open(const char* path, ImageError& error, bool read);

  virtual ~AGfxFile() = default;

  virtual ImageError ReadHeader() = 0;
  /// The next image; when there is none, `done` is set instead.
  virtual ImageError ReadImage(ImageDesc& out, bool& done) = 0;
  virtual ImageError WriteImage(const ImageDesc&) { return ImageError::CannotWrite; }

  void SetImageNumber(int number) { mImageNumber = number; }
  int ImageNumber() const { return mImageNumber; }
  /// Where the image last described or read lies.
  const ARect& ImageRect() const { return mRect; }
  /// The delays of the images read so far, in milliseconds.
  int64_t DisplayTime() const { return mDisplayTime; }

 protected:
  /// The file's bytes as a stream reads them: a read that reaches the end copies what is left and leaves the rest of
  /// its target alone, a number has zeros for its missing bytes, and a seek may go past the end.
  class Loose {
   public:
    explicit Loose(host::ByteView bytes) : mBytes(bytes) {}

    void Seek(size_t position) { mPosition = position; }
    void Skip(size_t count) { mPosition = std::min(mBytes.size(), mPosition + std::min(count, mBytes.size())); }
    void Read(uint8_t* target, size_t count);
    uint8_t U8() { return static_cast<uint8_t>(Number(1)); }
    uint16_t U16() { return static_cast<uint16_t>(Number(2)); }
    uint32_t U32() { return static_cast<uint32_t>(Number(4)); }
    int32_t I32() { return static_cast<int32_t>(U32()); }

   private:
    uint64_t Number(int bytes);

    host::ByteView mBytes;
    size_t mPosition = 0;
  };

  /// Copies the file's next bytes; if there are too few, none.
  void Read(uint8_t* target, size_t count) { std::ranges::copy(mIn.Take(count), target); }
  bool Truncated() const { return !mIn.Ok(); }

  /// Writes the whole file, and closes it.
  bool Write(std::span<const uint8_t> bytes);

  /// Gives `out` zeroed pixels, if a descriptor can hold that size.
  static ImageError Allocate(ImageDesc& out, ImageFormat format, int64_t width, int64_t height, int64_t rowBytes);

  host::ByteReader mIn{host::ByteView()};
  /// The same bytes, for a reader that takes a file that ends early as it comes.
  Loose mFile{host::ByteView()};
  ARect mRect;
  int64_t mDisplayTime = 0;

 private:
  std::vector<uint8_t> mContents;
  std::unique_ptr<SysFile> mOutput;
  int mImageNumber = -1;
};

/// The first image of a file. After an error `out` has neither pixels nor palette.
ImageError LoadImageFile(const char* path, ImageDesc& out);
/// Pixels are written as they are stored: swap red and blue of a 16-bit or 24-bit picture first.
ImageError SaveImageFile(const char* path, const ImageDesc& image);
