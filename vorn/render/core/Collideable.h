#pragma once

#include <vector>

#include "vorn/render/core/ChildList.h"

namespace Rnd {

class Collideable;

struct Hit {
  Collideable* collideable = nullptr;
  /// For a segment, where along it the hit lies.
  float value = 0;
};

/// Queries only append, in the order of finding.
using HitList = std::vector<Hit>;

/// An object that answers hit queries. By itself it hands them on to the members of its list.
class Collideable : public virtual Object {
 public:
  static Collideable* Find(const ZuStr& name) { return Manager::Find<Collideable>(name); }

  virtual void Collide(const Segment& segment, HitList& hits);
  /// The screen spans 0 to 1 on both axes.
  virtual void CollideScreen(const Vector2& point, HitList& hits);

  const ChildList<Collideable>& Collides() const { return mCollides; }
  void AddCollide(Collideable* member) { mCollides.Add(member); }
  void RemoveCollide(const Collideable* member) { mCollides.Remove(member); }
  Collideable* CollideParent() const { return mCollides.FindParent(); }

  void Print(Debug& out) const override;
  void Save(Stream& out) const override;
  void Load(Stream& in) override;
  void Copy(const Object* source, int flags) override;
  void Replace(Object* from, Object* to) override { mCollides.Replace(from, to); }

 protected:
  Collideable() {}

 private:
  ChildList<Collideable> mCollides{this, &Collideable::mCollides};
};

}  // namespace Rnd
