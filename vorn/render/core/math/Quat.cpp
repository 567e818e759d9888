/*
 * Converts rotations between quaternions, matrices, Euler angles and axis with angle, and combines
 * and interpolates them. The conversions follow the row-vector matrices of the transform code, but
 * products read the other way round: the right-hand quaternion acts first. Unit length is assumed
 * by the conversions and by `Slerp`, so a caller that chains many products must call `Normalize`
 * itself.
 */
#include "vorn/render/core/math/Quat.h"

#include <algorithm>
#include <cmath>

#include "host/base/Float.h"

namespace {

/// Closer than this, the arc between two quaternions is taken for a straight line.
constexpr float kNearlyEqual = 1e-5f;

}  // namespace

Quat Quat::FromEuler(const Vector3& angles) {
  const Vector3 half = angles * 0.5f;
  const float sx = std::sin(half.x), cx = std::cos(half.x);
  const float sy = std::sin(half.y), cy = std::cos(half.y);
  const float sz = std::sin(half.z), cz = std::cos(half.z);
  // `a` is the X turn times the Y turn. The next line puts the Z turn on its left, so the order of
  // action is Y, X, Z, as in `Matrix3::FromEuler`.
  const Quat a = {sx * cy, cx * sy, sx * sy, cx * cy};
  return {cz * a.x - sz * a.y, cz * a.y + sz * a.x, cz * a.z + sz * a.w, cz * a.w - sz * a.z};
}

Quat Quat::FromAxisAngle(const Vector3& axis, float angle) {
  const Vector3 v = axis * std::sin(angle / 2);
  return {v.x, v.y, v.z, std::cos(angle / 2)};
}

// Expects a matrix without scale. A positive trace makes w large enough to divide by; otherwise
// the largest diagonal element picks the component to divide by. A half turn about Z has the
// diagonal (-1, -1, 1), so i is 2, root is 2, and the result is z = 1, w = 0.
Quat Quat::FromMatrix(const Matrix3& m) {
  const float trace = m[0][0] + m[1][1] + m[2][2];
  if (trace > 0) {
    const float root = std::sqrt(trace + 1), s = 0.5f / root;
    return {(m[1][2] - m[2][1]) * s, (m[2][0] - m[0][2]) * s, (m[0][1] - m[1][0]) * s, 0.5f * root};
  }

  int i = m[0][0] < m[1][1] ? 1 : 0;
  if (m[i][i] < m[2][2]) i = 2;
  const int j = (i + 1) % 3, k = (j + 1) % 3;
  const float root = host::Sqrt(m[i][i] - m[j][j] - m[k][k] + 1);
  const float s = root == 0 ? 0 : 0.5f / root;
  Vector3 v;
  v[i] = 0.5f * root;
  v[j] = (m[i][j] + m[j][i]) * s;
  v[k] = (m[i][k] + m[k][i]) * s;
  return {v.x, v.y, v.z, (m[j][k] - m[k][j]) * s};
}

Quat Quat::Slerp(const Quat& from, const Quat& to, float t) {
  // The ends are returned untouched, so no rounding or change of sign reaches them.
  if (t == 0) return from;
  if (t == 1) return to;

  const double dot = from.x * to.x + from.y * to.y + from.z * to.z + from.w * to.w;
  const double cosine = std::abs(dot);
  double fromWeight = 1 - t, toWeight = t;
  // Near 1 the sine would be close to 0. The test also keeps a cosine that rounding has pushed
  // past 1 away from `acos`.
  if (1 - cosine > kNearlyEqual) {
    const float angle = std::acos(static_cast<float>(cosine));
    const double sine = std::sin(angle);
    fromWeight = std::sin((1 - t) * angle) / sine;
    toWeight = std::sin(t * angle) / sine;
  }
  // A quaternion and its negative are the same rotation; flipping one takes the shorter arc.
  if (dot < 0) toWeight = -toWeight;
  const auto mix = [&](float a, float b) { return static_cast<float>(fromWeight * a + toWeight * b); };
  return {mix(from.x, to.x), mix(from.y, to.y), mix(from.z, to.z), mix(from.w, to.w)};
}

// Applies `b` first, so the matrix of the product is b.ToMatrix() * a.ToMatrix().
Quat Quat::Multiply(const Quat& a, const Quat& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
          a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Matrix3 Quat::ToMatrix() const {
  return {{1 - 2 * y * y - 2 * z * z, 2 * x * y + 2 * z * w, 2 * x * z - 2 * y * w},
          {2 * x * y - 2 * z * w, 1 - 2 * z * z - 2 * x * x, 2 * y * z + 2 * x * w},
          {2 * x * z + 2 * y * w, 2 * y * z - 2 * x * w, 1 - 2 * x * x - 2 * y * y}};
}

void Quat::ToAxisAngle(Vector3& axis, float& angle) const {
  // Rounding can leave w just outside -1 to 1, where `acos` gives NaN.
  angle = 2 * std::acos(std::clamp(w, -1.0f, 1.0f));
  axis = angle == 0 ? Vector3{0, 0, 1} : Vector3{x, y, z} * host::Divide(1, std::sin(angle / 2));
}

// The new turn acts before this one, so `rotation` is given in the rotation's own local axes. A
// zero vector changes nothing.
Quat Quat::RotateByVector(const Vector3& rotation) const {
  return Multiply(*this, FromAxisAngle(::Normalize(rotation), Length(rotation)));
}

void Quat::Normalize() {
  const float length = std::sqrt(x * x + y * y + z * z + w * w);
  const float scale = length > 0 ? 1 / length : 0;
  *this = {x * scale, y * scale, z * scale, w * scale};
}
