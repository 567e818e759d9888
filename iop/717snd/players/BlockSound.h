#pragma once

#include "iop/717snd/players/Lfo.h"
#include "iop/717snd/players/Sound.h"

namespace snd717 {

/// A sound effect that is a small program of grains. It ends when they have all run and its voices and children have
/// gone, or on a damaged grain.
class BlockSound : public Sound {
 public:
  static constexpr int kBasePitch = 60 * kFinesPerNote;

  /// Takes the place of the record's own volume and pan, and of grain 0.
  struct Overrides {
    std::optional<int> volume, pan, firstGrain;
    BlockSound* parent = nullptr;
  };

  /// The handle, or 0 when the sound does not exist, cannot start or is over at once.
  static uint32_t Play(Engine& engine, Bank& bank, size_t index, const PlayRequest& request,
                       const Overrides& overrides);

  BlockSound(Engine& engine, Bank& bank, BlockRecord& record, const PlayRequest& request, const Overrides& overrides);

  void Serve() override;
  /// A release runs the sound's release part, if it has one; a release part that runs already starts again.
  void Stop(Ending ending) override;
  /// Every second tick: the LFOs of every block sound, in the order in which they started, since one LFO may move
  /// another and all draw from the one random generator.
  static void StepRunningLfos(Engine& engine);

 private:
  /// Extra ticks to wait; nothing ends the sound.
  using Result = std::optional<int>;

  void Shape(VoiceRecord& voice) const override;
  void OnPartEnded() override;

  void RunDueGrains(int& budget);
  Result Run(Grain& grain);
  Result RunOnRegister(const Grain& grain);
  Result PlayTone(Tone tone);
  Result StartChild(const Grain& grain);
  Result Pick(Grain& grain);
  Result JumpTo(GrainType type, int step, Cause missing);
  Result GoToLabel(int label, Cause missing);
  Result SetUpLfo(const LfoSettings& settings);
  void StepLfo(Lfo& lfo);

  /// Negative parameters stand for a register or a random value.
  int VolumeFrom(int parameter);
  int PanFrom(int parameter);
  int EffectiveVolume() const;
  int DistancePan(int pan) const;
  int GrainCount() const { return static_cast<int>(mRecord.grains.size()); }

  Bank& mBank;
  BlockRecord& mRecord;
  int mIndex = 0;
  int mDelay = 0;
  int* mBudget = nullptr;        ///< grains that may still run at once, shared with the children being started
  bool mReleaseStarted = false;  ///< a grain that runs stopped the sound: its walk goes on at the release part
  std::array<int8_t, 5> mRegisters{};
  int mPickGrainsLeft = 0, mPickSkip = 0;
  std::array<std::optional<Lfo>, 4> mLfos;
  int mVolumeOffset = 0, mPanOffset = 0, mModifierOffset = 0, mBendOffset = 0;
};

}  // namespace snd717
