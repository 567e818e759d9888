/*
 * Renders rows of short notes into sampled sound banks, one for the menus and one for a game.
 * BankOfEffects sums the EffectNotes of a row sample by sample into one signal and stores it under
 * a single key, in a program that both banks use. Notes carry phase and filter state from call to
 * call, so they must be sampled in order. MenuBank then adds two stereo songs at half the rate,
 * each side as a sample of its own.
 */
#include "sampledisc/vorn/music/EffectBanks.h"

#include <span>

#include "host/modules/synth/Midi.h"
#include "host/sound/Adpcm.h"
#include "host/sound/SoundTypes.h"
#include "sampledisc/vorn/music/Levels.h"

namespace sampledisc {
namespace {

constexpr uint8_t kEffectsProgram = 16;
// Synthesis, rendering and the zones all use this rate; if one of them differed, the effects would
// play at the wrong pitch and speed.
constexpr uint16_t kEffectRate = 22050;

enum class Timbre { Chime, Buzz, Air };

/// A few notes in a row, each of which slides and dies away.
struct Effect {
  uint8_t key;
  Timbre timbre;
  std::vector<int> notes;
  float spacing;  ///< Seconds from note to note.
  float ring;     ///< Seconds that each note lasts.
  float slide;    ///< Semitones over that time.
  uint8_t volume;
};

using enum Timbre;

// clang-format off
const Effect kCheat = {100, Chime, {74, 81, 86, 93}, 0.05f, 0.20f, 0, 60};

// Each row needs a key of its own. MenuBank puts its music on 24 to 27, so these rows stay clear
// of those keys.
const Effect kMenuEffects[] = {
    {36, Chime, {86},             0,     0.08f,   0, 50},  // highlight
    {37, Air,   {84},             0,     0.30f,  24, 40},  // slide, with the next
    {38, Chime, {74, 81},         0.06f, 0.22f,   0, 50},
    {39, Chime, {81},             0,     0.08f,  -3, 50},  // cycle left
    {40, Chime, {81},             0,     0.08f,   3, 50},  // cycle right
    {41, Chime, {93},             0,     0.04f,   0, 40},  // keyboard
    {42, Chime, {86, 93},         0.03f, 0.06f,   0, 46},
    {43, Chime, {81, 74, 69},     0.05f, 0.16f,   0, 50},  // leave
    {44, Chime, {86, 77, 84, 74, 89}, 0.04f, 0.08f, 0, 48},  // random
    {45, Buzz,  {50, 49},         0.11f, 0.12f,   0, 52},  // error
    {49, Chime, {69, 74, 77},     0.06f, 0.25f,   0, 54},  // the titles of the menus
    {50, Chime, {70, 74, 77},     0.06f, 0.25f,   0, 54},
    {51, Chime, {72, 77, 81},     0.06f, 0.25f,   0, 54},
    {52, Chime, {74, 77, 81},     0.06f, 0.25f,   0, 54},
    {53, Chime, {72, 76, 79},     0.06f, 0.25f,   0, 54},
    {54, Chime, {74, 79, 82},     0.06f, 0.25f,   0, 54},
    {55, Chime, {77, 81, 84},     0.06f, 0.25f,   0, 54},
    {56, Chime, {69, 74, 81},     0.06f, 0.25f,   0, 54},
    {57, Chime, {62, 69, 74, 77, 81, 86}, 0.08f, 0.60f, 0, 62},
    {60, Chime, {79, 84},         0.03f, 0.06f,   0, 48},  // the avatar editor
    {61, Chime, {89},             0,     0.04f,   0, 36},
    {62, Chime, {77, 84},         0.05f, 0.14f,   0, 52},
    {63, Chime, {67},             0,     0.12f,  14, 52},
    {64, Air,   {100},            0,     0.05f,   0, 32},
    kCheat};

// A key means something else here than in the menus: 36 is a different sound in each table, and 24
// to 27 are misses instead of music.
const Effect kGameEffects[] = {
    {22, Air,   {108},            0,     0.45f, -36, 56},  // erase a section
    {23, Air,   {103},            0,     0.14f, -24, 50},  // erase a bar
    {24, Buzz,  {45},             0,     0.12f,  -5, 50},  // each player's miss
    {25, Buzz,  {48},             0,     0.12f,  -5, 50},
    {26, Buzz,  {51},             0,     0.12f,  -5, 50},
    {27, Buzz,  {54},             0,     0.12f,  -5, 50},
    {31, Chime, {84, 91, 96},     0.04f, 0.16f,   0, 52},  // a powerup caught
    {34, Buzz,  {57, 53, 50, 45}, 0.18f, 0.45f,  -2, 64},  // lose
    {35, Chime, {72, 76, 79, 84, 88, 91}, 0.06f, 0.50f, 0, 76},  // win
    {36, Buzz,  {40},             0,     0.06f,   0, 40},  // inactive
    {60, Chime, {79, 79, 86},     0.07f, 0.10f,   0, 44},  // which powerup it was
    {61, Buzz,  {62, 61, 62},     0.07f, 0.10f,   0, 36},
    {62, Chime, {76, 83, 88},     0.07f, 0.10f,   2, 44},
    {63, Buzz,  {74, 67},         0.09f, 0.12f,  -2, 36},
    {64, Chime, {60, 67},         0.09f, 0.12f,   7, 48},
    {65, Chime, {84, 84, 96},     0.07f, 0.10f,   0, 44},
    {72, Chime, {72, 79, 84, 91}, 0.05f, 0.20f,   0, 60},  // powerups deployed
    {73, Buzz,  {72},             0,     0.35f, -24, 54},
    {74, Buzz,  {55},             0,     0.35f,  24, 48},
    {75, Air,   {110},            0,     0.40f, -48, 66},
    {76, Chime, {43},             0,     0.22f,  19, 76},
    {77, Chime, {79, 84, 91, 96}, 0.04f, 0.16f,   1, 56},
    {78, Buzz,  {43, 42, 41},     0.08f, 0.22f,  -7, 64},  // crippled
    {84, Chime, {74, 81},         0.05f, 0.14f,   0, 52},  // the pause menu
    {85, Chime, {86},             0,     0.07f,   0, 48},
    kCheat};
// clang-format on

/// One note of an effect.
class EffectNote {
 public:
  EffectNote(const Effect& effect, int key) : mEffect(effect), mKey(key) {}

  /// `t` counts from the note's start, and moves on by one sample with each call.
  float At(double t) {
    constexpr double kAttack = 0.002;
    const double progress = t / mEffect.ring;
    // Leaving early keeps the phase and filter untouched, so a note that waits for its turn still
    // begins from phase zero.
    if (progress < 0 || progress >= 1) return 0;
    const double frequency = KeyFrequency(mKey + mEffect.slide * progress);
    // Adding up the phase keeps the wave continuous while the pitch slides; multiplying `t` by the
    // current frequency would bend it too far.
    mPhase += frequency / kEffectRate;
    // The ramp of two milliseconds avoids a click at the start, and the squared fade leaves a
    // quarter of the level halfway through the note.
    return std::min(1.0, t / kAttack) * (1 - progress) * (1 - progress) * Wave(frequency, progress);
  }

 private:
  float Wave(double frequency, double progress) {
    if (mEffect.timbre == Chime) return SineWave(mPhase + 0.15 * (1 - progress) * SineWave(2 * mPhase));
    if (mEffect.timbre == Air) return mFilter.Run(mNoise.Next(), frequency, 3).band;
    return mFilter.Run(SawWave(mPhase, frequency / kEffectRate), 10 * frequency, 2).low;
  }

  const Effect& mEffect;
  int mKey;
  double mPhase = 0;
  Noise mNoise;
  Filter mFilter{kEffectRate};
};

host::BankZone ZoneFor(uint8_t key, uint16_t sampleRate, uint8_t volume, float release) {
  return {.lowKey = key,
          .highKey = key,
          .rootKey = key,
          .sampleRate = sampleRate,
          .volume = volume,
          .envelope = host::Envelope::FromTimes(0, 0, 1, release)};
}

// Each effect needs at least one note, because the length below uses `notes.size() - 1`, which
// would wrap around at zero.
BankBuilder BankOfEffects(std::span<const Effect> effects) {
  BankBuilder bank;
  for (const Effect& effect : effects) {
    std::vector<EffectNote> notes;
    for (const int key : effect.notes) notes.emplace_back(effect, key);
    // The shot ends when its last note has rung out: the four notes of kCheat take 3 * 0.05 + 0.20
    // = 0.35 seconds.
    const Signal signal = RenderShot(effect.spacing * (notes.size() - 1) + effect.ring, kEffectRate, [&](double t) {
      float sum = 0;
      for (size_t i = 0; i < notes.size(); ++i) sum += notes[i].At(t - i * effect.spacing);
      return sum;
    });
    bank.Add(kEffectsProgram, {ZoneFor(effect.key, kEffectRate, effect.volume, 1.5f), signal});
  }
  return bank;
}

/// One side of a piece of menu music, at half the rate.
Patch MusicLoop(const Signal& side, uint8_t key, uint8_t pan) {
  constexpr float kGain = 1.3f;  // The menus play their music at a low velocity.
  // Rounded down to whole ADPCM blocks, which also keeps the index `2 * i + 1` inside the side
  // when its length is odd.
  Signal halved(side.size() / 2 / host::adpcm::kBlockSamples * host::adpcm::kBlockSamples);
  for (size_t i = 0; i < halved.size(); ++i) {
    // The first sample reaches round to the last one, because the music loops.
    const float before = side[(2 * i + side.size() - 1) % side.size()];
    // The 1-2-1 weights soften the highest frequencies, which would otherwise fold back as false
    // tones once every second sample is dropped.
    halved[i] = kGain * (before + 2 * side[2 * i] + side[2 * i + 1]) / 4;
  }
  host::BankZone zone = ZoneFor(key, host::kSampleRate / 2, host::midi::kMaxValue, 0.5f);
  zone.pan = pan;
  return {zone, halved, 0};
}

}  // namespace

BankBuilder MenuBank() {
  BankBuilder bank = BankOfEffects(kMenuEffects);
  // The full song gets keys 24 and 25, the calm one 26 and 27, left before right. Both keys of a
  // pair have to sound together for stereo.
  uint8_t key = 24;
  for (const bool calm : {false, true}) {
    const StereoSignal music = RenderSong(MenuSong(calm));
    bank.Add(kEffectsProgram, MusicLoop(music.left, key++, 0));
    bank.Add(kEffectsProgram, MusicLoop(music.right, key++, host::midi::kMaxValue));
  }
  return bank;
}

BankBuilder EffectsBank() { return BankOfEffects(kGameEffects); }

}  // namespace sampledisc
