/*
 * Measures the characters of a material font in its texture and hands out their widths and texture
 * coordinates. GlyphOf fills the glyph table when it finds it empty: BuildGlyphTable walks the
 * character set through the grid, MeasureGlyph locks the texture for a cell, and FindInk scans
 * that cell's pixels. Load, SetMat and SetSize clear the table so that the next lookup measures
 * again; Copy and SetMaterialFont get the same by ending in SetMat.
 */
#include "vorn/render/objects/text/Font.h"

#include <algorithm>

#include "host/base/Float.h"
#include "vorn/core/Debug.h"
#include "vorn/render/image/ACanvas.h"
#include "vorn/render/objects/EnumNames.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/material/Tex.h"

namespace Rnd {
namespace {

constexpr int kRevision = 2;

constexpr const char* kTypeNames[] = {"Default", "Builtin", "Material"};
constexpr const char* kWeightNames[] = {"Thin", "Normal", "Bold"};
constexpr const char* kFamilyNames[] = {"Modern", "Roman", "Swiss", "Script"};

ZuStr DefaultCharSet() {
  ZuStr charSet;
  for (char character = ' '; character <= '~'; ++character) charSet += character;
  return charSet;
}

/// Revision 0 had a material for each character. A count below 1 names no entry; only a count of more entries than
/// the file has left is refused.
void SkipOldGlyphs(Stream& in) {
  const auto count = ReadValue<int32_t>(in);
  if (count > in.Remaining()) {
    DebugNotify(TheDebug, "Bad count %d in render file\n", count);
    in.Reject();
    return;
  }
  // The entries are read only to move the stream past them.
  for (int left = count; left > 0; --left) {
    ReadValue<uint8_t>(in);
    ReadValue<ZuStr>(in);
    ReadValue<Vector2>(in);
  }
}

/// Where a glyph's ink lies in its cell, in pixels: the columns [left, right) of the cell [x0, x1).
struct Ink {
  // The defaults describe a cell that is all ink, so a texture whose image can't be locked yields
  // glyphs as wide as their cells.
  int x0 = 0;
  int left = 0;
  int right = 1;
  int cellWidth = 1;
};

Ink FindInk(const ACanvas& canvas, int row, int col, float rows, float cols) {
  // A cell's right edge is computed just as its neighbour's left edge is, so cells meet without
  // gap or overlap. In an image 256 pixels wide with 16 columns, column 3 covers pixels 48 to 63.
  const auto edge = [](int index, int pixels, float cells) {
    return host::ToInt(static_cast<float>(index) * static_cast<float>(pixels) / cells);
  };
  const ImageDesc& image = canvas.Desc();
  const int x0 = edge(col, image.width, cols), x1 = edge(col + 1, image.width, cols);
  const int y0 = edge(row, image.height, rows), y1 = edge(row + 1, image.height, rows);
  // Pixels outside the image read as no ink, so the scans keep to the image.
  const int firstX = std::max(x0, 0), endX = std::min(x1, image.width);
  const int firstY = std::max(y0, 0), endY = std::min(y1, image.height);
  const auto inked = [&](int x) {
    for (int y = firstY; y < endY; ++y) {
      if (canvas.Get32(x, y) & kAlphaMask32) return true;
    }
    return false;
  };
  // The start values are crossed, so that left >= right still holds after both scans when the cell
  // has no ink. Such a cell of 16 pixels then counts as having 4 inked columns.
  int left = x1, right = x0;
  for (int x = firstX; x < endX; ++x) {
    if (inked(x)) {
      left = x;
      break;
    }
  }
  for (int x = endX - 1; x >= firstX; --x) {
    if (inked(x)) {
      right = x + 1;
      break;
    }
  }
  const int cellWidth = x1 - x0;
  if (left >= right) {
    left = x0;
    right = x0 + cellWidth / 4;
  }
  return {x0, left, right, cellWidth};
}

}  // namespace

Font::Font(const ZuStr& name) : Object(name) {}

Font::~Font() { NotifyDeleted(); }

void Font::Print(Debug& out) const {
  Object::Print(out);
  if (out.DetailLevel() < 1) return;
  out << "[Font]\ntype:" << NameIn(kTypeNames, mType);
  if (mType == FontType::Builtin) {
    out << " height:" << mBuiltin.height << " weight:" << NameIn(kWeightNames, mBuiltin.weight);
    out << "\nitalic:" << mBuiltin.italic << " family:" << NameIn(kFamilyNames, mBuiltin.family);
    out << " name:\"" << mBuiltin.name << "\"\n";
  } else if (mType == FontType::Material) {
    out << " mat:" << mMat << " rows:" << mRows << " cols:" << mCols << "\nsize:" << mSize << " space:" << mSpace
        << "\n";
  }
}

void Font::Save(Stream& out) const {
  out << kRevision << mType << mBuiltin.height << mBuiltin.weight << mBuiltin.italic << mBuiltin.family
      << mBuiltin.name;
  out << mMat << mRows << mCols << mSize << mSpace << mCharSet;
}

void Font::Load(Stream& in) {
  const auto revision = ReadRevision(in, kRevision, kClassName);
  if (!revision) return;
  in >> mType >> mBuiltin.height >> mBuiltin.weight >> mBuiltin.italic >> mBuiltin.family >> mBuiltin.name;
  if (*revision == 0) {
    SkipOldGlyphs(in);
  } else {
    in >> mMat;
    // Revision 1 stored the rows and columns as integers; later ones store floats.
    for (float* cells : {&mRows, &mCols})
      *cells = *revision == 1 ? static_cast<float>(ReadValue<int32_t>(in)) : ReadValue<float>(in);
    in >> mSize >> mSpace;
  }
  // Records before revision 2 carry no character set and get the 95 characters from space to
  // tilde.
  mCharSet = *revision >= 2 ? ReadValue<ZuStr>(in) : DefaultCharSet();
  mGlyphTable.clear();
}

void Font::Copy(const Object* source, int) {
  const auto& from = dynamic_cast<const Font&>(*source);
  mType = from.mType;
  mBuiltin = from.mBuiltin;
  mCharSet = from.mCharSet;
  mRows = from.mRows;
  mCols = from.mCols;
  mSize = from.mSize;
  mSpace = from.mSpace;
  SetMat(from.mMat);
}

void Font::Replace(Object* from, Object* to) { mMat.Replace(from, to); }

void Font::SetMaterialFont(Mat* mat, const ZuStr& charSet, float rows, float cols, float size, float space) {
  mCharSet = charSet;
  // The lower limit of 1 keeps the divisions by rows and columns in MeasureGlyph defined.
  mRows = std::max(rows, 1.0f);
  mCols = std::max(cols, 1.0f);
  mSize = size;
  mSpace = space;
  SetMat(mat);
}

void Font::SetMat(Mat* mat) {
  mMat = mat;
  mGlyphTable.clear();
}

void Font::SetSize(float size) {
  mSize = size;
  mGlyphTable.clear();
}

Font::Glyph Font::GlyphOf(char character) {
  if (mGlyphTable.empty()) BuildGlyphTable();
  const auto found = mGlyphTable.find(character);
  return found == mGlyphTable.end() ? Glyph() : found->second;
}

void Font::GlyphUV(char character, Vector2& topLeft, Vector2& bottomRight) {
  const Glyph glyph = GlyphOf(character);
  topLeft = {glyph.uLeft, glyph.vTop};
  bottomRight = {glyph.uRight, glyph.vBottom};
}

void Font::BuildGlyphTable() {
  const int perRow = host::ToInt(mCols);
  int row = 0, col = 0;
  for (int cell = 0; cell < mCharSet.Length(); ++cell) {
    // A character that occurs twice in the set keeps its last cell. With 4 columns, the fifth
    // character lies in row 1, column 0.
    mGlyphTable[mCharSet[cell]] = MeasureGlyph(row, col);
    if (++col == perRow) {
      col = 0;
      ++row;
    }
  }
}

Font::Glyph Font::MeasureGlyph(int row, int col) const {
  Tex* tex = mMat && !mMat->Stages().empty() ? mMat->Stages().front().GetTex() : nullptr;
  if (!tex) return {};
  // A grid without rows or columns, or a cell narrower than a pixel, has nothing to measure by.
  if (mRows == 0 || mCols == 0) return {};
  Ink ink;
  if (const ACanvas* canvas = tex->LockImage(0, Tex::Lock::Read)) {
    ink = FindInk(*canvas, row, col, mRows, mCols);
    tex->UnlockImage();
  }
  if (ink.cellWidth == 0) return {};
  const auto cell = static_cast<float>(ink.cellWidth);
  // Take a cell of 16 pixels that starts at 48, with ink in 50 to 57: `inked` is 0.5, and at size
  // 10 the glyph is 5 wide. In column 3 of 16, uLeft is (3 + 2 / 16) / 16 = 0.1953125, which is
  // pixel 50 of 256, and uRight lies 0.5 / 16 further on. A cell that is all ink is as wide as a
  // line is high, whatever its shape in pixels.
  const float inked = (static_cast<float>(ink.right) - static_cast<float>(ink.left)) / cell;
  const float uLeft = (col + (ink.left - ink.x0) / cell) / mCols, vTop = row / mRows;
  return {mSize * inked, uLeft, vTop, uLeft + inked / mCols, vTop + 1 / mRows};
}

}  // namespace Rnd
