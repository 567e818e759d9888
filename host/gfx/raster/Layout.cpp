/*
 * Turns a buffer's start, width and format into the figures that the header's address functions
 * use, and rectangles of its pixels into sets of pages. PagesTouched rounds outwards and
 * PagesCovered inwards, and both leave it to Pages to mark the result. Page numbers wrap at the
 * end of video memory, while SharesWordsWith simply answers true for a buffer that runs past it.
 */
#include "host/gfx/raster/Layout.h"

#include <algorithm>

#include "host/gfx/Graphics.h"

namespace host::gfx {

int BitsPerPixel(Psm psm) {
  switch (psm) {
    case Psm::Ct32:
    case Psm::Z32:
      return 32;
    case Psm::Ct24:
    case Psm::Z24:
      return 24;
    case Psm::Ct16:
    case Psm::Z16:
    case Psm::Z16S:
      return 16;
    case Psm::T8:
    case Psm::T8H:
      return 8;
    case Psm::T4:
      return 4;
  }
  return 0;
}

Layout::Layout(int block, int bufferWidth, Psm psm)
    : mBase(block * kWordsPerBlock % kWordCount), mBits(BitsPerPixel(psm)) {
  if (psm == Psm::T8H) {
    mFirstBit = 24;
  } else if (mBits != 0 && mBits != 24) {
    // Stays 32 for 24-bit formats and T8H, whose pixels are a whole word apart.
    mCell = mBits;
  }
  // Comes after mCell is set, because PageWidth reads it. At least 1, since Height divides by it.
  mPagesPerRow = std::max(1, (bufferWidth * kWidthUnit + PageWidth() - 1) / PageWidth());
}

bool Layout::SharesWordsWith(const Layout& other, int rows) const {
  // Every pixel of a buffer's first rows lies in the whole rows of pages from its first word on.
  const auto end = [rows](const Layout& layout) {
    const uint32_t pageRows = (rows + layout.PageHeight() - 1) / layout.PageHeight();
    return layout.mBase + pageRows * layout.mPagesPerRow * kWordsPerPage;
  };
  const uint32_t ownEnd = end(*this), otherEnd = end(other);
  // The part past the end wraps to the start, where comparing plain ranges would miss it.
  if (ownEnd > kWordCount || otherEnd > kWordCount) return true;
  return mBase < otherEnd && other.mBase < ownEnd;
}

PageSet Layout::PagesTouched(int left, int top, int right, int bottom) const {
  if (left >= right || top >= bottom) return {};
  const int width = PageWidth(), height = PageHeight();
  // Each page of a buffer that begins between two page borders reaches into the next.
  const int overhang = mBase % kWordsPerPage != 0;
  return Pages(left / width, top / height, (right + width - 1) / width + overhang, (bottom + height - 1) / height);
}

PageSet Layout::PagesCovered(int left, int top, int right, int bottom) const {
  const int width = PageWidth(), height = PageHeight();
  // With pages 64 pixels wide, columns 10 to 200 give (10 + 63) / 64 = 1 and 200 / 64 = 3, so page
  // columns 1 and 2.
  return Pages((left + width - 1) / width, (top + height - 1) / height, right / width, bottom / height);
}

PageSet Layout::Pages(int firstColumn, int firstRow, int endColumn, int endRow) const {
  PageSet pages;
  for (int row = firstRow; row < endRow; ++row) {
    for (int column = firstColumn; column < endColumn; ++column) {
      const size_t page = (mBase / kWordsPerPage + row * mPagesPerRow + column) % kPageCount;
      // T8H lies in the high bytes alone, and a 24-bit format leaves those out.
      pages[2 * page] = mFirstBit == 0;
      pages[2 * page + 1] = mBits != 24;
    }
  }
  return pages;
}

}  // namespace host::gfx
