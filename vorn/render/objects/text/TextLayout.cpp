// How a text becomes a mesh, and where its characters end up. It lies in the x-z plane, with z up.

#include <algorithm>

#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Font.h"
#include "vorn/render/objects/text/Text.h"
#include "vorn/render/objects/text/WordWrap.h"

namespace Rnd {
namespace {

constexpr int kVertsPerGlyph = 4;

/// The share of the text's width that lies left of its origin.
float ShareLeft(int align) { return align & Text::kCenter ? 0.5f : align & Text::kRight ? 1 : 0; }

/// The share of the text's height that lies above its origin.
float ShareAbove(int align) { return align & Text::kMiddle ? 0.5f : align & Text::kBottom ? 1 : 0; }

}  // namespace

void Text::Sync() {
  // Without a font there is nothing to measure by, so the text stays unwrapped. mText must be
  // ready before MakeMesh lays it out.
  mText = mWordWrap && mFont ? ZuStr(WordWrap(*mFont, mWrapWidth).Wrap(mPreWrapText)) : mPreWrapText;
  MakeMesh();
}

void Text::MakeMesh() {
  // The old mesh goes before the checks, so that an early return leaves the text without one.
  mMesh.reset();
  if (!Showing() || !mFont || mFont->GetType() != Font::FontType::Material) return;
  mMesh = Mesh::MakeInternal(*this);
  mMesh->SetTransConstraint(TransConstraint());
  mMesh->SetMat(mFont->GetMat());
  ApplyZTest();

  // This counts in lines: three lines aligned to the middle have their tops at 1.5, 0.5 and -0.5,
  // each times the font's size.
  float top = ShareAbove(mAlign) * NumLines();
  for (std::string_view rest = mText; !rest.empty(); --top) {
    const std::string_view line = rest.substr(0, rest.find('\n'));
    LayoutLine(line, top * mFont->Size());
    // The extra 1 skips the line break. The last line may have none, and remove_prefix must not go
    // past the end.
    rest.remove_prefix(std::min(line.size() + 1, rest.size()));
  }
  mMesh->SyncAll();
  mMesh->FacesChanged();
  mMesh->UpdateWorldXfm(this, true);
}

void Text::LayoutLine(std::string_view line, float top) {
  float width = 0;
  // The gap after the last glyph counts too. Two glyphs of width 3 with a space of 1 make 8, so a
  // centred line starts at -4 and its last glyph ends at 3.
  for (const char character : line) width += mFont->CharWidth(character) + mFont->Space();

  const float bottom = top - mFont->Size();
  float left = -ShareLeft(mAlign) * width;
  std::vector<Mesh::Vert>& verts = mMesh->Verts();
  for (const char character : line) {
    // A quad goes in whole or not at all. Later lines stop here as well, so a long text is cut off
    // at the mesh's limit.
    if (verts.size() + kVertsPerGlyph > Mesh::kMaxVerts) return;
    const Font::Glyph glyph = mFont->GlyphOf(character);
    const float right = left + glyph.width;
    const int first = static_cast<int>(verts.size());
    // CharPos relies on this order, top left first and top right last, and on each character
    // before the limit having a quad, even one of no width.
    verts.push_back({.p = {left, 0, top}, .c = mColor, .t1 = {glyph.uLeft, glyph.vTop}});
    verts.push_back({.p = {left, 0, bottom}, .c = mColor, .t1 = {glyph.uLeft, glyph.vBottom}});
    verts.push_back({.p = {right, 0, bottom}, .c = mColor, .t1 = {glyph.uRight, glyph.vBottom}});
    verts.push_back({.p = {right, 0, top}, .c = mColor, .t1 = {glyph.uRight, glyph.vTop}});
    mMesh->AddFace(first, first + 1, first + 2);
    mMesh->AddFace(first, first + 2, first + 3);
    left += glyph.width + mFont->Space();
  }
}

Vector3 Text::CharPos(int index) const {
  if (!mMesh || !mFont || mMesh->Verts().empty()) return {};
  const std::vector<Mesh::Vert>& verts = mMesh->Verts();
  const bool isGlyph = index >= 0 && index < std::ssize(verts) / kVertsPerGlyph;
  Vector3 position = isGlyph ? verts[index * kVertsPerGlyph].p : verts.back().p + Vector3{mFont->Space(), 0, 0};
  position.z -= ShareAbove(mAlign) * mFont->Size();
  return position;
}

float Text::TextWidth(std::string_view text, int count) const {
  // A negative count would become a huge length in substr. One beyond the end is cut to the text.
  if (!mFont || count < 1) return 0;
  float width = 0;
  for (const char character : text.substr(0, count)) width += mFont->CharWidth(character);
  return width;
}

int Text::NumLines() const { return 1 + static_cast<int>(std::ranges::count(mText, '\n')); }

void Text::VerticalExtent(float& top, float& bottom) const {
  const float height = mFont ? NumLines() * mFont->Size() : 0;
  top = ShareAbove(mAlign) * height;
  bottom = top - height;
}

}  // namespace Rnd
