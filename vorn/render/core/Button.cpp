/*
 * Uses the state as an index into a table of materials and a table of fonts, and passes the
 * entries found to the mesh and the text. Changing the state, the target or the current state's
 * entry applies the result at once, while loading and copying only store it.
 */
#include "vorn/render/core/Button.h"

#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Font.h"
#include "vorn/render/objects/text/Text.h"

namespace Rnd {
namespace {

constexpr int kRevision = 0;

}  // namespace

void Button::SetState(int state) {
  if (std::exchange(mState, state) == state) return;
  ApplyMat();
  ApplyFont();
}

void Button::SetShowing(bool showing) {
  if (mMesh) mMesh->SetShowing(showing);
  if (mText) mText->SetShowing(showing);
}

void Button::SetMesh(Mesh* mesh) {
  mMesh = mesh;
  ApplyMat();
}

void Button::SetText(Text* text) {
  mText = text;
  ApplyFont();
}

void Button::SetStateMat(int state, Mat* mat) {
  if (state < 0 || state >= std::ssize(mMats)) return;
  mMats[state] = mat;
  // An entry for another state waits in the table until SetState selects it.
  if (state == mState) ApplyMat();
}

void Button::SetStateFont(int state, Font* font) {
  if (state < 0 || state >= std::ssize(mFonts)) return;
  mFonts[state] = font;
  if (state == mState) ApplyFont();
}

// An empty entry is passed on as null, so it replaces the material that the mesh had.
void Button::ApplyMat() {
  if (mMesh) mMesh->SetMat(GetStateMat(mState));
}

void Button::ApplyFont() {
  if (mText) mText->SetFont(GetStateFont(mState));
}

void Button::Print(Debug& out) const {
  Object::Print(out);
  if (out.DetailLevel() <= 0) return;
  out << "[Button]\nstate: " << mState << " mesh: " << mMesh << " text: " << mText << "\n";
  out << "mats: " << mMats << "\nfonts: " << mFonts << "\n";
}

void Button::Save(Stream& out) const { out << kRevision << mState << mMesh << mText << mMats << mFonts; }

void Button::Load(Stream& in) {
  if (ReadRevision(in, kRevision, kClassName)) in >> mState >> mMesh >> mText >> mMats >> mFonts;
}

void Button::Copy(const Object* source, int) {
  const auto& other = dynamic_cast<const Button&>(*source);
  mState = other.mState;
  // If the copy shared the mesh and the text, two buttons would overwrite each other's material
  // and font.
  mMesh = nullptr;
  mText = nullptr;
  mMats = other.mMats;
  mFonts = other.mFonts;
}

void Button::Replace(Object* from, Object* to) { ReplaceRefs(from, to, mMesh, mText, mMats, mFonts); }

}  // namespace Rnd
