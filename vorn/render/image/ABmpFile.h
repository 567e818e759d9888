#pragma once

#include "vorn/render/image/AGfxFile.h"

/// Reads BMP files of 4, 8, 16 and 24 bits, plain or run-length (24 bits arrive as 32), and writes 8, 16 and 24 bits.
class ABmpFile final : public AGfxFile {
 public:
  ImageError ReadHeader() override;
  ImageError ReadImage(ImageDesc& out, bool& done) override;
  ImageError WriteImage(const ImageDesc& image) override;

 private:
  std::shared_ptr<APalette> ReadColourTable();
  void ReadPlainRow(const ImageDesc& image, uint8_t* row);
  bool ReadRunLength(const ImageDesc& image);
  /// The picture's row for the file's n-th.
  int ImageRow(int n) const { return mTopDown ? n : static_cast<int>(mHeight) - 1 - n; }

  uint32_t mPixelOffset = 0;
  bool mCompressed = false;
  int mBitsPerPixel = 0;
  int64_t mWidth = 0;
  int64_t mHeight = 0;
  bool mTopDown = false;
  uint32_t mColourCount = 0;
  bool mDelivered = false;
};
