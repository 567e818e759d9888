/*
 * Loads one piece's animation track from a byte record and evaluates it at a given time as a 4 x 4
 * matrix. Loading reads a short header, then the position, rotation and scale lists in that order,
 * each list starting where the one before it ended. Sampling finds the two keys around the time,
 * turns the time into a fraction of their span and interpolates: cubic curves for vectors, eased
 * squad for rotations. The quaternion helpers rely on unit length and do not normalise their
 * results. Sampling changes no state, so times may be asked for in any order once loading is done.
 */
#include "kioska/vu/Track.h"

#include <bit>
#include <cmath>

#include "host/base/ByteReader.h"
#include "host/kernel/System.h"

namespace kioska {
namespace {

constexpr float kThird = std::bit_cast<float>(0x3EAAAAAAu);
constexpr float kEpsilon = std::bit_cast<float>(0x3727C5ACu);
constexpr float kPi = std::bit_cast<float>(0x40490FDAu);
// A little below kPi, so that in SquadRev a half angle that rounding left just short of pi still
// counts as a half turn.
constexpr float kHalfTurn = std::bit_cast<float>(0x40490FB0u);
constexpr size_t kAlignment = 16;

/// The keys around `time`: before and after, either missing.
template <class Key>
std::pair<const Key*, const Key*> Bracket(const std::vector<Key>& keys, float time) {
  const Key* before = nullptr;
  for (const Key& key : keys) {
    if (key.time <= time) {
      before = &key;
      // Keys must ascend in time. With keys at 0, 10 and 20, time 15 gives (10, 20), time 10 gives
      // (10, null) and time -1 gives (null, 0). Callers take a missing side as "use the one key as
      // it is", and when both are present their times differ, so the span they divide by is not
      // zero.
      if (key.time == time) return {before, nullptr};
    } else {
      return {before, &key};
    }
  }
  return {before, nullptr};
}

// Cubic Bezier whose inner points lie a third of the span along each tangent. `bIn` points back
// from b: a straight line from 0 to 3 over a span of 3 has aOut 1 and bIn -1, which gives p1 = 1,
// p2 = 2 and 1.5 at u = 0.5.
float Bezier(float a, float aOut, float b, float bIn, float u, float span) {
  const float p1 = a + aOut * span * kThird, p2 = b + bIn * span * kThird;
  return ((a * (1 - u) + 3 * u * p1) * (1 - u) + 3 * u * u * p2) * (1 - u) + u * u * u * b;
}

float Dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
Quat Blend(const Quat& p, float k0, const Quat& q, float k1) {
  return {k0 * p.x + k1 * q.x, k0 * p.y + k1 * q.y, k0 * p.z + k1 * q.z, k0 * p.w + k1 * q.w};
}

std::array<float, 3> ReadVector3(host::ByteReader& reader) { return {reader.F32(), reader.F32(), reader.F32()}; }

size_t Align(size_t position) { return host::RoundUp(position, kAlignment); }

/// Reads a count, aligns, and reads that many keys; false when they run past the data.
template <class Key, class ReadKey>
bool ReadKeys(host::ByteView data, size_t& position, std::vector<Key>& keys, ReadKey read) {
  host::ByteReader reader(data);
  const uint32_t count = reader.Seek(position).U32();
  // The padding comes after the count: a count at 12 has its keys at 16, one at 20 has them at 32.
  const size_t first = Align(position + 4);
  // `first` is compared before the subtraction, which would otherwise wrap around. Dividing the
  // space left, instead of multiplying the count, keeps a huge count from overflowing.
  if (!reader.Ok() || first > data.size() || count > (data.size() - first) / Key::kSize) return false;
  keys.resize(count);
  for (uint32_t k = 0; k < count; ++k) {
    host::ByteReader key(data.subspan(first + k * Key::kSize, Key::kSize));
    keys[k] = read(key);
  }
  position = first + size_t{count} * Key::kSize;
  return true;
}

VecKey ReadVecKey(host::ByteReader& r) {
  VecKey key;
  key.value = ReadVector3(r);
  key.time = r.F32();
  key.in = ReadVector3(r);
  key.inStep = r.F32() != 0;
  key.out = ReadVector3(r);
  key.outStep = r.F32() != 0;
  return key;
}

Quat ReadQuat(host::ByteReader& r) {
  const float x = r.F32(), y = r.F32(), z = r.F32(), w = r.F32();
  return {x, y, z, w};
}

RotKey ReadRotKey(host::ByteReader& r) {
  RotKey key;
  key.value = ReadQuat(r);
  key.outgoing = ReadQuat(r);
  key.incoming = ReadQuat(r);
  // These 20 bytes are unused here but belong to the 80 of a key; without the skip the eases and
  // the time would be read from the wrong place.
  r.Skip(20);
  key.easeIn = r.F32();
  key.easeOut = r.F32();
  key.time = r.F32();
  return key;
}

FloatKey ReadFloatKey(host::ByteReader& r) {
  FloatKey key;
  key.value = r.F32();
  key.in = r.F32();
  key.out = r.F32();
  key.time = r.F32();
  key.inStep = r.U8() != 0;
  key.outStep = r.U8() != 0;
  return key;
}

}  // namespace

Vec4 VecKeyList::Sample(bool defaultOne, float time) const {
  // A track without scale keys must multiply by one, as zeros would collapse the piece.
  if (keys.empty()) return defaultOne ? Vec4{1, 1, 1, 0} : Vec4{0, 0, 0, 0};
  const auto [before, after] = Bracket(keys, time);
  const VecKey& a = before ? *before : keys.front();
  if (!before || !after) return {a.value[0], a.value[1], a.value[2], 0};
  const VecKey& b = *after;
  const float span = b.time - a.time;
  const float u = (time - a.time) / span;
  Vec4 out{};
  for (int k = 0; k < 3; ++k) {
    // A step flag on either side of the span switches off the curve for all three components, and
    // a's value holds until b is reached.
    out[k] = !a.outStep && !b.inStep ? Bezier(a.value[k], a.out[k], b.value[k], b.in[k], u, span)
             : u < 1                 ? a.value[k]
                                     : b.value[k];
  }
  return out;
}

Quat RotKeyList::Sample(float time) const {
  if (keys.empty()) return {0, 0, 0, 1};
  const auto [before, after] = Bracket(keys, time);
  if (!before) return keys.front().value;
  if (!after) return before->value;
  const float u = (time - before->time) / (after->time - before->time);
  // The earlier key's easeOut shapes the start of the span and the later key's easeIn its end.
  const float eased = before != after ? Ease(u, before->easeOut, after->easeIn) : u;
  return Squad(before->value, before->outgoing, after->incoming, after->value, eased);
}

float FloatKeyList::Sample(float time) const {
  if (keys.empty()) return 0;
  const auto [before, after] = Bracket(keys, time);
  if (!before) return keys.front().value;
  if (!after) return before->value;
  const float span = after->time - before->time;
  const float u = (time - before->time) / span;
  if (before->outStep || after->inStep) return u < 1 ? before->value : after->value;
  return Bezier(before->value, before->out, after->value, after->in, u, span);
}

bool FloatKeyList::LoadAndDump(host::ByteView data, size_t& position) {
  host::ByteReader reader(data);
  const uint32_t count = reader.Seek(position).U32();
  // Unlike the lists of a track, these keys follow the count without padding.
  const size_t first = position + 4;
  if (!reader.Ok() || count > (data.size() - first) / FloatKey::kSize) return false;
  keys.resize(count);
  host::Printf("Number of Float keys %d:\n", static_cast<int>(count));
  for (uint32_t k = 0; k < count; ++k) {
    host::ByteReader key(data.subspan(first + k * FloatKey::kSize, FloatKey::kSize));
    const FloatKey& f = keys[k] = ReadFloatKey(key);
    host::Printf("Time %f Val %9.3f In %9.3f Out %9.3f", f.time, f.value, f.in, f.out);
    if (f.inStep) host::Print(" InStep");
    if (f.outStep) host::Print(" OutStep");
    host::Print("\n");
  }
  position = first + size_t{count} * FloatKey::kSize;
  return true;
}

bool Track::Load(host::ByteView data, size_t& position) {
  host::ByteReader reader(data);
  const uint32_t version = reader.Seek(position).U32();
  const uint32_t frames = reader.U32();
  mFlags = {reader.U8(), reader.U8()};
  if (!reader.Ok()) return false;
  if (version != kVersion) host::Printf("PRSTrack version mismatch 0x%08x (expected 0x01010101)\n", version);
  mFrames = static_cast<int>(frames + 1);
  // The header takes 10 bytes, and the first count sits at 12. `position` moves only after all
  // three lists are read, though a failure can leave earlier lists filled.
  size_t next = position + 12;
  if (!ReadKeys(data, next, mPosition.keys, ReadVecKey) || !ReadKeys(data, next, mRotation.keys, ReadRotKey) ||
      !ReadKeys(data, next, mScale.keys, ReadVecKey)) {
    return false;
  }
  position = next;
  return true;
}

Matrix16 Track::Sample(float time) const {
  const Vec4 scale = mScale.Sample(true, time);
  const Matrix16 rotation = QuatToMatrix(mRotation.Sample(time));
  // Each axis of the rotation is scaled, so the scale applies first.
  Matrix16 out{};
  for (int column = 0; column < 4; ++column) {
    const float factor = column < 3 ? scale[column] : 1.0f;
    for (int row = 0; row < 4; ++row) out[column * 4 + row] = rotation[column * 4 + row] * factor;
  }
  const Vec4 position = mPosition.Sample(false, time);
  // Written after the scaling, so the translation stays unscaled.
  out[12] = position[0];
  out[13] = position[1];
  out[14] = position[2];
  return out;
}

// Takes q with the sign it has, so the arc may be the long one. Both tests keep the sine away from
// zero: nearly equal inputs are blended linearly, and nearly opposite ones, which define no single
// arc, turn towards a quaternion perpendicular to p.
Quat Slerp(const Quat& p, const Quat& q, float u) {
  const float c = Dot(p, q);
  if (1 + c > kEpsilon) {
    if (1 - c > kEpsilon) {
      const float omega = std::acos(c), s = std::sin(omega);
      return Blend(p, std::sin((1 - u) * omega) / s, q, std::sin(u * omega) / s);
    }
    return Blend(p, 1 - u, q, u);
  }
  const Quat r{-p.y, p.x, -p.w, p.z};
  return Blend(p, std::sin((1 - u) * kPi / 2), r, std::sin(u * kPi / 2));
}

Quat SlerpShortest(const Quat& p, const Quat& q, float u) {
  Quat target = q;
  float c = Dot(p, q);
  if (c < 0) {
    // q and -q are the same rotation, so negating picks the shorter arc.
    target = {-q.x, -q.y, -q.z, -q.w};
    c = -c;
  }
  if (1 - c > 0.01f) {
    const float omega = std::acos(c), s = std::sin(omega);
    return Blend(p, std::sin((1 - u) * omega) / s, target, std::sin(u * omega) / s);
  }
  return Blend(p, 1 - u, target, u);
}

Quat Squad(const Quat& p, const Quat& a, const Quat& b, const Quat& q, float u) {
  // The outer weight is 0 at both ends and 0.5 in the middle, so the curve passes through p and q
  // while a and b only bend it.
  return Slerp(Slerp(p, q, u), Slerp(a, b, u), 2 * u * (1 - u));
}

Quat SquadRev(float angle, const Vec4& axis, const Quat& p, const Quat& a, const Quat& b, const Quat& q, float u) {
  float s = angle / 2;
  if (s < kHalfTurn) return Squad(p, a, b, q, u);
  int turns = 0;
  while (s > kHalfTurn) {
    s -= kPi;
    ++turns;
  }
  s = std::max(s, 0.0f);
  // v counts half turns. For an angle of 5 pi the loop leaves s = pi / 2 and turns = 2, so v runs
  // from 0 to 5 and w = v - 4: the first half turn leaves p, the last one arrives at q, and
  // between them the spin is even.
  float v = u * angle / kPi;
  if (v < 1) {
    const Quat m = QuatMulVec(p, axis);
    return Squad(p, a, m, m, v);
  }
  const float w = v + 1 - 2 * (s / kPi + turns);
  if (w <= 0) {
    while (v >= 2) v -= 2;
    return Slerp(p, QuatMulVec(p, axis), v);
  }
  Quat m = QuatMulVec(q, axis);
  QuatInverse(m);
  return Squad(m, m, b, q, w);
}

Quat QuatMul(const Quat& a, const Quat& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Quat QuatMulVec(const Quat& q, const Vec4& v) { return QuatMul(q, {v[0], v[1], v[2], 0}); }

void QuatInverse(Quat& q) {
  float n = Dot(q, q);
  // A zero quaternion stays zero instead of dividing by zero.
  if (n == 0) n = 1;
  q = {-q.x / n, -q.y / n, -q.z / n, q.w / n};
}

// Each group of four is a column to Track::Sample. A quarter turn with z = w = 0.7071 gives (0,
// -1, 0) as the first column and (1, 0, 0) as the second.
Matrix16 QuatToMatrix(const Quat& q) {
  const float x = q.x, y = q.y, z = q.z, w = q.w;
  return {1 - 2 * (y * y + z * z),
          2 * (x * y - z * w),
          2 * (x * z + y * w),
          0,
          2 * (x * y + z * w),
          1 - 2 * (x * x + z * z),
          2 * (y * z - x * w),
          0,
          2 * (x * z - y * w),
          2 * (y * z + x * w),
          1 - 2 * (x * x + y * y),
          0,
          0,
          0,
          0,
          1};
}

float Ease(float u, float a, float b) {
  if (u == 0 || u == 1 || a + b == 0) return u;
  // The two eases may not overlap, so they are scaled down to add up to 1.
  if (a + b > 1) {
    const float sum = a + b;
    a /= sum;
    b /= sum;
  }
  // This k makes the three parts meet: with a = b = 0.25 it is 2/3, and both formulas give 1/6 at
  // u = 0.25.
  const float k = 1 / (2 - a - b);
  if (u < a) return k / a * u * u;
  if (u < 1 - b) return k * (2 * u - a);
  return 1 - k / b * (1 - u) * (1 - u);
}

}  // namespace kioska
