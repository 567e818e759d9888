#pragma once

#include <span>
#include <vector>

#include "host/kernel/Clock.h"
#include "host/sound/SoundTypes.h"

namespace test {

/// One side of some sound, from -1 to 1.
struct Signal {
  std::vector<float> samples;

  float Peak() const;
  float Rms() const;
  /// In hertz, from the rising zero crossings: for a plain tone.
  float Frequency() const;
  /// The largest difference between neighbours, which shows a click.
  float LargestStep() const;
};

struct Recording {
  Signal left, right;
};

/// Lets console time pass, and returns what the speakers got meanwhile.
Recording Listen(host::Time duration);

/// A sine wave at 48 kHz.
std::vector<float> SineWave(float hertz, size_t samples, float amplitude = 0.5f);

}  // namespace test
