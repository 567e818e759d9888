/*
 * Fills palettes and finds the entry for a colour. The three setters differ only in how they
 * produce a colour and share Fill for the range handling. They leave `inverse` alone, so whoever
 * changes the colours must also see to that table, since Match prefers it to a search.
 */
#include "vorn/render/image/APalette.h"

#include <algorithm>

#include "vorn/render/image/Colour.h"

namespace {

/// Sets entries `first` to `first + n - 1` to `colourAt(0)` to `colourAt(n - 1)`.
void Fill(APalette& palette, int first, int n, auto colourAt) {
  // With first = 250 and n = 10, `count` becomes 256 and only the first six colours are used.
  palette.count = std::clamp(first + n, 0, APalette::kSize);
  for (int i = std::max(first, 0); i < palette.count; ++i) palette.colours[i] = colourAt(i - first);
}

int SquaredDistance(Rgb a, Rgb b) {
  const int r = a.r - b.r, g = a.g - b.g, blue = a.b - b.b;
  return r * r + g * g + blue * blue;
}

}  // namespace

void APalette::SetEntries(const uint32_t* values, int first, int n) {
  Fill(*this, first, n, [&](int i) { return values[i]; });
}

void APalette::SetEntriesRGB(const uint8_t* rgb, int first, int n) {
  Fill(*this, first, n, [&](int i) { return RgbTo32({rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]}); });
}

void APalette::SetEntries15(const uint16_t* values, int first, int n) {
  Fill(*this, first, n, [&](int i) { return Colour15To32(values[first + i]); });
}

uint8_t APalette::FindNearest(uint32_t colour, int first, int last) const {
  // An empty range returns 0.
  int nearest = 0;
  int least = INT32_MAX;
  for (int i = std::max(first, 0); i <= std::min(last, kSize - 1); ++i) {
    const int distance = SquaredDistance(Colour32ToRgb(colour), Colour32ToRgb(colours[i]));
    if (distance < least) {
      least = distance;
      nearest = i;
    }
  }
  return static_cast<uint8_t>(nearest);
}

uint8_t APalette::Match(uint32_t colour) const {
  // Clearing the alpha bit keeps the index within the table's 32768 entries.
  return inverse ? (*inverse)[Colour32To15(colour) & ~kAlphaMask15] : FindNearest(colour, 0, kSize - 1);
}
