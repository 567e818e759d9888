#pragma once

#include "vorn/render/core/ChildList.h"

namespace Rnd {

/// An object with a place in space, which carries the transformables of its list.
/// A change shows in the world transforms when `UpdateWorldXfm` next reaches the object from a root.
class Transformable : public virtual Object {
 public:
  /// The axes about which the object turns to face the camera. The `Scale` forms keep its size as it does.
  enum class Constraint : int32_t {
    None = 0,
    X = 1,
    Y = 2,
    Z = 4,
    XZ = 8,
    XYZ = 16,
    SimpleXYZ = 32,    ///< Takes the camera's own orientation.
    LocalRotate = 64,  ///< Does not face the camera, and inherits only its parent's position.
    ScaleX = 0x81,
    ScaleY = 0x82,
    ScaleZ = 0x84,
    ScaleXZ = 0x88,
    ScaleXYZ = 0x90,
    ScaleSimpleXYZ = 0xA0,
  };

  static Transformable* Find(const ZuStr& name) { return Manager::Find<Transformable>(name); }

  const Transform& LocalXfm() const { return mLocalXfm; }
  void SetLocalXfm(const Transform& xfm);
  void SetLocalRot(const Matrix3& rot) { SetLocalXfm({rot, mLocalXfm.pos}); }
  void SetLocalPos(const Vector3& pos) { SetLocalXfm({mLocalXfm.rot, pos}); }
  /// The point of the object's own space that sits at its position.
  const Vector3& Origin() const { return mOrigin; }
  void SetOrigin(const Vector3& origin);
  Constraint TransConstraint() const { return mConstraint; }
  virtual void SetTransConstraint(Constraint constraint);

  /// Brings this subtree up to date, and answers whether this object's world transform was recomputed.
  virtual bool UpdateWorldXfm(const Transformable* parent = nullptr, bool force = false);
  bool NeedUpdate() const { return mNeedUpdate; }
  void SetNeedUpdate() { mNeedUpdate = true; }
  const Transform& WorldXfm() const { return mWorldXfm; }
  /// What the object is drawn with: its world transform, constrained against the current camera if there is one.
  Transform ConstrainedXfm() const;
  Transform ConstrainedXfm(const Transform& camera) const;

  const ChildList<Transformable>& TransList() const { return mTransList; }
  void AddTrans(Transformable* child);
  void RemoveTrans(const Transformable* child) { mTransList.Remove(child); }
  void ClearTrans() { mTransList.Clear(); }
  Transformable* TransParent() const { return mTransList.FindParent(); }

  void Print(Debug& out) const override;
  void Save(Stream& out) const override;
  void Load(Stream& in) override;
  void Copy(const Object* source, int flags) override;
  void Replace(Object* from, Object* to) override { mTransList.Replace(from, to); }

 protected:
  Transformable() {}

 private:
  Transform ComputeWorldXfm(const Transformable* parent) const;

  ChildList<Transformable> mTransList{this, &Transformable::mTransList};
  Transform mLocalXfm;
  Transform mWorldXfm;
  Vector3 mOrigin;
  bool mNeedUpdate = true;
  Constraint mConstraint = Constraint::None;
};

}  // namespace Rnd
