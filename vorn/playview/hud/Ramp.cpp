/*
 * Steps the HUD's moving values: a ramp that chases its target at a fixed speed, and a single run
 * through an animatable's frames, both driven by the time their owner passes in.
 */
#include "vorn/playview/hud/Ramp.h"

#include <cmath>

#include "vorn/render/core/anim/Animatable.h"

void Ramp::SetRange(float min, float max, float duration) {
  mSpan = max - min;
  mRate = 1 / duration;
  mMin = min;
}

void Ramp::SetTargetNear(float target) {
  mTarget = target;
  mValue = static_cast<float>(static_cast<double>(target) - 0.000001);
}

bool Ramp::Update(float time) {
  if (mValue == mTarget) {
    mLast = time;
    return false;
  }
  if (mLast == kNotStepped) mLast = time;
  const float diff = mTarget - mValue;
  float step = (time - mLast) * mRate;
  // A ramp without duration would multiply no time by an infinite rate.
  if (std::isinf(mRate)) step = std::abs(diff) + 1;
  if (!(diff > 0)) step = -step;
  // Squares compare the sizes whatever the signs: with 0.1 left, a step of 0.2 lands on the target
  // instead of passing it.
  if (diff * diff < step * step) {
    mValue = mTarget;
  } else {
    mValue += step;
  }
  mLast = time;
  return true;
}

void FramePlayer::SetAnim(Rnd::Animatable* anim) {
  mAnim = anim;
  if (mAnim) mAnim->SetFrame(0);
}

void FramePlayer::Play(float from, float to) {
  // The wanted output frames are turned back into input frames, so the animatable's filters cancel
  // out.
  mFrom = mAnim ? mAnim->InvertFilters(from) : from;
  mTo = mAnim ? mAnim->InvertFilters(to) : to;
  mStart = kArmed;
}

bool FramePlayer::Update(float time) {
  if (mStart == kIdle) return false;
  if (mStart == kArmed) mStart = time;
  const float frame = mFrom + (time - mStart);
  if (!(frame < mTo)) {
    mStart = kIdle;
    if (mAnim) mAnim->SetFrame(mTo);
    return false;
  }
  if (mAnim) mAnim->SetFrame(frame);
  return true;
}
