#pragma once

// Animation tracks of model pieces: key-framed position, rotation and scale, sampled at any time into a 4 x 4
// transform (16 floats, translation in elements 12 to 14). Vector keys are cubic curves with tangents and steps;
// rotations are quaternions, eased and interpolated by squad.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/base/Bytes.h"

namespace kioska {

struct Quat {
  float x, y, z, w;

  Quat() = default;
  constexpr Quat(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
  void Set(float nx, float ny, float nz, float nw) { *this = {nx, ny, nz, nw}; }
};

using Vec4 = std::array<float, 4>;
using Matrix16 = std::array<float, 16>;

struct VecKey {
  static constexpr size_t kSize = 48;
  std::array<float, 3> value{}, in{}, out{};
  float time = 0;
  bool inStep = false, outStep = false;
};

struct RotKey {
  static constexpr size_t kSize = 80;
  Quat value{0, 0, 0, 1}, outgoing{0, 0, 0, 1}, incoming{0, 0, 0, 1};
  float easeIn = 0, easeOut = 0, time = 0;
};

struct FloatKey {
  static constexpr size_t kSize = 20;
  float value = 0, in = 0, out = 0, time = 0;
  bool inStep = false, outStep = false;
};

struct VecKeyList {
  std::vector<VecKey> keys;
  /// w is always 0; without keys (0, 0, 0), or (1, 1, 1) when `defaultOne`.
  Vec4 Sample(bool defaultOne, float time) const;
};

struct RotKeyList {
  std::vector<RotKey> keys;
  Quat Sample(float time) const;
};

struct FloatKeyList {
  std::vector<FloatKey> keys;
  float Sample(float time) const;
  /// Reads a count and its keys, prints them and advances `position`; false when they run past the data.
  bool LoadAndDump(host::ByteView data, size_t& position);
};

/// One piece's track.
class Track {
 public:
  /// The step between the track objects of a model file.
  static constexpr size_t kSize = 44;
  static constexpr uint32_t kVersion = 0x01010201;
  static constexpr size_t Size() { return kSize; }

  /// Reads the record at `position`, which it moves past the record. False when the record runs past the data; the
  /// alignment of key lists counts from the data's start.
  bool Load(host::ByteView data, size_t& position);
  Matrix16 Sample(float time) const;

  int FrameCount() const { return mFrames; }
  const VecKeyList& Positions() const { return mPosition; }
  const RotKeyList& Rotations() const { return mRotation; }
  const VecKeyList& Scales() const { return mScale; }

 private:
  int mFrames = 0;
  std::array<uint8_t, 2> mFlags{};
  VecKeyList mPosition, mScale;
  RotKeyList mRotation;
};

Quat Slerp(const Quat& p, const Quat& q, float u);
Quat SlerpShortest(const Quat& p, const Quat& q, float u);
Quat Squad(const Quat& p, const Quat& a, const Quat& b, const Quat& q, float u);
Quat SquadRev(float angle, const Vec4& axis, const Quat& p, const Quat& a, const Quat& b, const Quat& q, float u);
Quat QuatMul(const Quat& a, const Quat& b);
Quat QuatMulVec(const Quat& q, const Vec4& v);
void QuatInverse(Quat& q);
Matrix16 QuatToMatrix(const Quat& q);
float Ease(float u, float a, float b);

}  // namespace kioska
