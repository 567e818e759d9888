/*
 * Keeps an ordered list of references to an object's children, one list for each kind of part. The
 * member pointer mMember finds the same list inside a child, which lets Descendants walk down the
 * tree and FindParent look up. Adding, loading, copying and replacing go through Admit, which
 * refuses a child that would close a cycle.
 */
#include "vorn/render/core/ChildList.h"

#include <algorithm>
#include <unordered_set>

#include "vorn/render/core/Collideable.h"
#include "vorn/render/core/Drawable.h"
#include "vorn/render/core/Transformable.h"
#include "vorn/render/core/anim/Animatable.h"

namespace Rnd {
namespace {

template <class List, class Part>
auto FindChild(List& children, const Part* child) {
  return std::ranges::find(children, child, &Ref<Part>::Get);
}

}  // namespace

template <class Part>
bool ChildList<Part>::Contains(const Part* child) const {
  return FindChild(mChildren, child) != mChildren.end();
}

template <class Part>
bool ChildList<Part>::Add(Part* child, const Part* before) {
  // Admit answers null for a null child as well, so null is let past here; an empty entry is
  // allowed in the list once.
  if (child && !Admit(child)) return false;
  if (Contains(child)) {
    NotifyListed(child);
    return false;
  }
  // When `before` is not in the list, the search gives the end and the child is appended.
  mChildren.emplace(before ? FindChild(mChildren, before) : mChildren.end(), mParent, child);
  return true;
}

template <class Part>
void ChildList<Part>::Remove(const Part* child) {
  std::erase_if(mChildren, [&](const Ref<Part>& entry) { return entry.Get() == child; });
}

template <class Part>
void ChildList<Part>::Move(const Part* child, int steps) {
  const auto entry = FindChild(mChildren, child);
  if (entry == mChildren.end()) return;
  // The clamp keeps the target inside the list: from index 3, -10 steps become -3. The rotation
  // then shifts the entries between: moving B by 2 in A B C D gives A C D B.
  const auto place = entry + std::clamp<ptrdiff_t>(steps, mChildren.begin() - entry, mChildren.end() - entry - 1);
  if (place < entry) {
    std::rotate(place, entry, entry + 1);
  } else {
    std::rotate(entry, entry + 1, place + 1);
  }
}

template <class Part>
Part* ChildList<Part>::FindParent() const {
  for (Object* referrer : mParent->References()) {
    Part* candidate = dynamic_cast<Part*>(referrer);
    // A referrer may point at this object for another reason, so its own list has to confirm it.
    if (candidate && (candidate->*mMember).Contains(mParent)) return candidate;
  }
  return nullptr;
}

template <class Part>
std::vector<Part*> ChildList<Part>::Descendants() const {
  std::vector<Part*> found;
  std::unordered_set<Part*> seen;
  // Children are pushed in reverse so that the first is popped first: with B and C listed and D
  // below B, the result is B, D, C.
  std::vector<Part*> pending(mChildren.rbegin(), mChildren.rend());
  while (!pending.empty()) {
    Part* next = pending.back();
    pending.pop_back();
    // An object reachable by two paths is listed once.
    if (!next || !seen.insert(next).second) continue;
    found.push_back(next);
    const auto& below = (next->*mMember).mChildren;
    pending.insert(pending.end(), below.rbegin(), below.rend());
  }
  return found;
}

template <class Part>
void ChildList<Part>::Load(Stream& in) {
  std::vector<Part*> children(ReadCount(in));
  // Everything is read before Assign runs, so a refused child still leaves the stream in the right
  // place.
  for (Part*& child : children) child = ReadObject<Part>(in);
  Assign(children);
}

template <class Part>
void ChildList<Part>::Copy(const ChildList& source, int flags) {
  if (flags & kCopyChildren) Assign({source.begin(), source.end()});
}

template <class Part>
void ChildList<Part>::Replace(Object* from, Object* to) {
  for (Ref<Part>& entry : mChildren) {
    if (entry.Is(to)) NotifyListed(to);
    // A null, a wrong type or a would-be cycle leaves the entry empty. The empty entries go after
    // the loop, as erasing inside it would invalidate the iteration.
    if (entry.Is(from)) entry = Admit(dynamic_cast<Part*>(to));
  }
  Remove(nullptr);
}

template <class Part>
Part* ChildList<Part>::Admit(Part* child) const {
  if (!child) return nullptr;
  const std::vector<Part*> below = (child->*mMember).Descendants();
  // If the parent is already below the child, listing the child would make Descendants lead back
  // to its start.
  if (child != mParent && std::ranges::find(below, mParent) == below.end()) return child;
  DebugNotify(TheDebug, "%s in %s would form a cycle\n", child->Name().c_str(), mParent->Name().c_str());
  return nullptr;
}

template <class Part>
void ChildList<Part>::Assign(const std::vector<Part*>& children) {
  mChildren.clear();
  for (Part* child : children) {
    if (!child || Admit(child)) mChildren.emplace_back(mParent, child);
  }
}

template <class Part>
void ChildList<Part>::NotifyListed(const Object* child) const {
  DebugNotify(TheDebug, "%s already in %s\n", child ? child->Name().c_str() : "", mParent->Name().c_str());
}

// The templates are defined in this source file, so a further part type needs its own
// instantiation here.
template class ChildList<Animatable>;
template class ChildList<Collideable>;
template class ChildList<Drawable>;
template class ChildList<Transformable>;

}  // namespace Rnd
