#include <gtest/gtest.h>

#include "host/gfx/raster/Layout.h"

namespace host::gfx {
namespace {

TEST(Layout, KnowsWhenTwoBuffersMayShareWords) {
  // A 256-pixel-wide buffer of 128 rows: four pages a row of pages for 32 bits, and 16 pages in all.
  constexpr int kWidth = 256 / kWidthUnit, kRows = 128;
  const auto at = [](int page, Psm psm) { return Layout(page * kBlocksPerPage, kWidth, psm); };
  const struct {
    Layout frame, depth;
    int rows;
    bool shared;
  } cases[] = {
      {at(0, Psm::Ct32), at(16, Psm::Z32), kRows, false},
      {at(0, Psm::Ct32), at(15, Psm::Z32), kRows, true},
      {at(16, Psm::Ct32), at(0, Psm::Z24), kRows, false},
      {at(16, Psm::Ct32), at(0, Psm::Z16), kRows, false},  // 64-row pages: 8 pages
      {at(8, Psm::Ct32), at(0, Psm::Z16), kRows, false},
      {at(7, Psm::Ct32), at(0, Psm::Z16), kRows, true},
      {at(7, Psm::Ct32), at(0, Psm::Z16), 64, false},  // only the first rows are drawn
      {at(0, Psm::Ct16), at(8, Psm::Z16), kRows, false},
      {at(0, Psm::Ct16), at(0, Psm::Z16), 1, true},
      {Layout(16 * kBlocksPerPage + 1, kWidth, Psm::Ct32), at(32, Psm::Z32), kRows, true},  // begins inside a page
      {at(kPageCount - 4, Psm::Ct32), at(0, Psm::Z32), 64, true},                           // runs past the end
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.frame.SharesWordsWith(c.depth, c.rows), c.shared) << &c - cases;
    EXPECT_EQ(c.depth.SharesWordsWith(c.frame, c.rows), c.shared) << &c - cases;
  }
}

}  // namespace
}  // namespace host::gfx
