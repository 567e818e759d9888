#pragma once

#include <memory>

#include "host/kernel/Clock.h"
#include "host/sound/Speaker.h"

namespace host {

/// Holds console time back to real time: to the sound device's clock while there is one, else to the steady clock.
class Pacer {
 public:
  /// `speaker` may be null.
  explicit Pacer(std::unique_ptr<Speaker> speaker);

  void Play(std::span<const StereoSample> frames);
  /// Whether the machine is not keeping up, and should leave out what it can.
  bool Behind() const;

 private:
  using Steady = std::chrono::steady_clock;

  Time Lag() const { return Steady::now() - (mOrigin + Now()); }
  void FollowSteadyClock();

  std::unique_ptr<Speaker> mSpeaker;
  Steady::time_point mOrigin = Steady::now() - Now();  ///< when console time 0 was due
  Event mTick;
};

}  // namespace host
