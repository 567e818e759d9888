/*
 * Converts times into envelope words, and envelope words into a gain for each frame. Set decodes
 * the words into slopes once, so Step only has to move the level and see whether the phase ends.
 * KeyOn begins at zero in the attack, Step goes on through decay to sustain, and KeyOff turns to
 * the release from whatever level was reached. Set touches neither level nor phase, so it also
 * works on a sounding voice.
 */
#include "host/sound/Envelope.h"

#include <algorithm>
#include <cmath>

#include "host/sound/SoundTypes.h"

namespace host {
namespace {

/// A run of bits in one of the envelope's words.
struct Field {
  int first, bits;

  constexpr int Max() const { return (1 << bits) - 1; }
  // For example, the sustain rate in 0x1FC0 is 0x1FC0 >> 6 & 127 = 127.
  constexpr int From(uint16_t word) const { return word >> first & Max(); }
  constexpr int With(int value) const { return value << first; }
};

constexpr Field kAttackExponential{15, 1}, kAttackRate{8, 7}, kDecayRate{4, 4}, kSustainLevel{0, 4};
constexpr Field kSustainExponential{15, 1}, kSustainFalls{14, 1}, kSustainRate{6, 7};
constexpr Field kReleaseExponential{5, 1}, kReleaseRate{0, 5};

constexpr int kHoldRate = 127;
constexpr int kRatesPerOctave = 4;
constexpr double kSteepestFall = 1.0 / 64;  // Anything faster is heard as a click.
constexpr double kInaudible = 1.0 / 4096;
constexpr double kKneeLevel = 0.75;
constexpr double kLogOf60Decibels = 6.9078;

// Rate 0 moves 8/16 of the range in a frame, rate 4 moves 8/32 and rate 5 moves 7/32.
double StepOf(int rate) {
  return rate == kHoldRate ? 0 : std::ldexp(8 - rate % kRatesPerOctave, -4 - rate / kRatesPerOctave);
}

double FallOf(int rate) { return -std::min(StepOf(rate), kSteepestFall); }

/// The 7-bit rate that covers `distance` in about that time.
int RateFor(double distance, float seconds) {
  // At least one frame, so a time of zero does not divide by zero.
  const double step = distance / std::max(double{seconds} * kSampleRate, 1.0);
  // The search takes the first rate that is no faster than asked, and stops at 126 so that it
  // never picks the hold rate.
  int rate = 0;
  while (rate < kHoldRate - 1 && StepOf(rate) > step) ++rate;
  return rate;
}

// Rounds to the nearest coarse rate, each worth four fine ones: 9 becomes 2, and 10 becomes 3.
int Coarse(int rate, Field field) { return std::min((rate + kRatesPerOctave / 2) / kRatesPerOctave, field.Max()); }

}  // namespace

Envelope Envelope::FromTimes(float attack, float decay, float sustain, float release) {
  const int decayRate = RateFor(kLogOf60Decibels, decay);
  const bool diesAway = sustain <= 0;
  // To die away, the level is set to the full 16, so the decay phase ends at once and the falling
  // sustain does the work, with its finer rate.
  const int sixteenths = diesAway ? 16 : std::clamp(static_cast<int>(std::lround(sustain * 16)), 1, 16);
  const int word1 = kAttackRate.With(RateFor(1, attack)) | kDecayRate.With(Coarse(decayRate, kDecayRate)) |
                    kSustainLevel.With(sixteenths - 1);
  const int word2 = kSustainExponential.With(1) | kSustainFalls.With(1) |
                    kSustainRate.With(diesAway ? decayRate : kHoldRate) | kReleaseExponential.With(1) |
                    kReleaseRate.With(Coarse(RateFor(kLogOf60Decibels, release), kReleaseRate));
  return {static_cast<uint16_t>(word1), static_cast<uint16_t>(word2)};
}

void EnvelopeGenerator::Set(Envelope envelope) {
  const auto [word1, word2] = envelope;
  const int sustainRate = kSustainRate.From(word2);
  mAttack = {StepOf(kAttackRate.From(word1)), kAttackExponential.From(word1) != 0};
  mDecay = {FallOf(kDecayRate.From(word1) * kRatesPerOctave), true};
  mSustain = {kSustainFalls.From(word2) ? FallOf(sustainRate) : StepOf(sustainRate),
              kSustainExponential.From(word2) != 0};
  mRelease = {FallOf(kReleaseRate.From(word2) * kRatesPerOctave), kReleaseExponential.From(word2) != 0};
  mSustainLevel = (kSustainLevel.From(word1) + 1) / 16.0;
}

void EnvelopeGenerator::KeyOn() {
  mLevel = 0;
  mPhase = Phase::Attack;
}

void EnvelopeGenerator::KeyOff() {
  if (!IsOff()) mPhase = Phase::Release;
}

void EnvelopeGenerator::Silence() {
  mLevel = 0;
  mPhase = Phase::Off;
}

float EnvelopeGenerator::Step() {
  switch (mPhase) {
    case Phase::Attack:
      Move(mAttack);
      // Move clamps the level to 1, so the attack meets this exactly.
      if (mLevel >= 1) mPhase = Phase::Decay;
      break;
    case Phase::Decay:
      if (mLevel > mSustainLevel) {
        Move(mDecay);
      } else {
        mPhase = Phase::Sustain;
      }
      break;
    case Phase::Sustain:
    case Phase::Release:
      Move(mPhase == Phase::Sustain ? mSustain : mRelease);
      // An exponential fall comes ever closer to zero without reaching it, so it is cut off here.
      if (mLevel < kInaudible) Silence();
      break;
    case Phase::Off:
      break;
  }
  return static_cast<float>(mLevel);
}

// Rounded up, so that a voice that still sounds never reads as 0.
int EnvelopeGenerator::Level() const { return static_cast<int>(std::ceil(mLevel * kFullLevel)); }

void EnvelopeGenerator::Move(Slope slope) {
  double step = slope.step;
  if (slope.exponential && step < 0) step *= mLevel;
  if (slope.exponential && step > 0 && mLevel > kKneeLevel) step /= 4;
  mLevel = std::clamp(mLevel + step, 0.0, 1.0);
}

}  // namespace host
