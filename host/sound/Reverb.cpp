/*
 * Makes reverberation by running each ear's input through combs side by side, averaging them, and
 * sending the result through all-pass filters in turn. Configure stores the settings and has Clear
 * build the delay lines for them; Process then advances every line by one frame. The two sides
 * have lines of their own and share only the settings.
 */
#include "host/sound/Reverb.h"

#include <algorithm>
#include <cmath>

namespace host {
namespace {

struct Room {
  float size;     ///< Scales the combs' lengths.
  float seconds;  ///< For a fall of 60 dB.
  float damping;  ///< The share of the treble lost on each round.
};

// Indexed by the value of ReverbMode, so the rows must keep its order. Echo and Delay take only
// the damping from here.
constexpr std::array<Room, kReverbModes> kRooms{{
    {},                    // Off
    {0.45f, 0.5f, 0.45f},  // Room
    {0.55f, 0.7f, 0.35f},  // SmallStudio
    {0.75f, 1.0f, 0.35f},  // MediumStudio
    {1.00f, 1.5f, 0.30f},  // LargeStudio
    {1.30f, 2.3f, 0.30f},  // Hall
    {1.90f, 4.5f, 0.15f},  // Space
    {0, 0, 0.20f},         // Echo
    {0, 0, 0},             // Delay
    {0.20f, 1.2f, 0.05f},  // Pipe
}};

// Primes, so that the echoes do not pile up.
constexpr std::array kCombFrames{1229, 1373, 1499, 1621, 1753, 1889};
constexpr std::array kAllPassFrames{601, 431, 241};
constexpr int kStereoSpreadFrames = 31;
constexpr float kAllPassFeedback = 0.5f;
constexpr int kEchoFramesPerStep = 192;
constexpr int kMaxSetting = 127;

/// Keeps a dying signal out of the range of denormal numbers, which are slow.
float FlushTiny(float value) { return std::abs(value) < 1e-3f ? 0 : value; }

}  // namespace

void Reverb::Configure(ReverbMode mode, int delay, int feedback) {
  delay = std::clamp(delay, 0, kMaxSetting);
  feedback = std::clamp(feedback, 0, kMaxSetting);
  // Repeating the same settings must not cut off what is ringing. They are compared after
  // clamping, so 200 and 127 count as equal.
  if (mode == mMode && delay == mDelay && feedback == mFeedback) return;
  mMode = mode;
  mDelay = delay;
  mFeedback = feedback;
  Clear();
}

void Reverb::Clear() {
  mSides = {};
  // Off leaves the sides without combs, and Process returns before it would divide by their
  // number.
  if (mMode == ReverbMode::Off) return;
  const Room& room = kRooms.at(static_cast<size_t>(mMode));
  int spread = 0;
  for (Side& side : mSides) {
    if (mMode == ReverbMode::Echo || mMode == ReverbMode::Delay) {
      // At most 127/128, so even the longest echo dies out. Delay has no feedback and is heard
      // once.
      const float feedback = mMode == ReverbMode::Echo ? static_cast<float>(mFeedback) / (kMaxSetting + 1) : 0;
      // The added step keeps the line from being empty: a delay of 0 gives 192 frames, and 127
      // gives 24576.
      side.combs.push_back({std::vector<float>((mDelay + 1) * kEchoFramesPerStep), feedback});
      continue;
    }
    for (int frames : kCombFrames) {
      const int length = static_cast<int>(frames * room.size) + spread;
      // The gain of one round, chosen so that all rounds within `seconds` multiply to 0.001, which
      // is 60 dB down.
      side.combs.push_back({std::vector<float>(length), std::pow(0.001f, length / (room.seconds * kSampleRate))});
    }
    for (int frames : kAllPassFrames) side.allPasses.push_back({std::vector<float>(frames + spread), kAllPassFeedback});
    spread += kStereoSpreadFrames;
  }
}

MixFrame Reverb::Process(MixFrame input) {
  if (mMode == ReverbMode::Off) return {};
  const float damping = kRooms[static_cast<size_t>(mMode)].damping;
  return {mSides[0].Process(input.left, damping), mSides[1].Process(input.right, damping)};
}

float Reverb::Side::Process(float input, float damping) {
  float sum = 0;
  for (Line& comb : combs) sum += comb.Comb(input, damping);
  sum /= static_cast<float>(combs.size());
  for (Line& allPass : allPasses) sum = allPass.AllPass(sum);
  return sum;
}

float Reverb::Line::Comb(float input, float damping) {
  // Read before Push overwrites it: the slot at `position` holds the oldest sample, one full
  // length old.
  const float output = samples[position];
  lowPassed = FlushTiny(output + (lowPassed - output) * damping);
  Push(input + lowPassed * feedback);
  return output;
}

float Reverb::Line::AllPass(float input) {
  const float delayed = samples[position];
  const float fed = FlushTiny(input + delayed * feedback);
  Push(fed);
  return delayed - fed * feedback;
}

void Reverb::Line::Push(float sample) {
  samples[position] = sample;
  if (++position == samples.size()) position = 0;
}

}  // namespace host
