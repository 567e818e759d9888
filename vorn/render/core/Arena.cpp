/*
 * Works out, from the current frame, how many cycles a section has completed and where it stands
 * in the present one, and shows, hides, moves and sorts the views accordingly. UpdateFrame does
 * this and refills the draw order that DrawShowing later walks. A teleporting view stands its loop
 * count times the loop distance from its base place, so setters that change the distance, the
 * cycle length or a window first take the loops back to 0. Updating, drawing, transforming and
 * colliding share one reentry flag, so an arena reached again through its own views returns at
 * once.
 */
#include "vorn/render/core/Arena.h"

#include <algorithm>
#include <cmath>

#include "host/base/Float.h"
#include "vorn/render/core/Reentry.h"

namespace Rnd {
namespace {

constexpr int kRevision = 4;
// Revision 0 has the shortest section: a view, a frame and a loop, without the fields added later.
constexpr int kSmallestSectionBytes = 9;

}  // namespace

void Arena::SetLoopDist(const Vector3& distance) {
  if (distance == mLoopDist) return;
  // The views go back while mLoopDist still holds the distance they were moved by; with the new
  // one they would miss their base places.
  ResetSections(0);
  mLoopDist = distance;
  UpdateFrame(FilteredFrame());
}

void Arena::SetLoopFrames(float frames) {
  if (!AcceptLoopFrames(frames) || frames == mLoopFrames) return;
  ResetSections(0);
  mLoopFrames = frames;
  UpdateFrame(FilteredFrame());
}

// The cycle length is a divisor in UpdateSection, so 0 must not reach mLoopFrames from a setter or
// from a stream.
bool Arena::AcceptLoopFrames(float frames) {
  if (frames == 0) DebugNotify(TheDebug, "Can't set frames = 0\n");
  return frames != 0;
}

void Arena::SetNumSections(int count) {
  count = std::max(count, 0);
  // Views about to be dropped return to their base places while their sections and references
  // still exist.
  ResetSections(count);
  mSections.resize(count);
  std::vector<View*> released;
  for (int index = count; index < std::ssize(mViews); ++index) released.push_back(mViews[index]);
  mViews.resize(count);
  mDrawOrder.resize(count);
  // This has to follow the resize, because ForgetDrawn leaves a view alone while mViews still
  // holds it.
  for (const View* view : released) ForgetDrawn(view);
}

void Arena::SetSectionView(int index, View* view) {
  // Puts the outgoing view, if there is one, back at its base place before its slot is
  // overwritten.
  SetLoop(index, 0);
  View* released = mViews[index];
  mViews[index] = view;
  ForgetDrawn(released);
  UpdateSection(index);
}

void Arena::ForgetDrawn(const View* released) {
  // Two sections may hold the same view, so its draw entries stay until the last of them lets go.
  if (!released || std::ranges::find(mViews, released) != mViews.end()) return;
  for (DrawEntry& entry : mDrawOrder) {
    if (entry.view == released) entry.view = nullptr;
  }
}

void Arena::SetSectionFrames(int index, float start, float end) {
  SetLoop(index, 0);
  mSections[index].frame = end;
  mSections[index].delta = end - start;
  UpdateSection(index);
}

void Arena::SetTeleport(int index, bool teleport) {
  Section& section = mSections[index];
  if (std::exchange(section.teleport, teleport) == teleport || !mViews[index]) return;
  // Turning the flag on applies the cycles counted so far and turning it off takes them back: at
  // loop 3 the view moves by 3 or by -3 distances.
  MoveView(index, static_cast<float>(section.loop) * (teleport ? 1 : -1));
}

// Moves the view by the difference alone: from loop 2 to loop 5 it goes 3 distances on. The count
// also changes without teleport, so that SetTeleport can catch up later. The 64-bit subtraction
// keeps two far apart counts from overflowing.
void Arena::SetLoop(int index, int loop) {
  Section& section = mSections[index];
  if (!mViews[index] || loop == section.loop) return;
  if (section.teleport) MoveView(index, static_cast<float>(int64_t{loop} - section.loop));
  section.loop = loop;
}

void Arena::ResetSections(int first) {
  for (int index = first; index < NumSections(); ++index) SetLoop(index, 0);
}

void Arena::MoveView(int index, float loops) {
  mViews[index]->SetLocalPos(mViews[index]->LocalXfm().pos + mLoopDist * loops);
}

void Arena::UpdateSection(int index) {
  View* view = mViews[index];
  if (!view) return;
  const Section& section = mSections[index];
  // The count goes up exactly when the window ends. With a cycle of 1000 and a window from 200 to
  // 500, frame 1300 gives floor(0.8) + 1 = 1 and a local frame of 300, which shows. Frame 1500
  // gives loop 2 and a local frame of -500, so the view is hidden and already moved on for its
  // next window.
  SetLoop(index, host::ToInt(std::floor((FilteredFrame() - section.frame) / mLoopFrames) + 1));
  const float local = FilteredFrame() - static_cast<float>(section.loop) * mLoopFrames;
  if (SectionStart(index) <= local && local < section.frame) {
    view->SetFrame(local);
    view->SetShowing(true);
  } else if (view->Showing()) {
    // Reached just on the change from showing to hidden, so the animation is not restarted on
    // every hidden frame.
    view->SetShowing(false);
    view->StartAnim();
  }
}

// Places the window on the timeline across cycles: an end of 500, a length of 300 and loop 1 in a
// cycle of 1000 give 1200 by start or 1500 by end.
float Arena::SortKey(int index) const {
  const Section& section = mSections[index];
  const float end = section.frame + static_cast<float>(section.loop) * mLoopFrames;
  // A NaN key would break the strict ordering that the sort requires.
  return host::Finite(section.sortStart ? end - section.delta : end);
}

// The argument is unused; the sections follow FilteredFrame.
void Arena::UpdateFrame(float) {
  const Reentry reentry(mInSections);
  if (reentry.Nested()) return;
  mDrawOrder.resize(mSections.size());
  for (int index = 0; index < NumSections(); ++index) {
    UpdateSection(index);
    mDrawOrder[index] = {mViews[index], SortKey(index)};
  }
  // Largest key first; sections with equal keys stay in index order.
  std::ranges::stable_sort(mDrawOrder, std::ranges::greater(), &DrawEntry::key);
}

bool Arena::DrawShowing() {
  const Reentry reentry(mInSections);
  if (reentry.Nested()) return false;
  for (const DrawEntry& entry : mDrawOrder) {
    if (entry.view) entry.view->Draw();
  }
  return true;
}

bool Arena::UpdateWorldXfm(const Transformable* parent, bool force) {
  const Reentry reentry(mInSections);
  if (reentry.Nested()) return false;
  // The arena's own transform comes first, since the views build on it, and its change forces
  // theirs.
  const bool changed = Transformable::UpdateWorldXfm(parent, force);
  for (View* view : mViews) {
    if (view && view->Showing()) view->UpdateWorldXfm(this, changed);
  }
  return changed;
}

void Arena::Collide(const Segment& segment, HitList& hits) {
  const Reentry reentry(mInSections);
  if (reentry.Nested()) return;
  for (View* view : mViews) {
    if (view && view->Showing()) view->Collide(segment, hits);
  }
}

void Arena::Print(Debug& out) const {
  Object::Print(out);
  Animatable::Print(out);
  Transformable::Print(out);
  Drawable::Print(out);
  Collideable::Print(out);
  if (out.DetailLevel() <= 0) return;
  out << "[Arena]\nloopDist:" << mLoopDist << " loopFrames:" << mLoopFrames << "\nsections:" << NumSections();
  for (int index = 0; index < NumSections(); ++index) {
    const Section& section = mSections[index];
    out << "\n\tview:" << mViews[index].Get() << " frame:" << section.frame << " loop:" << section.loop;
    out << "\n\tdelta:" << section.delta << " teleport:" << section.teleport << " sortStart:" << section.sortStart;
  }
  out << "\n";
}

void Arena::Save(Stream& out) const {
  Composite::Save(out << kRevision);
  out << mLoopDist << mLoopFrames << NumSections();
  for (int index = 0; index < NumSections(); ++index) {
    // The loop count is stored because the views' present positions already include it. The field
    // order must match Load.
    const Section& section = mSections[index];
    out << mViews[index] << section.frame << section.loop << section.delta << section.teleport << section.sortStart;
  }
}

void Arena::Load(Stream& in) {
  const std::optional<int> revision = ReadRevision(in, kRevision, kClassName);
  if (!revision) return;
  if (*revision == 1) Animatable::Load(in);
  if (*revision >= 2) Composite::Load(in);

  // Read into a local, so that a stored 0 is refused and the present length stays.
  float loopFrames = mLoopFrames;
  in >> mLoopDist >> loopFrames;
  if (AcceptLoopFrames(loopFrames)) mLoopFrames = loopFrames;
  // Clearing before the resize leaves only null entries, so nothing is drawn from old pointers
  // before the next frame update.
  mDrawOrder.clear();
  mSections.resize(ReadCount(in, kSmallestSectionBytes));
  mViews.resize(mSections.size());
  mDrawOrder.resize(mSections.size());
  for (int index = 0; index < NumSections(); ++index) {
    Section& section = mSections[index];
    in >> mViews[index] >> section.frame >> section.loop;
    // A field that an older revision lacks keeps the section's present value, which is the default
    // for a new section.
    if (*revision >= 1) in >> section.delta;
    if (*revision >= 3) in >> section.teleport;
    if (*revision >= 4) in >> section.sortStart;
  }
}

void Arena::Copy(const Object* source, int flags) {
  Composite::Copy(source, flags);
  const auto& other = dynamic_cast<const Arena&>(*source);
  mLoopDist = other.mLoopDist;
  mLoopFrames = other.mLoopFrames;
  mSections = other.mSections;
  mViews = other.mViews;
  // The entries start out null, so the copy draws no section until its first frame update.
  mDrawOrder.assign(mSections.size(), {});
}

void Arena::Replace(Object* from, Object* to) {
  Composite::Replace(from, to);
  mViews.Replace(from, to);
  // The draw order takes the new view at the next frame update.
  for (DrawEntry& entry : mDrawOrder) {
    if (entry.view && entry.view == from) entry.view = nullptr;
  }
}

}  // namespace Rnd
