#pragma once

#include <cstdint>

namespace host {

/// A voice's envelope as its two words. Higher rates are slower: four steps of a 7-bit rate, or one step of the decay
/// and release rates, double the time. The default opens at once, holds, and closes at once.
///
///     word 1   15 attack slows near the top   14-8 attack rate   7-4 decay rate   3-0 sustain level (n + 1 16ths)
///     word 2   15 sustain is exponential   14 sustain falls   12-6 sustain rate (127 holds)
///              5 release is exponential   4-0 release rate
struct Envelope {
  uint16_t word1 = 0x000F;
  uint16_t word2 = 0x1FC0;

  /// The nearest envelope to times in seconds and a sustain level of 0 to 1. Decay and release are exponential, and
  /// their times are those of a fall by 60 dB. With a sustain level of 0 the decay goes on to silence.
  static Envelope FromTimes(float attack, float decay, float sustain, float release);
};

/// Runs an envelope, one step a frame.
class EnvelopeGenerator {
 public:
  void Set(Envelope envelope);
  void KeyOn();
  void KeyOff();
  void Silence();

  /// Advances by one frame and returns the gain, 0 to 1.
  float Step();

  bool IsOff() const { return mPhase == Phase::Off; }
  /// 0 to `kFullLevel`; 0 only when silent.
  int Level() const;

 private:
  enum class Phase { Attack, Decay, Sustain, Release, Off };

  /// A change of level per frame. An exponential one is a share of the level when it falls, and slows near the top
  /// when it rises.
  struct Slope {
    double step = 0;
    bool exponential = false;
  };

  void Move(Slope slope);

  Slope mAttack, mDecay, mSustain, mRelease;
  double mSustainLevel = 1;
  double mLevel = 0;
  Phase mPhase = Phase::Off;
};

}  // namespace host
