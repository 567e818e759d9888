#pragma once

// Keys of curves that are shaped by tension, continuity and bias. `prev` and `next` are null at the ends of a list.

#include "vorn/render/core/math/Quat.h"

/// A key of a position or a scale.
struct TcbKey {
  Vector3 value;
  float frame = 0;
  float tension = 0, continuity = 0, bias = 0;
  Vector3 inTan, outTan;

  bool operator==(const TcbKey&) const = default;

  /// An end key reads its neighbour's tangent, so the inner keys come first.
  void ComputeTangents(const TcbKey* prev, const TcbKey* next);

  /// The curve between two keys, for `u` from 0 to 1, its derivative and its length.
  static Vector3 Hermite(const TcbKey& from, const TcbKey& to, float u);
  static Vector3 HermiteVelocity(const TcbKey& from, const TcbKey& to, float u);
  static float SegmentLength(const TcbKey& from, const TcbKey& to);
};

/// A key of a rotation, whose tangents are control quaternions.
struct TcbRotKey {
  Quat value;
  float frame = 0;
  float tension = 0, continuity = 0, bias = 0;
  Quat inTan = {0, 0, 0, 0}, outTan = {0, 0, 0, 0};

  bool operator==(const TcbRotKey&) const = default;

  void ComputeRotControls(const TcbRotKey* prev, const TcbRotKey* next);
  static Quat SlerpBezier(const TcbRotKey& from, const TcbRotKey& to, float u);
};
