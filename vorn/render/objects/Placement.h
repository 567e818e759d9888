#pragma once

#include "vorn/render/core/Transformable.h"

namespace Rnd {

/// Borrows an object in order to draw it at other places, and puts it back at the end of the scope.
class Placement {
 public:
  explicit Placement(Transformable& object) : mObject(object), mLocal(object.LocalXfm()), mWorld(object.WorldXfm()) {}
  Placement(const Placement&) = delete;
  Placement& operator=(const Placement&) = delete;
  ~Placement() {
    MoveTo(mWorld);
    mObject.SetLocalXfm(mLocal);
  }

  /// The world transform at which the object was found.
  const Transform& Home() const { return mWorld; }

  void MoveTo(const Transform& world) {
    mObject.SetLocalXfm(world);
    mObject.UpdateWorldXfm();
  }

 private:
  Transformable& mObject;
  Transform mLocal;
  Transform mWorld;
};

}  // namespace Rnd
