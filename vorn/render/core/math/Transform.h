#pragma once

// Vectors are rows and matrices act from the right, so `a * b` applies `a` first.
// Euler angles turn about Y, then X, then Z, in radians.

#include "vorn/render/core/math/Vector.h"

/// Row i is the image of axis i. It starts as the identity.
struct Matrix3 {
  Vector3 row0 = {1, 0, 0};
  Vector3 row1 = {0, 1, 0};
  Vector3 row2 = {0, 0, 1};

  bool operator==(const Matrix3&) const = default;
  constexpr const Vector3& operator[](int row) const { return row == 0 ? row0 : row == 1 ? row1 : row2; }

  static Matrix3 FromEuler(const Vector3& angles);
  /// Y points along `direction`, and Z leans towards `up`.
  static Matrix3 LookAlong(const Vector3& direction, const Vector3& up);

  /// The lengths of the rows. A mirroring matrix has a negative z.
  Vector3 GetScale() const;
  /// For a matrix without scale.
  Vector3 ToEuler() const;
  void ToEulerScale(Vector3& angles, Vector3& scale) const;

  /// v × m, summed row 0, then row 1, then row 2; `out` may be `v` or a row of `m`.
  static constexpr void MultiplyVector(const Vector3& v, const Matrix3& m, Vector3& out);
  /// a × b, which applies `a` first; `out` may be `a` or `b`.
  static constexpr void Multiply(const Matrix3& a, const Matrix3& b, Matrix3& out);

  constexpr Matrix3 Transposed() const {
    return {{row0.x, row1.x, row2.x}, {row0.y, row1.y, row2.y}, {row0.z, row1.z, row2.z}};
  }
};

/// A rotation, which may hold scale, followed by a translation. It starts as the identity.
struct Transform {
  Matrix3 rot;
  Vector3 pos;

  bool operator==(const Transform&) const = default;

  /// `a` then `b`; `out` may be `a` or `b`.
  static constexpr void Multiply(const Transform& a, const Transform& b, Transform& out);
};

/// Turns a direction.
constexpr Vector3 operator*(const Vector3& v, const Matrix3& m) { return m.row0 * v.x + m.row1 * v.y + m.row2 * v.z; }
/// Carries a point.
constexpr Vector3 operator*(const Vector3& p, const Transform& xfm) { return p * xfm.rot + xfm.pos; }
constexpr Matrix3 operator*(const Matrix3& a, const Matrix3& b) { return {a.row0 * b, a.row1 * b, a.row2 * b}; }
constexpr Transform operator*(const Transform& a, const Transform& b) { return {a.rot * b.rot, a.pos * b}; }

constexpr void Matrix3::MultiplyVector(const Vector3& v, const Matrix3& m, Vector3& out) { out = v * m; }
constexpr void Matrix3::Multiply(const Matrix3& a, const Matrix3& b, Matrix3& out) { out = a * b; }
constexpr void Transform::Multiply(const Transform& a, const Transform& b, Transform& out) { out = a * b; }

constexpr Matrix3 ScaleMatrixRows(const Vector3& scale, const Matrix3& m) {
  return {m.row0 * scale.x, m.row1 * scale.y, m.row2 * scale.z};
}

/// Divides each row by its component of `scale`; nothing is divided when any of the three is 0.
Matrix3 UnscaleMatrixRows(const Vector3& scale, const Matrix3& m);

/// The rotation whose Y row has the direction of `m`'s. The Z row only decides the roll, and the X row is not read.
inline Matrix3 Vu0Orthonormalize(const Matrix3& m) { return Matrix3::LookAlong(m.row1, m.row2); }

namespace Euler {

/// Turns each angle the shorter way round.
Vector3 LerpShortest(const Vector3& a, const Vector3& b, float t);

}  // namespace Euler
