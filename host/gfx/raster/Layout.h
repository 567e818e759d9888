#pragma once

// Where pixels lie in video memory. A buffer is a row-major grid of 8 KB pages, a page holds 32 blocks in Z order, and
// a block holds its rows one after another:
//
//   bits   block     page
//   32     8 x 8     64 x 32
//   16     16 x 8    64 x 64     columns 0-7 in the low halves of a row's eight words, columns 8-15 in the high ones
//   8      16 x 16   128 x 64
//   4      32 x 16   128 x 128
//
// So a small image keeps to the first blocks of its page, and eight aligned pixels of any frame or depth buffer are
// eight neighbouring words. An address is the sum of a part that depends on the row and one that depends on the column.

#include <bitset>
#include <cstdint>

#include "host/gfx/Registers.h"

namespace host::gfx {

inline constexpr uint32_t kWordsPerBlock = kBlockSize / 4;
inline constexpr uint32_t kWordsPerPage = kPageSize / 4;
inline constexpr uint32_t kWordCount = kVideoMemorySize / 4;

/// A part of video memory, with two bits a page: one for the low 24 bits of its words and one for their high bytes.
using PageSet = std::bitset<2 * kPageCount>;

/// A buffer in video memory.
class Layout {
 public:
  Layout() = default;
  Layout(int block, int bufferWidth, Psm psm);

  /// Bits of a pixel; 0 for an unknown format.
  int Bits() const { return mBits; }
  uint32_t PixelMask() const { return static_cast<uint32_t>(detail::LowBits(mBits)); }
  int PageWidth() const { return mCell <= 8 ? 128 : 64; }
  int PageHeight() const { return mCell == 32 ? 32 : mCell == 4 ? 128 : 64; }
  /// The size up to which no two pixels share a place.
  int Width() const { return static_cast<int>(mPagesPerRow) * PageWidth(); }
  int Height() const { return static_cast<int>((kWordCount - mBase) / kWordsPerPage / mPagesPerRow) * PageHeight(); }

  uint32_t RowWord(uint32_t y) const {
    const uint32_t pageRow = mPagesPerRow * kWordsPerPage;
    switch (mCell) {
      case 32:
        return mBase + y / 32 * pageRow + Spread(y / 8 % 4) * 2 * kWordsPerBlock + y % 8 * 8;
      case 16:
        return mBase + y / 64 * pageRow + Spread(y / 8 % 8) * kWordsPerBlock + y % 8 * 8;
      case 8:
        return mBase + y / 64 * pageRow + Spread(y / 16 % 4) * 2 * kWordsPerBlock + y % 16 * 4;
      default:
        return mBase + y / 128 * pageRow + Spread(y / 16 % 8) * kWordsPerBlock + y % 16 * 4;
    }
  }
  uint32_t ColumnWord(uint32_t x) const {
    switch (mCell) {
      case 32:
        return x / 64 * kWordsPerPage + Spread(x / 8 % 8) * kWordsPerBlock + x % 8;
      case 16:
        return x / 64 * kWordsPerPage + Spread(x / 16 % 4) * 2 * kWordsPerBlock + x % 8;
      case 8:
        return x / 128 * kWordsPerPage + Spread(x / 16 % 8) * kWordsPerBlock + x % 16 / 4;
      default:
        return x / 128 * kWordsPerPage + Spread(x / 32 % 4) * 2 * kWordsPerBlock + x % 32 / 8;
    }
  }
  /// The pixel's first bit in its word.
  uint32_t ColumnShift(uint32_t x) const {
    return mCell == 32 ? mFirstBit : mCell == 16 ? x / 8 % 2 * 16 : x * mCell % 32;
  }
  uint32_t Word(uint32_t x, uint32_t y) const { return (RowWord(y) + ColumnWord(x)) % kWordCount; }

  /// Whether a pixel in the first `rows` rows of this buffer may lie in a word that also holds one of `other`'s.
  bool SharesWordsWith(const Layout& other, int rows) const;

  /// The pages that hold any pixel of a rectangle, whose right and bottom are excluded.
  PageSet PagesTouched(int left, int top, int right, int bottom) const;
  /// The pages that the rectangle covers in full. The buffer must begin on a page.
  PageSet PagesCovered(int left, int top, int right, int bottom) const;

  bool operator==(const Layout&) const = default;

 private:
  /// Moves three bits to every other place.
  static constexpr uint32_t Spread(uint32_t bits) { return (bits & 1) | (bits & 2) << 1 | (bits & 4) << 2; }
  PageSet Pages(int firstColumn, int firstRow, int endColumn, int endRow) const;

  uint32_t mBase = 0;
  uint32_t mPagesPerRow = 1;
  uint8_t mBits = 0;
  uint8_t mCell = 32;  ///< bits from one pixel to the next
  uint8_t mFirstBit = 0;
};

/// The colour bits of a 16-bit pixel, as those of a 32-bit one.
constexpr uint32_t WidenRgb(uint32_t pixel) {
  return (pixel & 0x1F) << 3 | (pixel & 0x3E0) << 6 | (pixel & 0x7C00) << 9;
}

}  // namespace host::gfx
