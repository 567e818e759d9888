/*
 * Answers where lines, segments and planes meet, fits spheres and boxes around points, and tests
 * spheres against a view volume. Planes carry most of it: their signed distance gives the crossing
 * parameter of a segment, two of them give a line, and that line cut by a third gives a point. The
 * spheres through three or four points are found that way, from planes of equal distance. Nothing
 * is cached, so each call depends only on its arguments and its object.
 */
#include "vorn/render/core/math/Geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "host/base/Float.h"

namespace {

/// The points that are as far from `a` as from `b`.
Plane Bisector(const Vector3& a, const Vector3& b) { return Plane::Through((a + b) * 0.5f, b - a); }

/// Whether `offset`, measured from the triangle's origin within its plane, lies on the face.
bool Contains(const Triangle& triangle, const Vector3& offset) {
  // Solves offset = alpha * edge1 + beta * edge2 in two coordinates. A projection that sees the
  // triangle edge-on has no area, so the next pair is tried.
  constexpr std::pair<int, int> kProjections[] = {{0, 1}, {0, 2}, {1, 2}};
  const Vector3 &edge1 = triangle.edge1, &edge2 = triangle.edge2;
  for (const auto& [u, v] : kProjections) {
    const float area = edge2[u] * edge1[v] - edge1[u] * edge2[v];
    if (area == 0) continue;
    const float beta = (offset[u] * edge1[v] - edge1[u] * offset[v]) / area;
    // With a non-zero area, edge1 cannot be 0 on both axes, so this picks one that can be divided
    // by.
    const int axis = edge1[u] == 0 ? v : u;
    const float alpha = (offset[axis] - edge2[axis] * beta) / edge1[axis];
    return beta >= 0 && beta <= 1 && alpha >= 0 && alpha + beta <= 1;
  }
  return false;
}

}  // namespace

// With `a` through (0, 0) along X and `b` through (2, -3) along Y, cross is -1 and along is 3,
// which gives (2, 0).
Vector2 Line2::Intersect(const Line2& a, const Line2& b) {
  const float cross = b.direction.x * a.direction.y - a.direction.x * b.direction.y;
  if (cross == 0) return a.point;
  const float along = (a.direction.y * (a.point.x - b.point.x) + a.direction.x * (b.point.y - a.point.y)) / cross;
  return b.point + b.direction * along;
}

// Distances of 3 at the start and -1 at the end give t = 3 / 4. The normal's length cancels out,
// so it need not be 1.
bool Segment::IntersectPlane(const Plane& plane, float& t) const {
  const float atStart = plane.Distance(start), atEnd = plane.Distance(end);
  t = host::Divide(atStart, atStart - atEnd);
  return t >= 0 && t <= 1;
}

// A positive approach means that the segment runs the way the normal points. `Contains` expects an
// offset within the triangle's plane, so it is asked only about the point at `t`.
bool Segment::IntersectTriangle(const Triangle& triangle, CullMode cull, float& t) const {
  const float approach = Dot(triangle.normal, end - start);
  if ((cull == CullMode::CW && approach > 0) || (cull == CullMode::CCW && approach < 0)) return false;
  t = host::Divide(Dot(triangle.normal, triangle.origin - start), approach);
  return t >= 0 && t <= 1 && Contains(triangle, At(t) - triangle.origin);
}

// `t` is not clamped: a segment from x = 0 to 10 hits a sphere centred at x = 20, with t = 2.
// Callers that care about the ends must check `t`.
bool Segment::IntersectSphere(const Sphere& sphere, float& t) const {
  const Vector3 direction = end - start;
  t = host::Divide(Dot(direction, sphere.centre - start), Dot(direction, direction));
  const Vector3 gap = sphere.centre - At(t);
  return Dot(gap, gap) <= sphere.radius * sphere.radius;
}

// Moving the plane z = 0 by (0, 0, 5) gives d = -5, which is the plane z = 5.
Plane Plane::Transform(const ::Transform& xfm) const {
  const Vector3 normal = Normal() * xfm.rot;
  return {normal.x, normal.y, normal.z, d - Dot(normal, xfm.pos)};
}

// The point is the one on the line nearest the origin. Planes x = 2 and y = 3 give (2, 3, 0).
// Parallel planes give two points at the origin, a segment without direction.
Segment Plane::IntersectPlane(const Plane& p, const Plane& q) {
  const Vector3 direction = Cross(p.Normal(), q.Normal());
  const float squared = Dot(direction, direction);
  if (squared == 0) return {};
  const Vector3 point = Cross(p.Normal() * q.d - q.Normal() * p.d, direction) * (1 / squared);
  return {point, point + direction};
}

// The result of the test is ignored on purpose: the meeting point may lie anywhere along the line,
// and `t` is stored for a miss too.
Vector3 Plane::Intersect3(const Plane& p, const Plane& q, const Plane& r) {
  const Segment line = IntersectPlane(p, q);
  float t = 0;
  line.IntersectPlane(r, t);
  return line.At(t);
}

void Box::GrowToContain(const Vector3& point) {
  for (int axis = 0; axis < 3; ++axis) {
    min[axis] = std::min(min[axis], point[axis]);
    max[axis] = std::max(max[axis], point[axis]);
  }
}

Sphere Sphere::FromDiameter(const Vector3& a, const Vector3& b) { return {(a + b) * 0.5f, Length(a - b) * 0.5f}; }

Sphere Sphere::Through3(const Vector3& a, const Vector3& b, const Vector3& c) {
  const Vector3 centre = Plane::Intersect3(Plane::Through(a, Cross(b - a, c - a)), Bisector(a, b), Bisector(a, c));
  return {centre, Length(a - centre)};
}

// All three bisectors share `a`, so their common point is equally far from all four points.
Sphere Sphere::Through4(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d) {
  const Vector3 centre = Plane::Intersect3(Bisector(a, b), Bisector(a, c), Bisector(a, d));
  return {centre, Length(a - centre)};
}

// Spheres of radius 1 at x = 0 and radius 2 at x = 5 span -1 to 7, so the result has centre 3 and
// radius 4. Unlike `other`, this sphere counts as a point when its radius is 0.
void Sphere::GrowToContain(const Sphere& other) {
  const Vector3 offset = other.centre - centre;
  const float distance = Length(offset);
  if (other.radius == 0 || distance + other.radius <= radius) return;
  if (distance + radius < other.radius) {
    *this = other;
  } else if (distance != 0) {
    const Vector3 towards = offset * (1 / distance);
    // The centre needs the old radius, so it is set first.
    centre = ((centre - towards * radius) + (other.centre + towards * other.radius)) * 0.5f;
    radius = (radius + distance + other.radius) * 0.5f;
  }
}

void Frustum::Set(float nearPlane, float farPlane, float fov, float aspect) {
  const float sine = std::sin(fov / 2), cosine = std::cos(fov / 2);
  front = Plane::Through({0, nearPlane, 0}, {0, 1, 0});
  back = Plane::Through({0, farPlane, 0}, {0, -1, 0});
  left = Plane::Through({-1, 0, 0}, {cosine, sine, 0});
  right = Plane::Through({1, 0, 0}, {-cosine, sine, 0});
  // `aspect` stretches this normal, so it is brought back to unit length; the sphere tests compare
  // distances with radii and rely on that.
  top = Plane::Through({0, 0, aspect}, Normalize({0, aspect * sine, -cosine}));
  bottom = Plane::Through({0, 0, -aspect}, Normalize({0, aspect * sine, cosine}));
  // With an angle, the four sides pass through the camera. At 90 degrees and an aspect of 0.75,
  // the view at y = 10 reaches 10 sideways and 7.5 upwards.
  if (fov != 0) left.d = right.d = top.d = bottom.d = 0;
}

Frustum Frustum::Transform(const ::Transform& xfm) const {
  return {front.Transform(xfm), back.Transform(xfm), left.Transform(xfm),
          right.Transform(xfm), top.Transform(xfm),  bottom.Transform(xfm)};
}

// One plane with the whole sphere behind it is enough. A sphere near a corner can miss the volume
// and still not be reported, so false does not prove that it is visible.
bool Frustum::SphereOutside(const Sphere& sphere) const {
  return std::ranges::any_of(Planes(), [&](const Plane& p) { return p.Distance(sphere.centre) + sphere.radius < 0; });
}

bool Frustum::SphereInside(const Sphere& sphere) const {
  return std::ranges::all_of(Planes(), [&](const Plane& p) { return p.Distance(sphere.centre) - sphere.radius >= 0; });
}
