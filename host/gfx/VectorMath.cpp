/*
 * Builds the row-vector matrices that take points from the world to a camera's view and on to the
 * window, and projects points through them. CameraMatrix rests on RigidInverse, which swaps rows
 * for columns and so needs unit, perpendicular axes. ViewScreenMatrix leaves the view's z in w,
 * and Project's division by w then gives the perspective.
 */
#include "host/gfx/VectorMath.h"

#include "host/base/Float.h"
#include "host/gfx/Registers.h"

namespace host::gfx {
namespace {

constexpr Vector kOrigin{0, 0, 0, 1};

Vector Direction(const Vector& v) { return Normalised({v.x, v.y, v.z, 0}); }

}  // namespace

Vector Normalised(const Vector& v) {
  const float length = std::sqrt(Dot(v, v));
  if (length == 0) return {0, 0, 0, v.w};
  return {v.x / length, v.y / length, v.z / length, v.w};
}

Matrix Transposed(const Matrix& m) {
  const auto column = [&](float Vector::*field) { return Vector{m[0].*field, m[1].*field, m[2].*field, m[3].*field}; };
  return {{column(&Vector::x), column(&Vector::y), column(&Vector::z), column(&Vector::w)}};
}

Matrix RigidInverse(const Matrix& m) {
  Matrix inverse = Transposed({{m[0], m[1], m[2], Vector{}}});
  // The translation has to be measured along the axes: a camera at (0, 0, 5) with unturned axes
  // gets row 3 (0, 0, -5, 1).
  inverse[3] = {-Dot(m[3], m[0]), -Dot(m[3], m[1]), -Dot(m[3], m[2]), 1};
  return inverse;
}

Matrix Translation(const Vector& offset) {
  Matrix m;
  m[3] = {offset.x, offset.y, offset.z, 1};
  return m;
}

Matrix Rotation(const Vector& angles) {
  const float sx = std::sin(angles.x), cx = std::cos(angles.x);
  const float sy = std::sin(angles.y), cy = std::cos(angles.y);
  const float sz = std::sin(angles.z), cz = std::cos(angles.z);
  const Matrix aboutX{{{{1, 0, 0, 0}, {0, cx, sx, 0}, {0, -sx, cx, 0}, kOrigin}}};
  const Matrix aboutY{{{{cy, 0, -sy, 0}, {0, 1, 0, 0}, {sy, 0, cy, 0}, kOrigin}}};
  const Matrix aboutZ{{{{cz, sz, 0, 0}, {-sz, cz, 0, 0}, {0, 0, 1, 0}, kOrigin}}};
  return aboutZ * aboutY * aboutX;
}

Matrix CameraMatrix(const Vector& position, const Vector& forward, const Vector& down) {
  // Taking x from a cross product lets `down` lean towards `forward`; if the two are parallel, x
  // and y come out zero.
  const Vector z = Direction(forward), x = Direction(Cross(down, forward));
  return RigidInverse({{x, Cross(z, x), z, position}});
}

Matrix NormalLightMatrix(const Vector& first, const Vector& second, const Vector& third) {
  // Negated, so that a normal facing the light gets a positive strength.
  return Transposed({{Direction(first) * -1, Direction(second) * -1, Direction(third) * -1, kOrigin}});
}

Matrix ViewScreenMatrix(const ViewScreen& view) {
  // Depth is offset + scale / z.
  const float span = view.farPlane - view.nearPlane;
  // With planes at 1 and 3 and depths from 0 to 100, scale is 150 and offset -50: z = 1 gives 100
  // and z = 3 gives 0.
  const float scale = Divide(view.farPlane * view.nearPlane * (view.maxDepth - view.minDepth), span);
  const float offset = Divide(view.minDepth * view.farPlane - view.maxDepth * view.nearPlane, span);
  return {{{{view.distance * view.aspectX, 0, 0, 0},
            {0, view.distance * view.aspectY, 0, 0},
            {view.centreX, view.centreY, offset, 1},
            {0, 0, scale, 0}}}};
}

std::array<int32_t, 4> Project(const Vector& point, const Matrix& m) {
  const Vector v = point * m;
  const auto field = [&](float value) { return ToInt(Divide(value, v.w) * kSubpixels); };
  return {field(v.x), field(v.y), field(v.z), field(v.w)};
}

}  // namespace host::gfx
