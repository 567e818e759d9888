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
  const uint8_t idLength = mIn.U8();
  const uint8_t colourMapType = mIn.U8();
  const uint8_t imageType = mIn.U8();
  mIn.Skip(9);  // The colour map's layout and the origin.
  mRect.right = mIn.U16();
  mRect.bottom = mIn.U16();
  mHasAlpha = mIn.U8() == 32;
  mTopDown = (mIn.U8() & kOriginMask) != 0;
  mIn.Skip(idLength);
  mRunLength = imageType == kRunLengthTrueColour;
  mDelivered = false;
  const bool supported = colourMapType == 0 && (imageType == kPlainTrueColour || mRunLength);
  return supported && !Truncated() ? ImageError::None : ImageError::BadImage;
}

ImageError ATgaFile::ReadImage(ImageDesc& out, bool& done) {
  done = mDelivered;
  if (done) return ImageError::None;
  ImageDesc image;
  const ImageError error = Allocate(image, ImageFormat::Rgba32, mRect.right, mRect.bottom, kPixelBytes * mRect.right);
  if (error != ImageError::None) return error;
  ReadPixels(image);
  if (Truncated()) return ImageError::BadImage;
  out = std::move(image);
  mDelivered = true;
  return ImageError::None;
}

void ATgaFile::ReadPixel(uint8_t* pixel) {
  pixel[3] = UINT8_MAX;
  Read(pixel, mHasAlpha ? 4 : 3);
  SwapRedBlue32(pixel, 1);
}

void ATgaFile::ReadPixels(const ImageDesc& image) {
  std::array<uint8_t, kPixelBytes> pixel{};
  bool repeating = false;
  int packetLeft = mRunLength ? 0 : image.width * image.height;  // A packet may go on in the next row.
  for (int n = 0; n < image.height && !Truncated(); ++n) {
    uint8_t* target = image.Row(mTopDown ? n : image.height - 1 - n);
    for (int x = 0; x < image.width; ++x, --packetLeft) {
      if (packetLeft == 0) {
        const uint8_t header = mIn.U8();
        packetLeft = (header & ~kRepeatFlag) + 1;
        repeating = header & kRepeatFlag;
        if (repeating) ReadPixel(pixel.data());
      }
      if (!repeating) ReadPixel(pixel.data());
      target = std::ranges::copy(pixel, target).out;
    }
  }
}
