#pragma once

#include "vorn/core/Attachment.h"

/// A function of time with values from 0 to 1. Times and parameters are in whatever unit its user likes.
class Source : public Attachment {
 public:
  /// False once the source has ended.
  virtual bool Sample(float time, float& value) const = 0;
};

/// `ratio` is how much of a period has passed at time 0.
RefPtr<Source> MakeSine(float period, float ratio);
RefPtr<Source> MakeTri(float period, float ratio);
RefPtr<Source> MakeRamp(float period, float ratio);
/// High for half a time unit, not half the period: sampled at whole times, it is high at each period's start.
RefPtr<Source> MakeSquare(float period);

/// With `once` these end when they have run their course; otherwise they hold their last value.
RefPtr<Source> MakeFadeIn(bool once, float duration);
RefPtr<Source> MakeFadeOut(bool once, float duration);
RefPtr<Source> MakeHoldAndFadeDown(bool once, float hold, float fade);
