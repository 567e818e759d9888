/*
 * Turns a running phase into waveform values: Step reads the waveform at the present phase, then
 * moves the phase on, wrapping after 2048 steps that are held with 16 fraction bits.
 */
#include "iop/717snd/players/Lfo.h"

#include <cmath>
#include <numbers>

namespace snd717 {
namespace {

constexpr int kSteps = 2048, kHalf = kSteps / 2, kQuarter = kSteps / 4;
constexpr int kFractionBits = 16;
constexpr int kPeak = 32767;

}  // namespace

Lfo::Lfo(const LfoSettings& settings, Random& random)
    : base(settings),
      depth(settings.depth),
      rate(settings.rate),
      mPhase((settings.randomPhase ? random.Next() : settings.startPhase) % kSteps << kFractionBits) {}

int Lfo::Step(Random& random) {
  const int value = Waveform(random);
  // A rate of 32768 moves one step a call. A negative rate runs backwards: the cast wraps at 2^32,
  // a multiple of the cycle's 2^27, so the remainder stays right.
  mPhase = static_cast<uint32_t>(mPhase + 2 * rate) % (kSteps << kFractionBits);
  return base.inverted ? -value : value;
}

int Lfo::Waveform(Random& random) {
  const int step = static_cast<int>(mPhase >> kFractionBits);
  switch (base.waveform) {
    case LfoSettings::Waveform::Sine:
      return static_cast<int>(std::lround(kPeak * std::cos(std::numbers::pi * step / kHalf)));
    case LfoSettings::Waveform::Square:
      return step < base.duty ? kPeak : -kPeak;
    case LfoSettings::Waveform::Triangle:
      return (kQuarter - std::abs((step + kQuarter) % kSteps - kHalf)) * kPeak / kQuarter;
    case LfoSettings::Waveform::Sawtooth:
      return (step < kHalf ? step : step - kSteps) * kPeak / kHalf;
    case LfoSettings::Waveform::Random:
      // A value is held for half a cycle. The starting -1 matches neither half, so the first call
      // draws. The first half gives 0 or less, the second either sign.
      if (std::exchange(mHeldHalf, step / kHalf) != step / kHalf) {
        const int drawn = random.Between(0, kPeak);
        mHeldValue = step < kHalf ? -drawn * random.Between(0, 1) : 2 * drawn - (kPeak - 1);
      }
      return mHeldValue;
    default:
      return 0;
  }
}

}  // namespace snd717
