/*
 * Draws a tree of objects, parent before children, and stores the part of their state that belongs
 * to drawing. The callback or `DrawShowing` decides for each object whether its list follows.
 */
#include "vorn/render/core/Drawable.h"

namespace Rnd {
namespace {

constexpr int kRevision = 0;

}  // namespace

void Drawable::Draw() {
  if (!mShowing) return;
  const bool drawChildren = GetCallback() ? GetCallback()->Draw(this) : DrawShowing();
  if (drawChildren) mDraws.ForEach([](Drawable& child) { child.Draw(); });
}

// An empty list has no element 0 to read; the null makes `Add` append instead.
void Drawable::AddDrawFirst(Drawable* child) { mDraws.Add(child, mDraws.empty() ? nullptr : mDraws[0]); }

void Drawable::Print(Debug& out) const {
  if (out.DetailLevel() <= 0) return;
  out << "[Drawable]\nshow:" << mShowing << " highlight:" << mHighlight;
  PrintList(out << " draws:", mDraws) << "\n";
}

void Drawable::Save(Stream& out) const {
  out << kRevision << mShowing;
  mDraws.Save(out);
}

void Drawable::Load(Stream& in) {
  ReadPartRevision(in, kRevision, "Drawable");
  in >> mShowing;
  mDraws.Load(in);
}

void Drawable::Copy(const Object* source, int flags) {
  const auto& other = dynamic_cast<const Drawable&>(*source);
  // The highlight is left out here and in the record, so the target keeps its own.
  mShowing = other.mShowing;
  mDraws.Copy(other.mDraws, flags);
}

}  // namespace Rnd
