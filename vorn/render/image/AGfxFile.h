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
/// No content, however damaged, makes a reader write outside its picture. A picture that the file cuts short is an
/// error, not a success with rows that never came.
class AGfxFile {
 public:
  /// The reader for the path's extension: BMP, DIB, RLE, TGA or GIF. Null on an error; any other extension is
  /// `BadImage`, and leaves the file untouched.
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
  /// Copies the file's next bytes; if there are too few, none.
  void Read(uint8_t* target, size_t count) { std::ranges::copy(mIn.Take(count), target); }
  bool Truncated() const { return !mIn.Ok(); }

  /// Writes the whole file, and closes it.
  bool Write(std::span<const uint8_t> bytes);

  /// Gives `out` zeroed pixels, if a descriptor can hold that size.
  static ImageError Allocate(ImageDesc& out, ImageFormat format, int64_t width, int64_t height, int64_t rowBytes);

  host::ByteReader mIn{host::ByteView()};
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
