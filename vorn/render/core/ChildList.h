#pragma once

#include <vector>

#include "vorn/render/core/Ref.h"

namespace Rnd {

/// The children of one of the four interfaces, in order: `for (Drawable* child : view->Draws())`.
/// No object is its own descendant; a link that would make it so is noticed and dropped. A name in a file that finds
/// no object leaves a null entry, until the next `Replace`.
template <class Part>
class ChildList {
 public:
  /// `member` is where every `Part` keeps this list.
  ChildList(Part* parent, ChildList Part::*member) : mParent(parent), mMember(member) {}

  auto begin() const { return mChildren.begin(); }
  auto end() const { return mChildren.end(); }
  size_t size() const { return mChildren.size(); }
  bool empty() const { return mChildren.empty(); }
  Part* operator[](size_t index) const { return mChildren[index]; }
  bool Contains(const Part* child) const;

  /// Skips null entries, and lets `visit` change the list.
  template <class Visit>
  void ForEach(Visit visit) const {
    for (size_t index = 0; index < size(); ++index) {
      if (Part* child = mChildren[index]) visit(*child);
    }
  }

  /// At the end when `before` is null or not listed. A child that is listed already is noticed and not added. A null
  /// child is an entry like the others, which takes no reference and is saved as an empty name.
  bool Add(Part* child, const Part* before = nullptr);
  void Remove(const Part* child);
  void Clear() { mChildren.clear(); }
  /// Towards the end for positive `steps`, stopping at either end.
  void Move(const Part* child, int steps);

  /// The first referrer that lists this list's own object as a child.
  Part* FindParent() const;
  /// Every object below, each once, depth first.
  std::vector<Part*> Descendants() const;

  void Save(Stream& out) const { WriteList(out, mChildren); }
  void Load(Stream& in);
  /// Does nothing without `kCopyChildren`.
  void Copy(const ChildList& source, int flags);
  void Replace(Object* from, Object* to);

 private:
  /// `child`, or null if it would close a cycle.
  Part* Admit(Part* child) const;
  void Assign(const std::vector<Part*>& children);
  void NotifyListed(const Object* child) const;

  Part* mParent;
  ChildList Part::*mMember;
  std::vector<Ref<Part>> mChildren;
};

}  // namespace Rnd
