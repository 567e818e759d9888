/*
 * Works out where the nodes of a transform hierarchy stand, and turns constrained ones toward the
 * camera. Setters, Load and Copy only store values and mark the node, so its world transform is
 * out of date until UpdateWorldXfm next reaches it. That walk goes from parent to child,
 * recomputes marked nodes with all that hangs below them, and clears the marks. ConstrainedXfm
 * works from the stored world transform for one camera and stores nothing, so each camera can get
 * its own answer.
 */
#include "vorn/render/core/Transformable.h"

#include <utility>

#include "vorn/render/objects/camera/Cam.h"

namespace Rnd {
namespace {

using Constraint = Transformable::Constraint;
using enum Transformable::Constraint;

// Save writes this number first and Load branches on it, so a change of layout needs a higher
// number and a branch for the older files.
constexpr int kRevision = 5;
// A constraint with this bit keeps the scale of the world matrix; the remaining bits choose the
// axes.
constexpr int kKeepsScale = 0x80;

constexpr std::pair<Constraint, const char*> kConstraintNames[] = {{None, "None"},
                                                                   {X, "X"},
                                                                   {Y, "Y"},
                                                                   {Z, "Z"},
                                                                   {XZ, "XZ"},
                                                                   {XYZ, "XYZ"},
                                                                   {SimpleXYZ, "SimpleXYZ"},
                                                                   {LocalRotate, "LocalRotate"},
                                                                   {ScaleX, "ScaleX"},
                                                                   {ScaleY, "ScaleY"},
                                                                   {ScaleZ, "ScaleZ"},
                                                                   {ScaleXZ, "ScaleXZ"},
                                                                   {ScaleXYZ, "ScaleXYZ"},
                                                                   {ScaleSimpleXYZ, "ScaleSimpleXYZ"}};

const char* NameOf(Constraint constraint) {
  for (const auto& [value, name] : kConstraintNames) {
    if (value == constraint) return name;
  }
  return "";
}

// Revisions 1 and 2 store a position in this table: 4 reads as XZ, and 6 or more as None.
Constraint FromOldCode(uint32_t code) {
  constexpr Constraint kOldCodes[] = {None, X, Y, Z, XZ, XYZ};
  return code < std::size(kOldCodes) ? kOldCodes[code] : None;
}

/// `sight` runs from the camera to the object.
Matrix3 FaceCamera(Constraint axes, const Matrix3& rot, const Vector3& sight, const Matrix3& camera) {
  switch (axes) {
    // The X row stays, and the new Y row is the part of `sight` perpendicular to it.
    case X: {
      const Vector3 z = Normalize(Cross(rot.row0, sight));
      return {rot.row0, Cross(z, rot.row0), z};
    }
    // The Y row stays, so the object can only roll about it. X is made perpendicular both to that
    // row and to the cross product of the camera's X row and `sight`.
    case Y: {
      const Vector3 x = Normalize(Cross(rot.row1, Cross(camera.row0, sight)));
      return {x, rot.row1, Cross(x, rot.row1)};
    }
    // With row2 (0, 0, 1) and a sight of (3, 4, 0), x is (4, -3, 0) normalized, or (0.8, -0.6, 0),
    // and the Y row becomes (0.6, 0.8, 0), which points along the sight.
    case Z: {
      const Vector3 x = Normalize(Cross(sight, rot.row2));
      return {x, Cross(rot.row2, x), rot.row2};
    }
    case XZ:
      return Matrix3::LookAlong(sight, rot.row2);
    case XYZ:
      return Matrix3::LookAlong(sight, camera.row2);
    case SimpleXYZ:
      return camera;
    // LocalRotate ends here, as ComputeWorldXfm has already settled its rotation.
    default:
      return rot;
  }
}

}  // namespace

void Transformable::SetLocalXfm(const Transform& xfm) {
  mLocalXfm = xfm;
  mNeedUpdate = true;
}

void Transformable::SetOrigin(const Vector3& origin) {
  mOrigin = origin;
  mNeedUpdate = true;
}

void Transformable::SetTransConstraint(Constraint constraint) {
  mConstraint = constraint;
  mNeedUpdate = true;
}

void Transformable::AddTrans(Transformable* child) {
  // The child's world transform now depends on this node, though its local one has not changed.
  if (mTransList.Add(child)) child->mNeedUpdate = true;
}

bool Transformable::UpdateWorldXfm(const Transformable* parent, bool force) {
  // A parent's mark is still set while its children are visited, which is how a change spreads
  // down without `force`.
  if (force || (parent && parent->mNeedUpdate)) mNeedUpdate = true;
  if (mNeedUpdate) mWorldXfm = ComputeWorldXfm(parent);
  mTransList.ForEach([this](Transformable& child) { child.UpdateWorldXfm(this, false); });
  // The mark may be cleared only after the children have read it. The answer tells whether this
  // node was recomputed; a change in a child alone gives false.
  return std::exchange(mNeedUpdate, false);
}

// The origin is the point of the object that lands on the position: with no rotation, position (5,
// 0, 0) and origin (1, 0, 0) give (4, 0, 0).
Transform Transformable::ComputeWorldXfm(const Transformable* parent) const {
  Transform world = parent ? mLocalXfm * parent->mWorldXfm : mLocalXfm;
  // The position still follows the parent; only the parent's rotation and scale are dropped.
  if (mConstraint == LocalRotate) world.rot = mLocalXfm.rot;
  // Under a constraint the origin has to wait for the rotation that is drawn.
  if (mConstraint == None) world.pos -= mOrigin * world.rot;
  return world;
}

Transform Transformable::ConstrainedXfm() const {
  const Cam* cam = Cam::Current();
  return cam ? ConstrainedXfm(cam->WorldXfm()) : mWorldXfm;
}

Transform Transformable::ConstrainedXfm(const Transform& camera) const {
  // The origin is already taken off here, and going on would subtract it twice.
  if (mConstraint == None) return mWorldXfm;
  const int bits = static_cast<int>(mConstraint);
  const auto axes = static_cast<Constraint>(bits & ~kKeepsScale);
  // The scale is divided out before the turn and multiplied back after it; ones leave both steps
  // without effect.
  const Vector3 scale = bits & kKeepsScale ? mWorldXfm.rot.GetScale() : Vector3{1, 1, 1};
  const Matrix3 unscaled = UnscaleMatrixRows(scale, mWorldXfm.rot);
  const Matrix3 rot = ScaleMatrixRows(scale, FaceCamera(axes, unscaled, mWorldXfm.pos - camera.pos, camera.rot));
  return {rot, mWorldXfm.pos - mOrigin * rot};
}

void Transformable::Print(Debug& out) const {
  if (out.DetailLevel() <= 0) return;
  out << "[Transformable]\nlocalXfm:" << mLocalXfm << "\nworldXfm:" << mWorldXfm;
  PrintList(out << "\ntransList:", mTransList, [&](const Object* child) {
    if (child) out << child;
  });
  out << "\nbillboard:" << NameOf(mConstraint) << " origin:" << mOrigin << "\n";
}

void Transformable::Save(Stream& out) const {
  out << kRevision << mLocalXfm << mWorldXfm;
  mTransList.Save(out);
  out << mConstraint << mOrigin;
}

void Transformable::Load(Stream& in) {
  const int revision = ReadPartRevision(in, kRevision, "Transformable");
  in >> mLocalXfm >> mWorldXfm;
  mTransList.Load(in);
  // A file of revision 0 holds neither value, so the node keeps those it has.
  if (revision >= 1) {
    mConstraint = revision >= 3 ? ReadValue<Constraint>(in) : FromOldCode(ReadValue<uint32_t>(in));
    in >> mOrigin;
  }
  // These revisions carry one more bool. It is read and dropped so that whatever reads the stream
  // next starts at the right place.
  if (revision >= 2 && revision <= 4) ReadValue<bool>(in);
  mNeedUpdate = true;
}

void Transformable::Copy(const Object* source, int flags) {
  // Object is a virtual base, from which static_cast cannot go down; a source that is no
  // Transformable throws std::bad_cast.
  const auto& other = dynamic_cast<const Transformable&>(*source);
  mLocalXfm = other.mLocalXfm;
  mWorldXfm = other.mWorldXfm;
  mConstraint = other.mConstraint;
  mOrigin = other.mOrigin;
  mTransList.Copy(other.mTransList, flags);
  mNeedUpdate = true;
}

}  // namespace Rnd
