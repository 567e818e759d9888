#pragma once

#include <array>

#include "iop/717snd/banks/Bank.h"
#include "iop/717snd/engine/Errors.h"
#include "iop/717snd/engine/Mixer.h"

namespace snd717 {

/// Why a voice left its owner.
enum class VoiceEnd : int { Stolen = 1, Finished = 2, KeyedOff = 3 };

class VoiceOwner {
 public:
  /// The voice was stolen, has finished after its release, or has been keyed off, and is no longer the owner's.
  virtual void OnVoiceGone(int voice, VoiceEnd reason) = 0;

 protected:
  ~VoiceOwner() = default;
};

enum class VoiceState { Free, Keyed, Allocated, HeldByEe, Streaming };

struct VoiceRecord {
  VoiceState state = VoiceState::Free;
  VoiceOwner* owner = nullptr;
  int priority = 0;
  int group = 0;
  uint32_t startTick = 0;
  int silentTicksLeft = 0;

  Tone tone;
  int toneGroupVolume = kMaxVolume, toneGroupPan = 0;
  int pitch = 0;  ///< note and fine, in 128ths of a semitone
  int bend = 0, modifier = 0;
  StereoVolume gains;  ///< before the master volume
  bool muted = false;

  int channel = 0, velocity = 0;
  bool sustained = false;
};

/// Hands out the 48 voices, and gathers their key-ons and key-offs so that those of one tick happen together.
class Voices {
 public:
  static constexpr int kNeverStolen = 127;

  Voices(const Mixer& mixer, const ErrorReporter& errors) : mMixer(mixer), mErrors(errors) {}
  void Reset();

  static bool Exists(int voice) { return voice >= 0 && voice < host::kVoices; }
  VoiceRecord& operator[](int voice) { return mRecords.at(voice); }
  uint32_t BusyMask(int core) const;

  void SetGroupRange(int group, int first, int last);
  /// Layout 1 gives core 0 to group 1 and core 1 to the others; any other shares all voices. Both are kept.
  void SetLayout(int layout, int value);
  int Layout() const { return mLayout; }
  int LayoutValue() const { return mLayoutValue; }

  /// A free voice of the group, or the oldest of the least important; -1 when none may be taken.
  int Allocate(int group, int priority, VoiceState state = VoiceState::Allocated);
  /// Gives the voice back without telling its owner.
  void Free(int voice);

  /// Starts the record's tone.
  void KeyOn(int voice);
  /// Only marks the key-on, for a voice whose registers the caller has set.
  void QueueKeyOn(int voice) { mPendingOn |= host::VoiceBit(voice); }
  /// A key-on that is still pending becomes a key-off, without the owner being told.
  void TurnPendingKeyOnToKeyOff(int voice) {
    if ((mPendingOn & host::VoiceBit(voice)) == 0) return;
    mPendingOn &= ~host::VoiceBit(voice);
    mPendingOff |= host::VoiceBit(voice);
  }
  void KeyOff(int voice);
  /// Mutes the voice as well.
  void Cut(int voice);

  /// Write the record to the sound processor.
  void WriteVolume(int voice);
  void WritePitch(int voice);
  void RewriteGroup(int group);

  /// Frees the voices that have finished after their release, and keys off those that have fallen silent.
  void CheckEndings();
  void Flush(uint32_t tick);

 private:
  void Disown(int voice, VoiceEnd reason);

  struct Range {
    int first = 0, last = host::kVoices - 1;
  };

  const Mixer& mMixer;
  const ErrorReporter& mErrors;
  std::array<VoiceRecord, host::kVoices> mRecords;
  std::array<Range, kGroups> mRanges;
  host::VoiceMask mPendingOn = 0, mPendingOff = 0, mKeyedOn = 0, mKeyedOff = 0;
  uint32_t mTick = 0;
  int mLayout = 0, mLayoutValue = 0;
};

}  // namespace snd717
