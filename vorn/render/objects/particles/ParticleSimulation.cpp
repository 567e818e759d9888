// How a particle system emits and moves its particles. The order of the random draws is part of the behaviour:
// all render code shares one generator.

#include <cmath>

#include "host/base/Float.h"
#include "vorn/core/Random.h"
#include "vorn/render/objects/particles/ParticleSys.h"

namespace Rnd {
namespace {

constexpr float kTwoPi = 6.2831855f;

// A draw of 0 gives `high` and larger ones move towards `low`: for 2 to 6, a draw of 2^30 gives
// 0.5 * -4 + 6 = 4. A draw is used up even when both ends are equal.
float Pick(float low, float high) { return static_cast<float>(QuickRand()) * 0x1p-31f * (low - high) + high; }

float Pick(const Vector2& range) { return Pick(range.x, range.y); }

Vector3 Pick(const Vector3& low, const Vector3& high) {
  // Braces fix the order of the draws as x, y, z; arguments in parentheses could be evaluated in
  // any order.
  return {Pick(low.x, high.x), Pick(low.y, high.y), Pick(low.z, high.z)};
}

Vector4 Pick(const Vector4& low, const Vector4& high) {
  return {Pick(low.x, high.x), Pick(low.y, high.y), Pick(low.z, high.z), Pick(low.w, high.w)};
}

// Acts only on a step that starts in front of the plane and ends on or behind it. With normal +z
// and d = 0, going from z = 1 to z = -2 at velocity -3 puts the particle back at 1 with velocity
// +3. The mirroring needs a normal of unit length.
void Bounce(Particle& particle, const Plane& plane) {
  const Vector3 normal = {plane.a, plane.b, plane.c};
  if (Dot(normal, particle.prevPos) + plane.d <= 0 || Dot(normal, particle.pos) + plane.d > 0) return;
  particle.vel = particle.vel - normal * (2 * Dot(normal, particle.vel));
  particle.pos = particle.prevPos;
}

}  // namespace

void ParticleSys::UpdateFrame(float frame) {
  if (mLastFrame != kNoFrame) {
    // Moving comes before emitting, so a new particle is not moved in the step that creates it.
    // When the frame runs backwards, particles move back and none is emitted.
    UpdateParticles(frame - mLastFrame);
    EmitParticles(frame - mLastFrame);
  }
  mLastFrame = frame;
}

void ParticleSys::UpdateParticles(float step) {
  if (step == 0) return;
  const float frame = FilteredFrame();
  for (Particle* particle = mActiveHead; particle;) {
    // The second test removes particles from the future once the frame has gone back past their
    // birth.
    if (particle->deathFrame <= frame || frame < particle->birthFrame) {
      particle = FreeParticle(particle);
    } else {
      MoveParticle(*particle, step);
      particle = particle->next;
    }
  }
}

// The position moves by the old velocity, and the force changes it only afterwards. `prevPos` must
// be stored first, as `Bounce` compares both places.
void ParticleSys::MoveParticle(Particle& particle, float step) const {
  particle.prevPos = particle.pos;
  particle.pos = particle.pos + particle.vel * step;
  if (mSettings.bubble) {
    const float angle = FilteredFrame() * particle.bubbleSpeed + particle.bubblePhase;
    // This is the slope of `bubbleOffset * sin(angle)` times the step, so the wobble adds up to a
    // sine around the path without the path being stored.
    particle.pos = particle.pos + particle.bubbleOffset * (std::cos(angle) * particle.bubbleSpeed * step);
  }
  if (mSettings.collide) Bounce(particle, mSettings.collidePlane);
  particle.vel = particle.vel + mSettings.force * step;
  particle.col = particle.col + particle.colVel * step;
}

void ParticleSys::EmitParticles(float step) {
  if (step <= 0) return;
  // The fraction carries over: a rate of 0.4 over steps of 1 gives 0.4, 0.8, 1.2, so the third
  // step emits one particle and leaves 0.2.
  for (mEmitCount += Pick(mSettings.emitRate) * step; mEmitCount >= 1; mEmitCount -= 1) {
    Particle* particle = AllocParticle();
    if (!particle) {
      // Dropping the debt prevents a burst once records become free again.
      mEmitCount = 0;
      return;
    }
    Launch(*particle);
  }
}

void ParticleSys::Launch(Particle& particle) const {
  particle.birthFrame = FilteredFrame();
  particle.deathFrame = particle.birthFrame + Pick(mSettings.life);

  const float speed = Pick(mSettings.speed), pitch = Pick(mSettings.pitch), yaw = Pick(mSettings.yaw);
  const Vector3 heading = {-std::cos(pitch) * std::sin(yaw), std::cos(pitch) * std::cos(yaw), std::sin(pitch)};
  // The velocity takes only the rotation part, since a direction must not be shifted by the
  // emitter's place.
  particle.vel = (heading * speed) * WorldXfm().rot;
  particle.pos = Pick(mSettings.posLow, mSettings.posHigh) * WorldXfm();
  if (mSettings.bubble) StartBubbling(particle);
  // A reused record still holds the last place of its former particle, which would otherwise be
  // drawn as a streak.
  if (mLineLength >= 1) particle.prevPos = particle.pos;

  // This must come before `colVel`, which is worked out from the start colour. From 1 to 0 over 50
  // frames it is -0.02 per frame.
  InitParticle(&particle);
  const Vector4 endColor = Pick(mSettings.endColorLow, mSettings.endColorHigh);
  particle.colVel = (endColor - particle.col) * host::Divide(1, particle.deathFrame - particle.birthFrame);
}

void ParticleSys::StartBubbling(Particle& particle) const {
  const float period = Pick(mSettings.bubblePeriod);
  const float phase = Pick(0, kTwoPi);
  const float direction = Pick(0, kTwoPi);
  particle.bubbleSpeed = period == 0 ? 0 : kTwoPi / period;
  particle.bubbleOffset = Vector3{std::sin(direction), 0, std::cos(direction)} * Pick(mSettings.bubbleSize);
  particle.pos = particle.pos + particle.bubbleOffset * std::sin(phase);
  // Chosen so that `MoveParticle` finds the angle equal to `phase` at the current frame, matching
  // the shift by `sin(phase)` just applied.
  particle.bubblePhase = phase - FilteredFrame() * particle.bubbleSpeed;
}

void ParticleSys::InitParticle(Particle* particle) const {
  particle->col = Pick(mSettings.startColorLow, mSettings.startColorHigh);
  particle->size = Pick(mSettings.size);
}

}  // namespace Rnd
