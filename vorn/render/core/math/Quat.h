#pragma once

#include "vorn/render/core/math/Transform.h"

/// A rotation as a unit quaternion, with `w` the scalar part. No operation renormalises by itself.
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;

  bool operator==(const Quat&) const = default;

  static constexpr Quat Identity() { return {}; }
  static Quat FromEuler(const Vector3& angles);
  /// `axis` has unit length.
  static Quat FromAxisAngle(const Vector3& axis, float angle);
  static Quat FromMatrix(const Matrix3& rotation);

  /// Along the shorter arc. A `t` outside 0 to 1 extrapolates.
  static Quat Slerp(const Quat& from, const Quat& to, float t);
  /// The Hamilton product.
  static Quat Multiply(const Quat& a, const Quat& b);

  Matrix3 ToMatrix() const;
  void ToAxisAngle(Vector3& axis, float& angle) const;
  /// Multiplied by the rotation about `rotation` whose angle is that vector's length.
  Quat RotateByVector(const Vector3& rotation) const;
  void Normalize();
};
