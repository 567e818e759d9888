#pragma once

#include <cstdint>
#include <vector>

namespace snd717 {

class Sound;

/// The ramps that move one sound's volume, pan, pitch and bend, a step each tick.
class Ramps {
 public:
  enum class Kind { Volume, Pan, Pitch, Bend };
  /// Mode: when a ramp is redirected, the time is that for the way between the old target and the new.
  static constexpr int kKeepSpeed = 3;
  /// Mode of a pan ramp: the time is that for 180 degrees.
  static constexpr int kTimeOfHalfTurn = 4;

  explicit Ramps(Sound& sound) : mSound(sound) {}

  /// Replaces the ramp of that kind. `direction` is for pans: clockwise above 0, the shorter way at 0.
  void Start(Kind kind, int target, int ticks, int mode, int direction = 0);
  void Step();
  size_t Count() const { return mRamps.size(); }

 private:
  struct Ramp {
    Kind kind;
    int target;
    bool stops;         ///< the sound, at the target
    int64_t remaining;  ///< signed distance
    int64_t step = 0;
    int period = 1, countdown = 1;
  };

  int Current(Kind kind) const;
  void Apply(const Ramp& ramp);

  Sound& mSound;
  std::vector<Ramp> mRamps;
};

}  // namespace snd717
