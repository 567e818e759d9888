#pragma once

#include <vector>

#include "iop/717snd/engine/Voices.h"
#include "iop/717snd/players/Ramps.h"

namespace snd717 {

class Engine;

/// Release lets the envelopes run out.
enum class Ending { Release, Cut };

/// How the caller wants a sound started.
struct PlayRequest {
  int volume = kDefaultVolume;
  int pan = kOwnPan;
  int16_t modifier = 0, bend = 0;
};

/// Something that is playing. Once it has ended it is inactive, but the object lasts until the next tick.
class Sound : public VoiceOwner {
 public:
  /// The kind in a handle. A Segment has no handle.
  enum class Kind { Tone, Midi, MultiMidi, Segment, Stream, Block };

  /// What a sound takes from its record.
  struct Origin {
    const Bank* bank;
    const void* record;
    int volume, pan, group;
  };

  Sound(Engine& engine, Kind kind, const Origin& origin, const PlayRequest& request);
  Sound(const Sound&) = delete;
  virtual ~Sound() = default;

  Engine& GetEngine() const { return mEngine; }
  Kind GetKind() const { return mKind; }
  uint32_t Handle() const { return mActive ? mHandle : 0; }
  bool Active() const { return mActive; }
  bool Paused() const { return mPaused; }
  bool HasParent() const { return mParent != nullptr; }
  int Group() const { return mOrigin.group; }
  int OwnVolume() const { return mOrigin.volume; }
  int Volume() const { return mVolume; }
  int Pan() const { return mPan; }
  /// Note and fine, and the bend: 0 unless it is a tone or a block sound.
  int Pitch() const { return mPitch; }
  int Bend() const { return mBend; }
  Ramps& GetRamps() { return mRamps; }

  /// Whether it plays from this bank, record or MIDI block.
  virtual bool Uses(const void* data) const { return data == mOrigin.bank || data == mOrigin.record; }

  /// A volume in 1024ths of its own, or negated as 0 to 127. These reach the children of a sound that is no child
  /// itself, and no further.
  void SetVolumePan(int volume, int pan);
  void SetPitch(int pitch);
  void SetBend(int bend);
  void SetModifier(int modifier);
  void SetPaused(bool paused);
  /// With its children.
  virtual void Stop(Ending ending);

  /// One tick's work, while it is active and not paused.
  virtual void Serve() {}

 protected:
  /// Brings the voices in line with the sound.
  virtual void Refresh();
  /// The bend of this sound alone.
  void SetOwnBend(int bend);
  /// Fills in a voice's gains and pitch.
  virtual void Shape(VoiceRecord& voice) const;
  /// A voice or a child has gone.
  virtual void OnPartEnded() {}
  void OnVoiceGone(int voice, VoiceEnd reason) override;

  /// Starts a voice for the tone, which `prepare` may add to. False when there is none.
  bool StartVoice(const Tone& tone, const std::function<void(VoiceRecord&)>& prepare = {});
  /// Starts those tones of a group whose range holds the note.
  void StartToneGroup(const Bank& bank, size_t group, int note, const std::function<void(VoiceRecord&)>& prepare = {});
  void ForEachVoice(const std::function<void(int)>& visit) const;
  void EndVoices(Ending ending);
  void Adopt(Sound& child);

  Engine& mEngine;
  const Origin mOrigin;
  int mVolume, mPan, mModifier;
  int mPitch = 0, mBend = 0;
  host::VoiceMask mVoices = 0;
  std::vector<Sound*> mChildren;

 private:
  friend class SoundList;
  bool HasPitch() const { return mKind == Kind::Tone || mKind == Kind::Block; }

  Kind mKind;
  uint32_t mHandle = 0;
  bool mActive = true;
  bool mPaused = false;
  Sound* mParent = nullptr;
  Ramps mRamps{*this};
};

/// Plays the tones of one note, and ends with its last voice.
class ToneSound : public Sound {
 public:
  ToneSound(Engine& engine, const Bank& home, const SoundRecord& record, const PlayRequest& request);
  void Start();
  bool Uses(const void* data) const override { return data == mToneBank || Sound::Uses(data); }

 private:
  void OnPartEnded() override;

  const SoundRecord& mRecord;
  const Bank* mToneBank;
  bool mStarted = false;
};

}  // namespace snd717
