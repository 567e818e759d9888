/*
 * Computes the menu sounds and the menu music from oscillators, noise, envelopes and filters. Blip
 * and Buzz render single shots, which WriteMenuSounds scales, encodes and lists in a sound bank.
 * WriteMenuMusic mixes all its voices in one pass over the samples, then brings both channels to a
 * common peak. Apart from the kick, the pitched voices add up their phase from sample to sample,
 * so that a change of pitch leaves no jump in the wave.
 */
#include <cmath>

#include "iop/717snd/banks/Bank.h"
#include "sampledisc/konfigo/KonfigoFiles.h"
#include "sampledisc/media/AdpcmEncoder.h"
#include "sampledisc/media/SoundLibraryFiles.h"
#include "sampledisc/music/Signal.h"

namespace sampledisc {
namespace {

constexpr double kRate = 48000;
constexpr uint32_t kStreamBuffer = 32768;

/// A plucked tone that glides from one key to another.
Signal Blip(double seconds, double fromKey, double toKey, double decay, double brightness) {
  double phase = 0;
  return RenderShot(seconds, kRate, [&](double t) {
    // The glide takes the first 40 percent of the sound and then holds: from 76 to 83 over 0.16
    // seconds, the key is 79.5 at 0.032 and 83 from 0.064 on.
    const double key = fromKey + (toKey - fromKey) * std::min(1.0, t / (seconds * 0.4));
    const double step = KeyFrequency(key) / kRate;
    phase += step;
    const double tone = SineWave(phase) + brightness * SawWave(phase, step) * 0.3;
    return static_cast<float>(tone * Decay(t, decay));
  });
}

Signal Buzz(double seconds) {
  double phase = 0;
  return RenderShot(seconds, kRate, [&](double t) {
    const double step = KeyFrequency(40) / kRate;
    phase += step;
    // The sine runs at half the phase, an octave below the pulse.
    return static_cast<float>((PulseWave(phase, step, 0.3) * 0.6 + SineWave(phase * 0.5) * 0.4) * Decay(t, 0.12));
  });
}

/// The chord tones of each bar, as keys; A minor, F, C, G.
constexpr int kChords[4][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};
constexpr double kTempo = 112;
constexpr int kBars = 8;
constexpr int kStepsPerBar = 16;

struct Voice {
  double phase = 0;
};

}  // namespace

Bytes WriteMenuSounds() {
  // Confirm, a soft tick, focus move, back, refused: the shell plays 0, 2, 3 and 4.
  const std::vector<Signal> sounds = {Blip(0.16, 76, 83, 0.07, 0.5), Blip(0.06, 88, 88, 0.02, 0.2),
                                      Blip(0.07, 84, 86, 0.025, 0.3), Blip(0.16, 79, 72, 0.07, 0.5), Buzz(0.2)};
  snd717::Bank bank;
  Bytes samples;
  for (size_t i = 0; i < sounds.size(); ++i) {
    Signal quiet = sounds[i];
    for (float& sample : quiet) sample *= 0.6f;
    // The offset of this sound's data is the size of what is stored so far, so it must be read
    // before the encoded bytes are appended.
    snd717::Tone tone{.centreNote = -60, .sample = static_cast<uint32_t>(samples.size())};
    const Bytes encoded = EncodeAdpcm(quiet);
    samples.insert(samples.end(), encoded.begin(), encoded.end());
    bank.toneGroups.push_back({.tones = {tone}});
    // Sound i refers to tone group i, so both lists must grow together and in the same order.
    bank.storedSounds.push_back({.type = snd717::SoundType::Tone, .toneGroup = static_cast<uint8_t>(i)});
  }
  return WriteSoundBank(bank, samples);
}

Bytes WriteMenuMusic() {
  // A step is a quarter of a beat, about 0.134 seconds; the 128 steps make 822857 samples, rounded
  // down so that `step` stays below 128.
  const double stepSeconds = 60.0 / kTempo / 4;
  const auto length = static_cast<size_t>(kBars * kStepsPerBar * stepSeconds * kRate);
  Signal left(length), right(length);
  Noise noise;
  Filter bassFilter(kRate), padFilterLeft(kRate), padFilterRight(kRate), hatFilter(kRate);
  Voice bass, arp;
  std::array<Voice, 6> pad;
  for (size_t i = 0; i < length; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const int step = static_cast<int>(t / stepSeconds);
    const double inStep = t - step * stepSeconds;
    const int bar = step / kStepsPerBar, beatStep = step % 4, barStep = step % kStepsPerBar;
    // Each chord lasts two bars, so the eight bars go through the four chords once.
    const int* chord = kChords[(bar / 2) % 4];

    const double beat = std::fmod(t, stepSeconds * 4);
    const double kickPitch = 45 + 80 * Decay(beat, 0.03);
    const double kick = std::sin(2 * std::numbers::pi * kickPitch * beat) * Decay(beat, 0.18);

    // Steps 2, 6, 10 and 14 of a bar, and also 7 and 15. The noise and its filter stand still
    // between hits.
    const bool hatOn = beatStep == 2 || (beatStep == 3 && barStep % 8 == 7);
    const double hat = hatOn ? hatFilter.Run(noise.Next(), 9000).high * Decay(inStep, 0.025) : 0;

    constexpr bool kBassSteps[16] = {1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 1, 0};
    const bool bassOn = kBassSteps[barStep];
    // An octave below the root, and a fifth higher on step 14: 45 and then 52 in A minor.
    const double bassKey = chord[0] - 12 + (barStep == 14 ? 7 : 0);
    const double bassStep = KeyFrequency(bassKey) / kRate;
    bass.phase += bassStep;
    // A silent step carries on the decay as if one step later and at 0.3 of its strength. The
    // envelope only moves the filter, not the volume, so the bass does not stop between notes.
    const double bassEnvelope = bassOn ? Decay(inStep, 0.12) : Decay(inStep + stepSeconds, 0.12) * 0.3;
    const double bassTone =
        bassFilter.Run(static_cast<float>(SawWave(bass.phase, bassStep)), 300 + 900 * bassEnvelope).low;

    double padLeft = 0, padRight = 0;
    // Voices 0 to 2 are the chord and 3 to 5 the same an octave up. Odd voices are tuned slightly
    // sharp and go left, even ones slightly flat and go right.
    for (size_t v = 0; v < pad.size(); ++v) {
      const double key = chord[v % 3] + (v >= 3 ? 12 : 0);
      const double detune = v % 2 ? 1.004 : 0.996;
      const double padStep = KeyFrequency(key) * detune / kRate;
      pad[v].phase += padStep;
      const double tone = SawWave(pad[v].phase, padStep);
      (v % 2 ? padLeft : padRight) += tone;
    }
    // One swell lasts two bars and runs from 0.2 to 1, which moves the pad filters between 1000
    // and 1400.
    const double swell = 0.6 + 0.4 * std::sin(2 * std::numbers::pi * t / (stepSeconds * 32));
    padLeft = padFilterLeft.Run(static_cast<float>(padLeft), 900 + 500 * swell).low;
    padRight = padFilterRight.Run(static_cast<float>(padRight), 900 + 500 * swell).low;

    // Two octaves above the chord, in the order 0, 2, 1; each bar begins one chord tone further
    // on.
    const double arpKey = chord[(barStep * 2 + bar) % 3] + 24;
    const double arpStep = KeyFrequency(arpKey) / kRate;
    arp.phase += arpStep;
    const double pluck = PulseWave(arp.phase, arpStep, 0.25) * Decay(inStep, 0.05) * (barStep % 2 ? 0.6 : 1.0);

    const double centre = 0.55 * kick + 0.35 * bassTone;
    left[i] = static_cast<float>(centre + 0.10 * padLeft + 0.12 * pluck + 0.10 * hat);
    right[i] = static_cast<float>(centre + 0.10 * padRight + 0.07 * pluck + 0.16 * hat);
  }
  // Starts above zero so that silence would not divide by zero below.
  float peak = 1e-6f;
  for (size_t i = 0; i < length; ++i) peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
  for (size_t i = 0; i < length; ++i) {
    // Both sides are scaled by the same peak, which keeps their balance.
    left[i] *= 0.8f / peak;
    right[i] *= 0.8f / peak;
  }
  return WriteStereoStream(left, right, kStreamBuffer);
}

}  // namespace sampledisc
