#pragma once

#include <optional>

#include "vorn/render/image/AGfxFile.h"

/// Reads the images of a GIF file as 8-bit pictures; a transparent index becomes the picture's key.
class AGifFile final : public AGfxFile {
 public:
  ImageError ReadHeader() override;
  ImageError ReadImage(ImageDesc& out, bool& done) override;

 private:
  /// Reads up to and including the next image's introducer, or sets `done`.
  ImageError FindImage(bool& done);
  void ReadExtension();
  /// Makes the table that `flags` announce, if any, the current one.
  void ReadColourTable(uint8_t flags);
  /// The bytes of a chain of sub-blocks, as far as the file holds them whole.
  std::vector<uint8_t> ReadSubBlocks();
  /// Skips the rest of a chain of sub-blocks, `left` bytes of the current one first.
  void SkipSubBlocks(size_t left);
  bool DecodeLzw(int codeSize, const ImageDesc& image, bool interlaced);

  /// The table last read, which also serves later images and files that bring none.
  static inline APalette sColourTable;
  std::optional<uint8_t> mTransparentIndex;
};
