/*
 * Decodes a true-colour TGA stream into one 32-bit picture. ReadHeader must run first, since it
 * leaves the stream at the pixels and sets the size and flags that ReadImage relies on. ReadImage
 * hands the picture over once, and the next call reports `done` instead.
 */
#include "vorn/render/image/ATgaFile.h"

#include <algorithm>
#include <array>

namespace {

constexpr uint8_t kPlainTrueColour = 2;
constexpr uint8_t kRunLengthTrueColour = 10;
constexpr uint8_t kOriginMask = 0x30;
constexpr uint8_t kRepeatFlag = 0x80;
constexpr int kPixelBytes = 4;

}  // namespace

ImageError ATgaFile::ReadHeader() {
  const uint8_t idLength = mFile.U8();
  const uint8_t colourMapType = mFile.U8();
  const uint8_t imageType = mFile.U8();
  mFile.Skip(9);  // The colour map's layout and the origin.
  mRect.right = mFile.U16();
  mRect.bottom = mFile.U16();
  mHasAlpha = mFile.U8() == 32;
  mTopDown = (mFile.U8() & kOriginMask) != 0;
  // The identification field follows the 18-byte header; without a colour map, the pixels come
  // right after it.
  mFile.Skip(idLength);
  mRunLength = imageType == kRunLengthTrueColour;
  mDelivered = false;
  const bool supported = colourMapType == 0 && (imageType == kPlainTrueColour || mRunLength);
  return supported ? ImageError::None : ImageError::BadImage;
}

ImageError ATgaFile::ReadImage(ImageDesc& out, bool& done) {
  done = mDelivered;
  if (done) return ImageError::None;
  ImageDesc image;
  const ImageError error = Allocate(image, ImageFormat::Rgba32, mRect.right, mRect.bottom, kPixelBytes * mRect.right);
  if (error != ImageError::None) return error;
  ReadPixels(image);
  out = std::move(image);
  mDelivered = true;
  return ImageError::None;
}

void ATgaFile::ReadPixel(uint8_t* pixel) {
  std::fill_n(pixel, 3, 0);
  // Three-byte pixels leave this preset alpha alone and so come out opaque.
  pixel[3] = mHasAlpha ? 0 : UINT8_MAX;
  mFile.Read(pixel, mHasAlpha ? 4 : 3);
  SwapRedBlue32(pixel, 1);
}

void ATgaFile::ReadPixels(const ImageDesc& image) {
  std::array<uint8_t, kPixelBytes> pixel{};
  bool repeating = false;
  // A plain file counts as one packet as large as the picture, so no packet header is read.
  int packetLeft = mRunLength ? 0 : image.width * image.height;  // A packet may go on in the next row.
  for (int n = 0; n < image.height; ++n) {
    uint8_t* target = image.Row(mTopDown ? n : image.height - 1 - n);
    for (int x = 0; x < image.width; ++x, --packetLeft) {
      if (packetLeft == 0) {
        const uint8_t header = mFile.U8();
        // A header of 0x83 repeats one stored pixel 4 times; 0x03 announces 4 separate pixels.
        packetLeft = (header & ~kRepeatFlag) + 1;
        repeating = header & kRepeatFlag;
        if (repeating) ReadPixel(pixel.data());
      }
      if (!repeating) ReadPixel(pixel.data());
      target = std::ranges::copy(pixel, target).out;
    }
  }
}
