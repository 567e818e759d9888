/*
 * Keeps what a text shows and how, and passes drawing, movement and collision on to its mesh when
 * there is one. Setters that affect the layout store their value and call Sync, which turns
 * mPreWrapText into mText and rebuilds the mesh. Load and Copy end in the same call, once the
 * fields it reads are set, so the mesh and the wrapped text are derived again rather than saved or
 * copied.
 */
#include "vorn/render/objects/text/Text.h"

#include <algorithm>

#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Font.h"

namespace Rnd {
namespace {

constexpr int kRevision = 6;
constexpr float kMaxOldWrapWidth = 1000;
constexpr float kOldYScale = -0.75f;

/// Before revision 3 a record held an index into this table.
constexpr int kOldAlignments[] = {Text::kTop | Text::kLeft,      Text::kTop | Text::kCenter,
                                  Text::kTop | Text::kRight,     Text::kBottom | Text::kLeft,
                                  Text::kBottom | Text::kCenter, Text::kBottom | Text::kRight};

const char* VerticalName(int align) {
  return align & Text::kTop ? "Top" : align & Text::kMiddle ? "Middle" : align & Text::kBottom ? "Bottom" : "";
}

const char* HorizontalName(int align) {
  return align & Text::kLeft ? "Left" : align & Text::kCenter ? "Center" : align & Text::kRight ? "Right" : "";
}

}  // namespace

Text::Text(const ZuStr& name) : Object(name) {}

Text::~Text() {
  // Members are destroyed after the destructor's body, so without this line the mesh would still
  // exist during NotifyDeleted.
  mMesh.reset();
  NotifyDeleted();
}

void Text::Print(Debug& out) const {
  Composite::Print(out);
  if (out.DetailLevel() < 1) return;
  out << "[Text]\nfont:" << mFont << " align:" << VerticalName(mAlign) << HorizontalName(mAlign);
  out << "\npreWrapText:\"" << mPreWrapText << "\"";
  out << "\ncolor:" << AsColor{mColor} << " word wrap:" << mWordWrap << " wrap width:" << mWrapWidth << "\n";
  if (out.DetailLevel() >= 2) out << "text:\"" << mText << "\"mesh:" << mMesh.get() << "\n";
}

void Text::Save(Stream& out) const {
  Composite::Save(out << kRevision);
  out << mFont << mAlign << mPreWrapText << mColor << mWordWrap << mWrapWidth << mZTest;
}

void Text::Load(Stream& in) {
  const auto revision = ReadRevision(in, kRevision, kClassName);
  if (!revision) return;
  Drawable::Load(in);
  Collideable::Load(in);
  // Records before revision 2 have no transform; LoadAlignment reads a place from them instead and
  // sets the position.
  if (*revision >= 2) Transformable::Load(in);
  in >> mFont;
  LoadAlignment(in, *revision);
  in >> mPreWrapText;
  if (*revision >= 1) in >> mColor;
  LoadWrapping(in, *revision);
  if (*revision >= 5) in >> mZTest;
  Sync();
}

void Text::LoadAlignment(Stream& in, int revision) {
  if (revision >= 3) {
    in >> mAlign;
    return;
  }
  const auto index = ReadValue<uint32_t>(in);
  // The index is unsigned, so a negative one in the file also counts as too large and falls back
  // to top left.
  mAlign = kOldAlignments[index < std::size(kOldAlignments) ? index : 0];
  if (revision >= 2) return;
  const auto place = ReadValue<Vector2>(in);
  // A place of (100, 200) becomes x 100 and z -150: the old y grew downwards, while z points up.
  SetLocalPos({place.x, 0, kOldYScale * place.y});
}

void Text::LoadWrapping(Stream& in, int revision) {
  mWordWrap = false;
  mWrapWidth = kDefaultWrapWidth;
  if (revision >= 4) in >> mWordWrap >> mWrapWidth;
  // Only widths from revision 4 are corrected: -5 becomes 100, 2500 becomes 1000 and 300 stays.
  if (revision == 4) mWrapWidth = mWrapWidth < 0 ? kDefaultWrapWidth : std::min(mWrapWidth, kMaxOldWrapWidth);
  // Revision 5 also held the wrapped text. Reading it keeps the stream in step, and the Sync at
  // the end of Load replaces it.
  if (revision == 5) in >> mText;
}

void Text::Copy(const Object* source, int flags) {
  const auto& from = dynamic_cast<const Text&>(*source);
  Composite::Copy(source, flags);
  mFont = from.mFont;
  mAlign = from.mAlign;
  mPreWrapText = from.mPreWrapText;
  mWordWrap = from.mWordWrap;
  mWrapWidth = from.mWrapWidth;
  mZTest = from.mZTest;
  mColor = from.mColor;
  Sync();
}

void Text::Replace(Object* from, Object* to) {
  Composite::Replace(from, to);
  mFont.Replace(from, to);
}

void Text::SetShowing(bool showing) {
  if (showing == Showing()) return;
  // MakeMesh asks Showing(), so the state must change first. Hiding drops the mesh, while mText
  // stays ready for the next showing.
  Drawable::SetShowing(showing);
  MakeMesh();
}

void Text::SetHighlight(bool highlight) {
  Drawable::SetHighlight(highlight);
  if (mMesh) mMesh->SetHighlight(highlight);
}

bool Text::DrawShowing() {
  if (mMesh) mMesh->Draw();
  return true;
}

void Text::SetTransConstraint(Constraint constraint) {
  Transformable::SetTransConstraint(constraint);
  if (mMesh) mMesh->SetTransConstraint(constraint);
}

bool Text::UpdateWorldXfm(const Transformable* parent, bool force) {
  const bool moved = Transformable::UpdateWorldXfm(parent, force);
  if (mMesh) mMesh->UpdateWorldXfm(this, moved);
  return moved;
}

void Text::Collide(const Segment& segment, HitList& hits) {
  if (!Showing()) return;
  if (mMesh) mMesh->CollideAs(*this, segment, hits);
  Collideable::Collide(segment, hits);
}

void Text::SetText(const ZuStr& text) {
  mPreWrapText = text;
  Sync();
}

void Text::SetFont(Font* font) {
  mFont = font;
  Sync();
}

void Text::SetAlignment(int align) {
  mAlign = align;
  Sync();
}

void Text::SetWordWrap(bool wrap) {
  mWordWrap = wrap;
  Sync();
}

void Text::SetWrapWidth(float width) {
  mWrapWidth = width;
  Sync();
}

void Text::SetColor(const Vector4& color) {
  mColor = color;
  // A colour moves no vertex, so the mesh is kept. Without a mesh, the stored colour reaches the
  // vertices when LayoutLine next makes them.
  if (mMesh) mMesh->SetVertColors(color);
}

void Text::SetZTest(bool test) {
  mZTest = test;
  if (mMesh) ApplyZTest();
}

// Needs a mesh: SetZTest checks for one, and MakeMesh calls this after making it.
void Text::ApplyZTest() {
  mMesh->SetZMode(mZTest ? Mesh::ZMode::ZReadOnly : Mesh::ZMode::Disable,
                  mZTest ? Mesh::ZFunc::Less : Mesh::ZFunc::Never);
}

}  // namespace Rnd
