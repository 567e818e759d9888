#pragma once

// The engine's vectors. The camera looks along +Y with +X to its right and +Z up; cross products are right-handed.

#include <bit>
#include <cmath>

/// Each of these is one unit in the last place below the nearest float. Stored data and thresholds rely on that.
inline constexpr float kPi = std::bit_cast<float>(0x40490FDAu);
inline constexpr float kHalfPi = kPi / 2;
inline constexpr float kQuarterPi = kPi / 4;
inline constexpr float kFullTurn = kPi * 2;

constexpr float Radians(float degrees) { return degrees * kPi / 180.0f; }

struct Vector2 {
  float x = 0, y = 0;

  bool operator==(const Vector2&) const = default;
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator+(const Vector2& b) const { return {x + b.x, y + b.y}; }
  constexpr Vector2 operator-(const Vector2& b) const { return {x - b.x, y - b.y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2& operator+=(const Vector2& b) { return *this = *this + b; }
  constexpr Vector2& operator-=(const Vector2& b) { return *this = *this - b; }
  constexpr Vector2& operator*=(float s) { return *this = *this * s; }

  /// `out` may be an input.
  static constexpr void Add(const Vector2& a, const Vector2& b, Vector2& out) { out = a + b; }
  static constexpr void Scale(const Vector2& v, float s, Vector2& out) { out = v * s; }
};

/// Three lanes only: the arithmetic here is plain single precision, one lane at a time, so there is no fourth lane
/// of a quadword to carry along.
struct Vector3 {
  float x = 0, y = 0, z = 0;

  bool operator==(const Vector3&) const = default;
  constexpr float operator[](int axis) const { return axis == 0 ? x : axis == 1 ? y : z; }
  constexpr float& operator[](int axis) { return axis == 0 ? x : axis == 1 ? y : z; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator+(const Vector3& b) const { return {x + b.x, y + b.y, z + b.z}; }
  constexpr Vector3 operator-(const Vector3& b) const { return {x - b.x, y - b.y, z - b.z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3& operator+=(const Vector3& b) { return *this = *this + b; }
  constexpr Vector3& operator-=(const Vector3& b) { return *this = *this - b; }
  constexpr Vector3& operator*=(float s) { return *this = *this * s; }

  /// `out` may be an input.
  static constexpr void Add(const Vector3& a, const Vector3& b, Vector3& out) { out = a + b; }
  static constexpr void Sub(const Vector3& a, const Vector3& b, Vector3& out) { out = a - b; }
  static constexpr void Scale(const Vector3& v, float s, Vector3& out) { out = v * s; }
  /// The zero vector stays zero.
  static void Normalize(const Vector3& v, Vector3& out);
};

/// A colour (red, green, blue, alpha; 1 is full intensity) or a homogeneous point.
struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;

  bool operator==(const Vector4&) const = default;
  constexpr Vector4 operator+(const Vector4& b) const { return {x + b.x, y + b.y, z + b.z, w + b.w}; }
  constexpr Vector4 operator-(const Vector4& b) const { return {x - b.x, y - b.y, z - b.z, w - b.w}; }
  constexpr Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
  constexpr Vector4& operator+=(const Vector4& b) { return *this = *this + b; }
  constexpr Vector4& operator-=(const Vector4& b) { return *this = *this - b; }
  constexpr Vector4& operator*=(float s) { return *this = *this * s; }

  /// Scales the alpha too; `out` may be `v`.
  static constexpr void Scale(const Vector4& v, float s, Vector4& out) { out = v * s; }
  static constexpr Vector4 Lerp(const Vector4& a, const Vector4& b, float t) { return a + (b - a) * t; }
  static constexpr void Lerp(const Vector4& a, const Vector4& b, float t, Vector4& out) { out = Lerp(a, b, t); }
};

constexpr float Dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

constexpr Vector3 Cross(const Vector3& a, const Vector3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline float Length(const Vector3& v) { return std::sqrt(Dot(v, v)); }

/// The zero vector stays zero.
inline Vector3 Normalize(const Vector3& v) {
  const float length = Length(v);
  return length > 0 ? v * (1 / length) : Vector3{};
}

inline void Vector3::Normalize(const Vector3& v, Vector3& out) { out = ::Normalize(v); }

/// Gives exactly `a` at 0 and exactly `b` at 1.
template <class Value>
constexpr Value Blend(const Value& a, const Value& b, float t) {
  return a * (1 - t) + b * t;
}
