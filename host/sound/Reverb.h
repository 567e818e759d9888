#pragma once

#include <array>
#include <vector>

#include "host/sound/SoundTypes.h"

namespace host {

/// A core's reverb: damped comb filters side by side, followed by all-pass filters. The two echo modes use one comb.
class Reverb {
 public:
  /// `delay` and `feedback` (0 to 127) shape the echo modes only. What is still ringing is dropped when anything
  /// changes.
  void Configure(ReverbMode mode, int delay, int feedback);
  ReverbMode Mode() const { return mMode; }
  void Clear();

  /// The reverberation alone, without the input.
  MixFrame Process(MixFrame input);

 private:
  /// A delay line with feedback.
  struct Line {
    std::vector<float> samples;
    float feedback = 0;
    size_t position = 0;
    float lowPassed = 0;

    float Comb(float input, float damping);
    float AllPass(float input);
    void Push(float sample);
  };

  struct Side {
    std::vector<Line> combs, allPasses;
    float Process(float input, float damping);
  };

  ReverbMode mMode = ReverbMode::Off;
  int mDelay = 0;
  int mFeedback = 0;
  std::array<Side, 2> mSides;
};

}  // namespace host
