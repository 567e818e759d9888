#pragma once

#include <memory>

#include "vorn/core/msg/MsgSource.h"
#include "vorn/core/msg/PowerupType.h"

namespace Sch {
class TickClock;
}

/// Makes one jam effect audible on one track: switching sends controllers on the track's channel to its music synth,
/// with no music time, and some kinds keep modulating while on. Switching to the state it has does nothing.
class Effector : public MsgSource {
 public:
  virtual PowerupType GetType() const = 0;
  virtual void SetActive(bool /*on*/) {}
};

/// Null for a type that is no jam effect. The level's settings are read now; a stutter that has not exactly two is
/// fatal.
std::unique_ptr<Effector> CreateEffector(PowerupType type, uint8_t channel, int index, Sch::TickClock& clock);
