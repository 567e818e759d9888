/*
 * Builds rotation matrices from angles or directions, and takes matrices apart into angles and
 * scale. `ToEulerScale` first strips the lengths that `GetScale` finds, because `ToEuler` reads
 * its elements as plain sines and cosines.
 */
#include "vorn/render/core/math/Transform.h"

#include <cmath>

#include "host/base/Float.h"

namespace {

// Sines above this, including those that rounding has pushed past 1, never reach `asin`.
constexpr float kGimbalLock = 0.99999988f;

// From 3.0 to -3.0 the turn is about 0.283, not -6. `fmod` keeps the sign of its input, hence the
// correction. An exact half turn comes out negative.
float ShortestTurn(float from, float to) {
  float turn = std::fmod(to - from + kPi, kFullTurn);
  if (turn < 0) turn += kFullTurn;
  return turn - kPi;
}

}  // namespace

Matrix3 Matrix3::FromEuler(const Vector3& angles) {
  const float sx = std::sin(angles.x), cx = std::cos(angles.x);
  const float sy = std::sin(angles.y), cy = std::cos(angles.y);
  const float sz = std::sin(angles.z), cz = std::cos(angles.z);
  return {{cy * cz - sx * sy * sz, cy * sz + sx * sy * cz, -cx * sy},
          {-cx * sz, cx * cz, sx},
          {sy * cz + sx * cy * sz, sy * sz - sx * cy * cz, cx * cy}};
}

Matrix3 Matrix3::LookAlong(const Vector3& direction, const Vector3& up) {
  const Vector3 y = Normalize(direction);
  // `up` must not be parallel to `direction`: a cross product of zero leaves the X and Z rows
  // zero.
  const Vector3 x = Normalize(Cross(y, up));
  return {x, y, Cross(x, y)};
}

Vector3 Matrix3::GetScale() const {
  // A mirroring cannot be traced to one axis, so z always takes the sign.
  const bool rightHanded = Dot(Cross(row0, row1), row2) > 0;
  return {Length(row0), Length(row1), rightHanded ? Length(row2) : -Length(row2)};
}

Vector3 Matrix3::ToEuler() const {
  // Looking straight up or down, the Y and Z turns share an axis. The whole turn goes to Z.
  if (std::abs(row1.z) > kGimbalLock) return {row1.z > 0 ? kHalfPi : -kHalfPi, 0, std::atan2(row0.y, row0.x)};
  return {std::asin(row1.z), std::atan2(-row0.z, row2.z), std::atan2(-row1.x, row1.y)};
}

void Matrix3::ToEulerScale(Vector3& angles, Vector3& scale) const {
  scale = GetScale();
  // Each row on its own, with the console's division: a row of no length gives no NaN, and spoils no other row.
  const auto unscale = [](const Vector3& row, float length) {
    return Vector3{host::Divide(row.x, length), host::Divide(row.y, length), host::Divide(row.z, length)};
  };
  angles = Matrix3{unscale(row0, scale.x), unscale(row1, scale.y), unscale(row2, scale.z)}.ToEuler();
}

Matrix3 UnscaleMatrixRows(const Vector3& scale, const Matrix3& m) {
  if (scale.x == 0 || scale.y == 0 || scale.z == 0) return m;
  return ScaleMatrixRows({1 / scale.x, 1 / scale.y, 1 / scale.z}, m);
}

// The result is not wrapped, so it can leave the range -pi to pi.
Vector3 Euler::LerpShortest(const Vector3& a, const Vector3& b, float t) {
  return a + Vector3{ShortestTurn(a.x, b.x), ShortestTurn(a.y, b.y), ShortestTurn(a.z, b.z)} * t;
}
