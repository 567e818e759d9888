/*
 * Synthesises the patches of every instrument from two tables of settings and a few formulas.
 * PatchesOf is the way in: it renders an instrument at the first request and keeps the result. A
 * pitched instrument becomes one looped patch, the kit one patch for each row of its table, and
 * the turntable one for each of its keys. Oscillators, noise and filters are made afresh for each
 * patch and the noise has a fixed seed, so a patch does not depend on what was rendered before it.
 */
#include "sampledisc/music/Instruments.h"

#include <map>
#include <stdexcept>
#include <string>

namespace sampledisc {
namespace {

// Pitched instruments

enum class Wave { Saw, Pulse, DetunedSaws, Tine, Drawbars, Voice };

/// An oscillator through a low-pass filter that closes during the attack and then holds, so that the sound can loop.
struct Tone {
  Instrument instrument;
  Wave wave;
  uint8_t rootKey;  ///< A C, so that a period is a whole number of sample blocks.
  float cutoff;     ///< In harmonics, when the attack is over.
  float sweep;      ///< Harmonics added at the start.
  float sweepTime;  ///< In seconds.
  // Passed to Filter::Run, which divides by it, so it must not be 0.
  float resonance;
  // Gain ahead of the tanh in MakeTone: the higher it is, the more the wave is flattened and the
  // more overtones it gains.
  float drive;
  struct {
    float attack, decay, sustain, release;
  } envelope;
  uint8_t volume;
};

// clang-format off
constexpr Tone kTones[] = {
    {Instrument::AcidBass,  Wave::Saw,         36,  4, 30, 0.20f, 3.0f, 1.6f, {0,      1.5f, 0.7f, 0.06f}, 50},
    {Instrument::RoundBass, Wave::Pulse,       36,  3, 12, 0.16f, 1.0f, 1.2f, {0,      2.5f, 0.6f, 0.10f}, 54},
    {Instrument::GrowlBass, Wave::DetunedSaws, 36,  7, 12, 0.30f, 1.3f, 2.2f, {0,      0,    1,    0.08f}, 42},
    {Instrument::Stab,      Wave::DetunedSaws, 60,  5, 24, 0.22f, 1.2f, 0.3f, {0,      1.2f, 0.4f, 0.22f}, 54},
    {Instrument::Piano,     Wave::Tine,        60, 14, 10, 0.45f, 0.7f, 0.6f, {0,      3.5f, 0.1f, 0.30f}, 24},
    {Instrument::Organ,     Wave::Drawbars,    60,  9, 12, 0.08f, 0.7f, 0.8f, {0,      0,    1,    0.08f}, 22},
    {Instrument::Pluck,     Wave::Pulse,       72,  2, 12, 0.16f, 1.6f, 0.3f, {0,      0.9f, 0,    0.35f}, 38},
    {Instrument::Bell,      Wave::Tine,        72, 10,  8, 0.35f, 0.7f, 0.1f, {0,      1.8f, 0,    0.90f}, 30},
    {Instrument::SawLead,   Wave::DetunedSaws, 72,  8,  6, 0.20f, 1.0f, 0.5f, {0.004f, 2.0f, 0.8f, 0.25f}, 48},
    {Instrument::PulseLead, Wave::Pulse,       72,  7,  6, 0.12f, 1.2f, 0.4f, {0.004f, 2.0f, 0.7f, 0.18f}, 34},
    {Instrument::Guitar,    Wave::Saw,         60,  7,  9, 0.30f, 2.0f, 3.5f, {0,      4.0f, 0.6f, 0.12f}, 28},
    {Instrument::Choir,     Wave::Voice,       60, 16,  0, 0.22f, 0.7f, 0.2f, {0.030f, 0,    1,    0.30f}, 42},
    {Instrument::Pad,       Wave::DetunedSaws, 60,  4,  0, 0.05f, 0.8f, 0.1f, {0.150f, 0,    1,    0.90f}, 20},
};
// clang-format on

/// At this rate middle C has a period of 112 samples.
constexpr uint16_t kToneRate = 29302;
// 29302 / 112 is 261.6 Hz, the frequency of key 60. Each octave down doubles the period and each
// octave up halves it.
constexpr size_t kMiddleCPeriod = 112;
constexpr int kMiddleC = 60;
/// Detuned oscillators gain or lose one cycle in this many, and so meet again at the end of the loop.
constexpr size_t kLoopPeriods = 128;

// Computes a wave from the sample's index instead of adding up steps, so no rounding error builds
// up before the loop's end. The Voice wave runs through filters that keep state, so samples must
// be asked for once each and in order.
class Oscillator {
 public:
  Oscillator(Wave wave, size_t period) : mWave(wave), mStep(1.0 / period) {}

  /// `attack` falls from 1 to 0.
  float At(size_t sample, float attack) {
    const double phase = sample * mStep;
    // Grows by exactly one cycle over the 128 periods of the loop. Whatever is built from whole
    // multiples of `phase` and `drift` is therefore back at its starting point when the loop jumps
    // back.
    const double drift = phase / kLoopPeriods;
    switch (mWave) {
      case Wave::Saw:
        return SawWave(phase, mStep);
      case Wave::Pulse:
        return 1.5f * PulseWave(phase, mStep, 0.4);
      case Wave::DetunedSaws:
        return 0.7f * SawWave(phase, mStep) +
               0.4f * (SawWave(phase + drift + 0.3, mStep) + SawWave(phase - drift + 0.55, mStep));
      case Wave::Tine:
        // Phase modulation by a sine of the same pitch. Its depth falls from 0.32 to 0.1 cycles
        // during the attack while the seventh harmonic dies away, so a bright strike turns mellow.
        return SineWave(phase + (0.1 + 0.22 * attack) * SineWave(phase) + 0.04 * attack * SineWave(7 * phase));
      case Wave::Drawbars:
        return 0.5f * SineWave(phase) + 0.35f * SineWave(2 * phase) + (0.25f + 0.3f * attack) * SineWave(3 * phase) +
               0.15f * SineWave(4 * phase + drift);
      case Wave::Voice:
        // The vibrato makes three whole swings in a loop, so it too joins up at the seam.
        return Sing(SawWave(phase + 0.35 * SineWave(3 * drift), mStep), attack);
    }
    return 0;
  }

 private:
  /// Opens from "oo" to "ah".
  float Sing(float source, float attack) {
    // Three band outputs side by side. Their centres start at 340, 780 and 2750 Hz, and the first
    // two rise to 760 and 1180 Hz as `attack` falls to 0.
    return 0.3f * mFormants[0].Run(source, 760 - 420 * attack, 5).band +
           0.2f * mFormants[1].Run(source, 1180 - 400 * attack, 6).band +
           0.15f * mFormants[2].Run(source, 2750, 8).band;
  }

  Wave mWave;
  double mStep;
  Filter mFormants[3] = {Filter(kToneRate), Filter(kToneRate), Filter(kToneRate)};
};

Patch MakeTone(const Tone& tone, float brightness) {
  constexpr size_t kSettlingPeriods = 8;
  constexpr int kLowestWetKey = 48;
  // The division is between integers, so only whole octaves count: key 36 gives 112 * 4 = 448
  // samples and key 72 gives 56. A root key other than a C would end up with the period of a
  // neighbouring C.
  const auto period = static_cast<size_t>(std::ldexp(kMiddleCPeriod, (kMiddleC - tone.rootKey) / 12));
  const double frequency = static_cast<double>(kToneRate) / period;
  const size_t sweepSamples = tone.sweepTime * kToneRate;
  // The loop starts on a whole period, more than seven periods after the sweep has ended, so
  // `attack` is 0 throughout it and the filter has had time to settle. For Stab, 6446 sweep
  // samples make 57 periods of 112; with 8 more the loop starts at 7280.
  const size_t loopStart = (sweepSamples / period + kSettlingPeriods) * period;

  Oscillator oscillator(tone.wave, period);
  Filter filter(kToneRate);
  Signal signal(loopStart + kLoopPeriods * period);
  for (size_t i = 0; i < signal.size(); ++i) {
    const float remaining = std::max(0.0f, 1 - static_cast<float>(i) / sweepSamples);
    const float attack = remaining * remaining;
    const double cutoff = (tone.cutoff + tone.sweep * attack) * brightness * frequency;
    signal[i] = std::tanh(tone.drive * filter.Run(oscillator.At(i, attack), cutoff, tone.resonance).low);
  }
  // One factor scales the whole signal, so the two ends of the loop still match.
  Normalise(signal);

  const auto [attack, decay, sustain, release] = tone.envelope;
  return {{.rootKey = tone.rootKey,
           .sampleRate = kToneRate,
           .volume = tone.volume,
           .envelope = host::Envelope::FromTimes(attack, decay, sustain, release),
           .reverb = tone.rootKey >= kLowestWetKey},
          signal,
          loopStart};
}

// Drums

/// A falling sine for the skin, and filtered noise for the rattle.
struct Drum {
  // Names the piece for DrumKey, so it must be unique in the table.
  char piece;
  float seconds;
  // In hertz: the pitch starts at `pitch + pitchDrop` and falls towards `pitch`. With both at 0
  // the skin is silent, but its decay must still not be 0, because Decay divides by it.
  float pitch, pitchDrop, skinDecay;
  float noise, noiseCutoff, noiseDecay;
  uint8_t volume, pan;
};

// clang-format off
constexpr Drum kDrums[] = {
    {'k', 0.32f,  50, 130, 0.130f, 0.25f, 3000, 0.004f, 92, 64},
    {'s', 0.24f, 185,  70, 0.040f, 1.10f, 2600, 0.060f, 66, 64},
    {'c', 0.26f,   0,   0, 1,      1.00f, 1400, 0.055f, 66, 58},
    {'h', 0.07f,   0,   0, 1,      1.00f, 9000, 0.016f, 34, 80},
    {'o', 0.30f,   0,   0, 1,      1.00f, 8000, 0.100f, 28, 80},
    {'z', 0.09f,   0,   0, 1,      1.00f, 6000, 0.026f, 22, 42},
    {'r', 0.06f, 830, 500, 0.010f, 0.50f, 3500, 0.005f, 40, 50},
    {'b', 0.22f, 560,   0, 0.055f, 0.15f, 2500, 0.008f, 30, 88},
    {'t', 0.32f, 105,  60, 0.100f, 0.15f, 1500, 0.015f, 52, 84},
    {'u', 0.24f, 165,  80, 0.070f, 0.15f, 2000, 0.012f, 48, 44},
    {'x', 1.10f,   0,   0, 1,      1.00f, 6500, 0.380f, 30, 52},
};
// clang-format on

constexpr uint16_t kDrumRate = 32000;
// A piece's key is this plus its row in kDrums, so 'k' is 36 and 'x' is 46. Moving a row changes
// the keys of the pieces it passes.
constexpr uint8_t kFirstDrumKey = 36;

Patch MakeDrum(const Drum& drum) {
  constexpr double kDropTime = 0.022;
  constexpr double kClapSpacing = 0.009;
  constexpr uint8_t kHatGroup = 1;
  Noise noise;
  Filter filter(kDrumRate);
  const Signal signal = RenderShot(drum.seconds, kDrumRate, [&](double t) {
    // The integral of a frequency that falls exponentially, which keeps the phase smooth. The kick
    // starts at 50 + 130 = 180 Hz and after 22 ms is down to about 98 Hz.
    const double phase = drum.pitch * t + drum.pitchDrop * kDropTime * (1 - Decay(t, kDropTime));
    const bool clapping = drum.piece == 'c' && t < 3 * kClapSpacing;
    // A clap is three bursts 9 ms apart, each with its own fast decay. From 27 ms on the ordinary
    // decay takes over at about 0.61, which sounds as a fourth burst with a longer tail.
    const float rattle = clapping ? Decay(std::fmod(t, kClapSpacing), kClapSpacing / 2) : Decay(t, drum.noiseDecay);
    return std::tanh(1.5f * SineWave(phase) * Decay(t, drum.skinDecay) +
                     2 * drum.noise * rattle * filter.Run(noise.Next(), drum.noiseCutoff, 0.9).band);
  });

  const uint8_t key = DrumKey(drum.piece);
  // The closed and the open hat share a choke group, and both stay without reverb.
  const bool hat = drum.piece == 'h' || drum.piece == 'o';
  return {{.lowKey = key,
           .highKey = key,
           .rootKey = key,
           .sampleRate = kDrumRate,
           .volume = drum.volume,
           .pan = drum.pan,
           .envelope = host::Envelope::FromTimes(0, 0, 1, 0.03f),
           .ignoresNoteOff = true,
           .reverb = drum.piece != 'k' && !hat,
           .chokeGroup = hat ? kHatGroup : uint8_t{0}},
          signal};
}

/// A record pushed to and fro: a buzz whose pitch and colour follow the hand's speed.
Patch MakeScratch(uint8_t key, int strokes) {
  constexpr int kBendRange = 5;
  const double seconds = 0.08 + 0.07 * strokes;
  Noise noise;
  Filter filter(kDrumRate);
  double phase = 0;
  const Signal signal = RenderShot(seconds, kDrumRate, [&](double t) {
    // Half a sine cycle for each stroke, made positive: the hand is at rest at the start, between
    // strokes and at the end, where the sound falls silent too.
    const double speed = std::fabs(SineWave(t / seconds * strokes / 2));
    const double step = (60 + speed * (260 + 90 * strokes)) / kDrumRate;
    // The step changes with the speed, so the phase has to be summed up sample by sample; `pitch *
    // t` would jump.
    phase += step;
    return speed * filter.Run(SawWave(phase, step) + 0.7f * noise.Next(), 400 + 2400 * speed, 2.5).band;
  });
  // Five semitones to either side keep the zones apart on keys an octave from each other: 43 to
  // 53, 55 to 65 and 67 to 77.
  return {{.lowKey = static_cast<uint8_t>(key - kBendRange),
           .highKey = static_cast<uint8_t>(key + kBendRange),
           .rootKey = key,
           .sampleRate = kDrumRate,
           .volume = 64,
           .envelope = host::Envelope::FromTimes(0, 0, 1, 0.05f)},
          signal};
}

}  // namespace

uint8_t DrumKey(char piece) {
  const Drum* drum = std::ranges::find(kDrums, piece, &Drum::piece);
  if (drum == std::end(kDrums)) throw std::runtime_error(std::string("The kit has no piece ") + piece);
  return kFirstDrumKey + (drum - kDrums);
}

const std::vector<Patch>& PatchesOf(Instrument instrument, float brightness) {
  static std::map<std::pair<Instrument, float>, std::vector<Patch>> made;
  const Tone* tone = std::ranges::find(kTones, instrument, &Tone::instrument);
  const bool pitched = tone != std::end(kTones);
  // Brightness has no effect on the kit and the turntable, so they share one entry whatever the
  // caller passes. An empty vector means not made yet. Map entries do not move, so references
  // handed out earlier stay valid.
  std::vector<Patch>& patches = made[{instrument, pitched ? brightness : 1}];
  if (!patches.empty()) return patches;

  if (pitched) {
    patches.push_back(MakeTone(*tone, brightness));
  } else if (instrument == Instrument::Kit) {
    for (const Drum& drum : kDrums) patches.push_back(MakeDrum(drum));
  } else {
    // The size is read before the patch is added, so the three keys get one, two and three
    // strokes.
    for (const uint8_t key : kTurntableKeys) patches.push_back(MakeScratch(key, patches.size() + 1));
  }
  return patches;
}

}  // namespace sampledisc
