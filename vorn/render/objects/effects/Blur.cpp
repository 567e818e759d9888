/*
 * Draws a mesh or text and then older positions of it as ever fainter copies. DrawShowing draws
 * the source, and DrawTrail redraws it at each place in the trail by moving that same object and
 * lowering the alpha of its material, so both are borrowed and must be put back. DrawTrail also
 * records the present place once every mRate draws.
 */
#include "vorn/render/objects/effects/Blur.h"

#include <algorithm>

#include "vorn/render/objects/Placement.h"
#include "vorn/render/objects/material/Mat.h"
#include "vorn/render/objects/mesh/Mesh.h"
#include "vorn/render/objects/text/Font.h"
#include "vorn/render/objects/text/Text.h"

namespace Rnd {
namespace {

constexpr int kRevision = 2;

}  // namespace

Blur::Blur(const ZuStr& name) : Object(name) {}

Blur::~Blur() { NotifyDeleted(); }

void Blur::Print(Debug& out) const {
  Object::Print(out);
  Drawable::Print(out);
  if (out.DetailLevel() < 1) return;
  out << "[Blur]\nmesh:" << mMesh << " length:" << mLength << " rate:" << mRate;
  out << "\nfalloff:" << mFalloff << " text:" << mText << "\n";
}

void Blur::Save(Stream& out) const {
  Drawable::Save(out << kRevision);
  out << mMesh << mLength << mRate << mFalloff << mText;
}

void Blur::Load(Stream& in) {
  const auto revision = ReadRevision(in, kRevision, kClassName);
  if (!revision) return;
  Drawable::Load(in);
  in >> mMesh;
  // The setters bring file values into range: a rate of 0 becomes 1, so DrawTrail never divides by
  // a zero rate.
  SetLength(ReadValue<int32_t>(in));
  SetRate(ReadValue<int32_t>(in));
  if (*revision >= 1) in >> mFalloff;
  if (*revision >= 2) in >> mText;
}

void Blur::Copy(const Object* source, int flags) {
  const auto& from = dynamic_cast<const Blur&>(*source);
  Drawable::Copy(source, flags);
  mMesh = from.mMesh;
  mText = from.mText;
  mLength = from.mLength;
  mRate = from.mRate;
  mFalloff = from.mFalloff;
  // The old places belong to the former source and may outnumber the new length.
  ClearTrail();
}

void Blur::Replace(Object* from, Object* to) {
  Drawable::Replace(from, to);
  ReplaceRefs(from, to, mMesh, mText);
}

bool Blur::DrawShowing() {
  // A file may list this object among the draws of its own source.
  if (std::exchange(mDrawing, true)) return true;
  // A length of zero gives no material and so no trail, which also keeps zero out of DrawTrail's
  // division.
  Mat* mat = mLength > 0 ? FadingMat() : nullptr;
  if (mText) {
    mText->Draw();
    if (mat) DrawTrail(*mText, *mText, *mat);
  } else if (mMesh) {
    mMesh->Draw();
    // The copies are the mesh itself, so its depth mode is remembered here and restored after the
    // trail.
    const Mesh::ZMode zMode = mMesh->GetZMode();
    mMesh->SetZMode(Mesh::ZMode::ZReadOnly, mMesh->GetZFunc());
    if (mat) DrawTrail(*mMesh, *mMesh, *mat);
    mMesh->SetZMode(zMode, mMesh->GetZFunc());
  }
  // A return added above without this reset would stop the blur from ever drawing again.
  mDrawing = false;
  return true;
}

Mat* Blur::FadingMat() const {
  Mat* textMat = mText && mText->GetFont() ? mText->GetFont()->GetMat() : nullptr;
  // A text without a font or material gets no trail, even if the mesh has a material.
  if (mText && !textMat) return nullptr;
  return mMesh ? mMesh->GetMat() : textMat;
}

void Blur::DrawTrail(Drawable& source, Transformable& place, Mat& mat) {
  --mCountdown;
  const float ownAlpha = mat.Alpha();
  const float fadePerDraw = ownAlpha * mFalloff / (static_cast<float>(mLength) * static_cast<float>(mRate));
  // With alpha 1, falloff 1, length 4 and rate 2, a draw fades by 0.125. At countdown 1 the copies
  // get 0.875, 0.625, 0.375 and 0.125; at countdown 0 they get 0.75, 0.5, 0.25 and 0. The new
  // sample then moves each copy back a place, so the next draw goes on from 0.75 to 0.625 without
  // a jump.
  float alpha = ownAlpha * mFalloff - fadePerDraw * static_cast<float>(mRate - mCountdown);
  Placement placement(place);
  for (const Transform& xfm : mTrail) {
    if (xfm != placement.Home()) {
      mat.SetAlpha(alpha);
      placement.MoveTo(xfm);
      source.Draw();
    }
    // Lowered for a skipped copy too, as the fade goes by place in the trail.
    alpha -= fadePerDraw * static_cast<float>(mRate);
  }
  mat.SetAlpha(ownAlpha);

  if (mCountdown > 0) return;
  // Testing for equality is enough because the trail grows by one at a time and is emptied when
  // the length changes.
  if (std::ssize(mTrail) == mLength) mTrail.pop_back();
  mTrail.push_front(placement.Home());
  mCountdown = mRate;
}

void Blur::SetMesh(Mesh* mesh) {
  mMesh = mesh;
  ClearTrail();
}

void Blur::SetText(Text* text) {
  mText = text;
  ClearTrail();
}

void Blur::SetLength(int length) {
  mLength = std::max(length, 0);
  ClearTrail();
}

void Blur::SetRate(int rate) {
  mRate = std::max(rate, 1);
  ClearTrail();
}

}  // namespace Rnd
