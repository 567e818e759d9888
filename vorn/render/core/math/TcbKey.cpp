/*
 * Shapes curves through keys and evaluates them between two neighbours. Tangents or control
 * quaternions are computed first from the adjoining keys; the evaluators then read the outgoing
 * one of the first key and the incoming one of the second. The keys' frames are not read, so `u`
 * is the fraction of the way between two keys.
 */
#include "vorn/render/core/math/TcbKey.h"

// Values 0, 2 and 6 with no shaping give chords 2 and 4, and both tangents 3. Continuity 1 gives
// outTan 2 and inTan 4, a corner; tension 1 gives 0 for both.
void TcbKey::ComputeTangents(const TcbKey* prev, const TcbKey* next) {
  if (prev && next) {
    const Vector3 arriving = (value - prev->value) * (1 + bias), leaving = (next->value - value) * (1 - bias);
    outTan = (arriving + (leaving - arriving) * (0.5f - 0.5f * continuity)) * (1 - tension);
    inTan = (arriving + (leaving - arriving) * (0.5f + 0.5f * continuity)) * (1 - tension);
  } else if (next) {
    // Without shaping, this makes the curve's second derivative 0 at the end key.
    outTan = ((next->value - value) * 1.5f - next->inTan * (0.5f * (1 + bias))) * (1 - tension);
  } else if (prev) {
    inTan = ((value - prev->value) * 1.5f - prev->outTan * (0.5f * (1 + bias))) * (1 - tension);
  }
}

Vector3 TcbKey::Hermite(const TcbKey& from, const TcbKey& to, float u) {
  if (u == 0) return from.value;
  if (u == 1) return to.value;
  const float u2 = u * u, u3 = u2 * u;
  return from.value * (2 * u3 - 3 * u2 + 1) + to.value * (-2 * u3 + 3 * u2) + from.outTan * (u3 - 2 * u2 + u) +
         to.inTan * (u3 - u2);
}

Vector3 TcbKey::HermiteVelocity(const TcbKey& from, const TcbKey& to, float u) {
  const float u2 = u * u;
  return from.value * (6 * u2 - 6 * u) + to.value * (-6 * u2 + 6 * u) + from.outTan * (3 * u2 - 4 * u + 1) +
         to.inTan * (3 * u2 - 2 * u);
}

float TcbKey::SegmentLength(const TcbKey& from, const TcbKey& to) {
  constexpr float kStep = 0.005f;
  float length = 0;
  // Adds up speed times step, sampled at the start of each step, so the length is an
  // approximation.
  for (float u = 0; u < 1; u += kStep) length += Length(HermiteVelocity(from, to, u)) * kStep;
  return length;
}

void TcbRotKey::ComputeRotControls(const TcbRotKey* prev, const TcbRotKey* next) {
  if (prev && next) {
    // The negative parameter carries on past this key, away from `prev`. Turns about one axis of
    // 0, 30 and 90 degrees give arriving 40 and leaving 50, hence outTan 45 and inTan 15.
    const Quat arriving = Quat::Slerp(value, prev->value, -(1 + bias) / 3);
    const Quat leaving = Quat::Slerp(value, next->value, (1 - bias) / 3);
    outTan = Quat::Slerp(value, Quat::Slerp(arriving, leaving, 0.5f - 0.5f * continuity), 1 - tension);
    inTan = Quat::Slerp(value, Quat::Slerp(arriving, leaving, 0.5f + 0.5f * continuity), tension - 1);
  } else if (next) {
    // Only the neighbour's value is read, so rotation keys can be computed in any order.
    outTan = Quat::Slerp(value, next->value, (1 - tension) * (1 + continuity * bias) / 3);
  } else if (prev) {
    inTan = Quat::Slerp(value, prev->value, (1 - tension) * (1 - continuity * bias) / 3);
  }
}

// Repeated interpolation over four control rotations, as for a cubic Bezier curve.
Quat TcbRotKey::SlerpBezier(const TcbRotKey& from, const TcbRotKey& to, float u) {
  const Quat a = Quat::Slerp(from.value, from.outTan, u);
  const Quat b = Quat::Slerp(from.outTan, to.inTan, u);
  const Quat c = Quat::Slerp(to.inTan, to.value, u);
  return Quat::Slerp(Quat::Slerp(a, b, u), Quat::Slerp(b, c, u), u);
}
