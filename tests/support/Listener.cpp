/*
 * Turns the host's sound output into numbers that a test can check. Listen fills both sides of a
 * Recording while console time runs, and the Signal methods each reduce one side to a single
 * figure.
 */
#include "tests/support/Listener.h"

#include <cmath>
#include <numbers>

#include "host/sound/Sound.h"
#include "tests/support/TestConsole.h"

namespace test {

float Signal::Peak() const {
  float peak = 0;
  for (float sample : samples) peak = std::max(peak, std::abs(sample));
  return peak;
}

float Signal::Rms() const {
  double sum = 0;
  for (float sample : samples) sum += sample * sample;
  return samples.empty() ? 0 : static_cast<float>(std::sqrt(sum / samples.size()));
}

// Counts whole periods between the first and last rising crossing, so n crossings span n - 1 of
// them. With crossings at 100, 200 and 300 that is 2 * 48000 / 200 = 480 Hz; fewer than two give
// 0.
float Signal::Frequency() const {
  std::vector<size_t> crossings;
  for (size_t i = 1; i < samples.size(); ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0) crossings.push_back(i);
  }
  if (crossings.size() < 2) return 0;
  return static_cast<float>(crossings.size() - 1) * host::kSampleRate / (crossings.back() - crossings.front());
}

float Signal::LargestStep() const {
  float largest = 0;
  for (size_t i = 1; i < samples.size(); ++i) largest = std::max(largest, std::abs(samples[i] - samples[i - 1]));
  return largest;
}

Recording Listen(host::Time duration) {
  Recording recording;
  host::SetSoundOutput([&](std::span<const host::StereoSample> frames) {
    for (const host::StereoSample frame : frames) {
      recording.left.samples.push_back(frame.left / 32768.0f);
      recording.right.samples.push_back(frame.right / 32768.0f);
    }
  });
  RunFor(duration);
  // The callback holds a reference to the local recording, so it must be gone before this function
  // returns.
  host::SetSoundOutput({});
  return recording;
}

std::vector<float> SineWave(float hertz, size_t samples, float amplitude) {
  std::vector<float> wave(samples);
  for (size_t i = 0; i < samples; ++i) {
    wave[i] = amplitude * static_cast<float>(std::sin(2 * std::numbers::pi * hertz * i / host::kSampleRate));
  }
  return wave;
}

}  // namespace test
