#pragma once

// The few parts from which every sound on the disc is made.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace sampledisc {

using Signal = std::vector<float>;

/// Phases count in cycles.
inline float SineWave(double phase) { return std::sin(2 * std::numbers::pi * phase); }

/// `step` is the phase's advance per sample, over which the jump is rounded off so that it does not alias.
inline float SawWave(double phase, double step) {
  const double t = phase - std::floor(phase);
  const double after = std::max(0.0, 1 - t / step);
  const double before = std::max(0.0, 1 - (1 - t) / step);
  return 2 * t - 1 + after * after - before * before;
}

inline float PulseWave(double phase, double step, double width) {
  return (SawWave(phase, step) - SawWave(phase + width, step)) / 2;
}

/// Falls from 1 to about a third in `time`.
inline float Decay(double t, double time) { return std::exp(-t / time); }

inline double KeyFrequency(double key) { return 440 * std::exp2((key - 69) / 12); }

/// White noise, the same every time.
class Noise {
 public:
  float Next() {
    mState = mState * 1664525 + 1013904223;
    return static_cast<int32_t>(mState) / 2147483648.0f;
  }

 private:
  uint32_t mState = 1;
};

/// A two-pole filter with all three outputs, whose cutoff may change with every sample.
class Filter {
 public:
  struct Output {
    float low, band, high;
  };

  explicit Filter(double sampleRate) : mSampleRate(sampleRate) {}

  Output Run(float input, double cutoff, double resonance = 0.707) {
    const double g = std::tan(std::numbers::pi * std::min(cutoff / mSampleRate, 0.45));
    const double high = (input - (1 / resonance + g) * mBand - mLow) / (1 + g * (g + 1 / resonance));
    const double band = g * high + mBand;
    const double low = g * band + mLow;
    mBand = g * high + band;
    mLow = g * band + low;
    return {static_cast<float>(low), static_cast<float>(band), static_cast<float>(high)};
  }

 private:
  double mSampleRate;
  double mBand = 0, mLow = 0;
};

/// Scales a signal so that its peak lies just below full scale.
inline void Normalise(Signal& signal) {
  constexpr float kPeak = 0.92f;
  float peak = 1e-6f;
  for (const float sample : signal) peak = std::max(peak, std::fabs(sample));
  for (float& sample : signal) sample *= kPeak / peak;
}

/// Samples `sound(t)` for some seconds, normalised, with an end that fades so that it does not click.
template <class Sound>
Signal RenderShot(double seconds, double sampleRate, Sound sound) {
  constexpr double kFadeShare = 0.15;
  Signal signal(static_cast<size_t>(seconds * sampleRate));
  for (size_t i = 0; i < signal.size(); ++i) {
    const double t = i / sampleRate;
    signal[i] = sound(t) * std::min(1.0, (1 - t / seconds) / kFadeShare);
  }
  Normalise(signal);
  return signal;
}

}  // namespace sampledisc
