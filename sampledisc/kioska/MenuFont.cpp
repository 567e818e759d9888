#include "sampledisc/kioska/MenuFont.h"

#include <functional>
#include <stdexcept>

#include "kioska/gfx/Font.h"
#include "sampledisc/kioska/RgbaCanvas.h"

namespace sampledisc {
namespace {

constexpr int kFirst = 32;
constexpr int kCharacters = 95;
constexpr int kSymbols = 18;
constexpr int kSide = 256;
constexpr int kPixels = 15;

class Atlas {
 public:
  explicit Atlas(int cellHeight) : mCellHeight(cellHeight), mLevels(kSide * kSide, 0) {}

  /// Places a cell `width` wide and gives its glyph record.
  kioska::FontGlyph Place(int width) {
    if (mX + width > kSide) {
      mX = 0;
      mY += mCellHeight + 1;
    }
    if (mY + mCellHeight > kSide) throw std::runtime_error("the menu font does not fit its image");
    const kioska::FontGlyph glyph{static_cast<uint16_t>(mX), static_cast<uint16_t>(mY), static_cast<uint16_t>(width),
                                  static_cast<uint16_t>(mCellHeight)};
    mX += width + 1;
    return glyph;
  }

  void Put(int x, int y, float coverage) {
    if (x < 0 || y < 0 || x >= kSide || y >= kSide) return;
    uint8_t& level = mLevels[size_t(y) * kSide + x];
    level = std::max<uint8_t>(level, static_cast<uint8_t>(std::clamp(coverage, 0.0f, 1.0f) * 255));
  }

  const std::vector<uint8_t>& Levels() const { return mLevels; }

 private:
  int mCellHeight;
  int mX = 0, mY = 0;
  std::vector<uint8_t> mLevels;
};

/// A face's glyph in a cell as wide as its ink, on the common baseline of `face`; drawn from `ink` when it is given.
kioska::FontGlyph PlaceGlyph(Atlas& atlas, const Typeface& face, char32_t code, const Typeface* ink = nullptr) {
  const Typeface::Glyph glyph = (ink ? *ink : face).Render(code);
  if (glyph.width == 0) return {};
  const kioska::FontGlyph cell = atlas.Place(glyph.width);
  for (int y = 0; y < glyph.height; ++y) {
    for (int x = 0; x < glyph.width; ++x) {
      atlas.Put(cell.u + x, cell.v + face.Ascender() - glyph.top + y,
                glyph.coverage[size_t(y) * glyph.width + x] / 255.0f);
    }
  }
  return cell;
}

/// A shape drawn on a canvas of the cell's size.
kioska::FontGlyph PlaceShape(Atlas& atlas, int width, int height, const std::function<void(RgbaCanvas&)>& draw) {
  const kioska::FontGlyph cell = atlas.Place(width);
  RgbaCanvas canvas(width, height);
  draw(canvas);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) atlas.Put(cell.u + x, cell.v + y, canvas.At(x, y).a);
  }
  return cell;
}

}  // namespace

Bytes MenuFontFile() {
  const Typeface face("DejaVuSans-Bold.ttf", kPixels);
  const Typeface small("DejaVuSans-Bold.ttf", 11);
  // The lower-case l with a tail, from the family's monospaced face, so that it never reads as a capital I.
  const Typeface tailedL("DejaVuSansMono-Bold.ttf", kPixels);
  const int cellHeight = face.Ascender() + face.Descender();
  Atlas atlas(cellHeight);
  std::vector<kioska::FontGlyph> glyphs;
  for (int c = kFirst; c < kFirst + kCharacters; ++c)
    glyphs.push_back(c == ' ' ? kioska::FontGlyph{} : PlaceGlyph(atlas, face, c, c == 'l' ? &tailedL : nullptr));

  const float size = 22, mid = cellHeight / 2.0f, centre = size / 2;
  const Rgba ink = palette::kWhite;
  const auto shape = [&](const std::function<void(RgbaCanvas&)>& draw) {
    glyphs.push_back(PlaceShape(atlas, size, cellHeight, draw));
  };
  // 0: the button's base; 1 to 4: circle, square, cross and triangle.
  shape([&](RgbaCanvas& c) { c.Disc(centre, mid, 10.5f, ink); });
  shape([&](RgbaCanvas& c) { c.Disc(centre, mid, 6.5f, ink, 2.2f); });
  shape([&](RgbaCanvas& c) { c.RoundRect(centre - 6, mid - 6, centre + 6, mid + 6, 1, ink, 2.2f); });
  shape([&](RgbaCanvas& c) {
    for (int s : {-1, 1}) {
      for (float t = -6; t <= 6; t += 0.25f) c.Disc(centre + t, mid + s * t, 1.2f, ink);
    }
  });
  shape([&](RgbaCanvas& c) {
    const float top = mid - 7, bottom = mid + 5.5f;
    for (float t = 0; t <= 1; t += 0.02f) {
      c.Disc(centre - 7 * t, top + (bottom - top) * t, 1.1f, ink);
      c.Disc(centre + 7 * t, top + (bottom - top) * t, 1.1f, ink);
      c.Disc(centre - 7 + 14 * t, bottom, 1.1f, ink);
    }
  });
  // 5 to 7: marks.
  for (const char32_t mark : {U'\u00A9', U'\u00AE', U'\u2122'}) glyphs.push_back(PlaceGlyph(atlas, small, mark));
  // 8 to 11: the direction buttons, right, left, down and up.
  for (const char32_t arrow : {U'\u25B6', U'\u25C0', U'\u25BC', U'\u25B2'})
    glyphs.push_back(PlaceGlyph(atlas, face, arrow));
  // 12 and 13: more marks.
  for (const char32_t mark : {U'\u00A7', U'\u2117'}) glyphs.push_back(PlaceGlyph(atlas, small, mark));
  // 14 to 17: shoulder buttons.
  for (const char* label : {"R1", "R2", "L1", "L2"}) {
    shape([&](RgbaCanvas& c) {
      c.RoundRect(1, mid - 8, size - 1, mid + 8, 3, ink, 1.5f);
      c.Text(small, label, 4, static_cast<int>(mid + 4), ink);
    });
  }
  if (glyphs.size() != kCharacters + kSymbols) throw std::runtime_error("the menu font lost a symbol");
  return kioska::WriteFontFile(kFirst, kCharacters, glyphs, GreyTga(kSide, kSide, atlas.Levels()));
}

}  // namespace sampledisc
