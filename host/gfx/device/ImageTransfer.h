#pragma once

#include "host/gfx/Graphics.h"
#include "host/gfx/raster/VideoMemory.h"

namespace host::gfx {

/// An image on its way to or from video memory, as a stream of bytes that may be cut anywhere.
/// Bytes beyond the image's end are ignored.
class ImageTransfer {
 public:
  ImageTransfer() = default;
  explicit ImageTransfer(const ImageArea& area);

  const PageSet& Pages() const { return mPages; }

  void Write(VideoMemory& memory, ByteView bytes);
  void Read(const VideoMemory& memory, ByteSpan bytes);

 private:
  /// The pixels from the current one on, to the end of the row or of `bitCount` bits; empty after the last row.
  std::span<uint32_t> NextRun(int64_t bitCount);
  void Advance(size_t pixels);

  ImageArea mArea;
  Layout mLayout;
  PageSet mPages;
  int mColumn = 0;
  int mRow = 0;
  std::vector<uint32_t> mRun;
  /// Bits between two whole bytes or pixels.
  uint64_t mCarry = 0;
  int mCarryBits = 0;
};

}  // namespace host::gfx
