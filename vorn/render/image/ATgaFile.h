#pragma once

#include "vorn/render/image/AGfxFile.h"

/// Reads true-colour TGA files, plain or run-length, as 32-bit pictures.
class ATgaFile final : public AGfxFile {
 public:
  ImageError ReadHeader() override;
  ImageError ReadImage(ImageDesc& out, bool& done) override;

 private:
  void ReadPixel(uint8_t* pixel);
  void ReadPixels(const ImageDesc& image);

  bool mTopDown = false;
  bool mRunLength = false;
  bool mHasAlpha = false;
  bool mDelivered = false;
};
