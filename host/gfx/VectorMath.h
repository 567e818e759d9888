#pragma once

// Four-float vectors and matrices. Vectors are rows: `v * a * b` applies a first, and row 3 holds the translation.

#include <array>
#include <cstdint>

#include "host/gfx/Quadword.h"

namespace host::gfx {

struct alignas(16) Vector {
  float x = 0;
  float y = 0;
  float z = 0;
  float w = 0;

  constexpr Vector operator+(const Vector& v) const { return {x + v.x, y + v.y, z + v.z, w + v.w}; }
  constexpr Vector operator-(const Vector& v) const { return {x - v.x, y - v.y, z - v.z, w - v.w}; }
  constexpr Vector operator*(const Vector& v) const { return {x * v.x, y * v.y, z * v.z, w * v.w}; }
  constexpr Vector operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
  constexpr bool operator==(const Vector&) const = default;
};

/// The unit matrix unless told otherwise.
struct Matrix {
  std::array<Vector, 4> rows{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

  constexpr Vector& operator[](int row) { return rows[row]; }
  constexpr const Vector& operator[](int row) const { return rows[row]; }
  constexpr bool operator==(const Matrix&) const = default;
};

/// A quadword's four floats, and the quadword of a vector's.
inline Vector ToVector(const Quadword& q) { return {q.Float(0), q.Float(1), q.Float(2), q.Float(3)}; }
inline Quadword ToQuadword(const Vector& v) { return Quadword::OfFloats(v.x, v.y, v.z, v.w); }

constexpr Vector operator*(const Vector& v, const Matrix& m) {
  return m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3] * v.w;
}
constexpr Matrix operator*(const Matrix& a, const Matrix& b) { return {{a[0] * b, a[1] * b, a[2] * b, a[3] * b}}; }

/// These three work on x, y and z.
constexpr float Dot(const Vector& a, const Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vector Cross(const Vector& a, const Vector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}
/// Keeps w. A zero vector stays zero.
Vector Normalised(const Vector& v);

Matrix Transposed(const Matrix& m);
/// The inverse of a rotation with a translation.
Matrix RigidInverse(const Matrix& m);
Matrix Translation(const Vector& offset);
/// About z, then y, then x, by the angles (in radians) of those fields.
Matrix Rotation(const Vector& angles);

/// From the world to the view of a camera that looks along `forward` (its z), with `down` towards its y.
Matrix CameraMatrix(const Vector& position, const Vector& forward, const Vector& down);
/// From a normal to the strengths of three lights that shine along the given directions; w passes.
Matrix NormalLightMatrix(const Vector& first, const Vector& second, const Vector& third);

struct ViewScreen {
  float distance;  ///< from the eye to the screen, in pixels
  float aspectX, aspectY;
  float centreX, centreY;
  float minDepth, maxDepth;  ///< what the far and the near plane map to
  float nearPlane, farPlane;
};
Matrix ViewScreenMatrix(const ViewScreen& view);

/// `point * m`, divided by its w, with all four fields in sixteenths.
std::array<int32_t, 4> Project(const Vector& point, const Matrix& m);

}  // namespace host::gfx
