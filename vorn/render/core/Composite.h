#pragma once

#include "vorn/render/core/Object.h"

namespace Rnd {

/// The base of a class with several interfaces. Each operation runs on all of them, in the order of the list,
/// which is therefore the order of their records. `Print` starts with the object's own dump.
template <class... Interfaces>
class Composite : public Interfaces... {
 public:
  void Print(Debug& out) const override {
    Object::Print(out);
    (Interfaces::Print(out), ...);
  }
  void Save(Stream& out) const override { (Interfaces::Save(out), ...); }
  void Load(Stream& in) override { (Interfaces::Load(in), ...); }
  void Copy(const Object* source, int flags) override { (Interfaces::Copy(source, flags), ...); }
  void Replace(Object* from, Object* to) override { (Interfaces::Replace(from, to), ...); }

 protected:
  Composite() {}
};

}  // namespace Rnd
