#pragma once

#include <array>

#include "vorn/render/core/math/Transform.h"

struct Plane;
struct Sphere;

struct Line2 {
  Vector2 point;
  Vector2 direction;

  /// Where the lines meet, computed on `b`. Parallel lines give `a`'s point.
  static Vector2 Intersect(const Line2& a, const Line2& b);
};

/// A face with corners P0, P1, P2: P0, P1 - P0, P2 - P0 and the cross product of those edges.
struct Triangle {
  Vector3 origin, edge1, edge2, normal;
};

/// Which faces are passed over, by the winding they show.
enum class CullMode { CW = 0, CCW = 1, NoCull = 2 };

/// The parameter `t` of every test runs from 0 at `start` to 1 at `end`, and may be stored for a miss too.
struct Segment {
  Vector3 start, end;

  Vector3 At(float t) const { return start + (end - start) * t; }

  bool IntersectPlane(const Plane& plane, float& t) const;
  bool IntersectTriangle(const Triangle& triangle, CullMode cull, float& t) const;
  /// A cheap first test: it looks at the whole line through the segment, and `t` is the closest approach.
  bool IntersectSphere(const Sphere& sphere, float& t) const;
};

/// The points where ax + by + cz + d is 0. The positive side is the inside.
struct Plane {
  float a = 0, b = 0, c = 0, d = 0;

  bool operator==(const Plane&) const = default;

  static Plane Through(const Vector3& point, const Vector3& normal) {
    return {normal.x, normal.y, normal.z, -Dot(normal, point)};
  }

  Vector3 Normal() const { return {a, b, c}; }
  /// Signed, and in units of the normal's length.
  float Distance(const Vector3& point) const { return Dot(Normal(), point) + d; }
  /// Carried from local to world space; exact when `xfm` has no scale.
  Plane Transform(const ::Transform& xfm) const;

  /// Two points of the line where the planes meet.
  static Segment IntersectPlane(const Plane& p, const Plane& q);
  static Vector3 Intersect3(const Plane& p, const Plane& q, const Plane& r);
};

/// Axis-aligned. Start it with both corners at the first point.
struct Box {
  Vector3 min, max;

  void GrowToContain(const Vector3& point);
};

struct Sphere {
  Vector3 centre;
  float radius = 0;

  bool operator==(const Sphere&) const = default;

  static Sphere FromDiameter(const Vector3& a, const Vector3& b);
  static Sphere Through3(const Vector3& a, const Vector3& b, const Vector3& c);
  static Sphere Through4(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d);

  /// An `other` of radius 0 is empty and changes nothing.
  void GrowToContain(const Sphere& other);
};

/// Six planes that face inwards. Touching a plane counts as inside.
struct Frustum {
  Plane front, back, left, right, top, bottom;

  /// For a camera at the origin. `fov` is the horizontal angle, or 0 for a box 2 wide and 2 * `aspect` high.
  void Set(float nearPlane, float farPlane, float fov, float aspect);
  Frustum Transform(const ::Transform& xfm) const;

  std::array<Plane, 6> Planes() const { return {front, back, left, right, top, bottom}; }
  bool SphereOutside(const Sphere& sphere) const;
  bool SphereInside(const Sphere& sphere) const;
  bool PointInside(const Vector3& point) const { return SphereInside({point, 0}); }
};
