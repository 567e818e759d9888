#pragma once

#include <array>
#include <chrono>
#include <map>
#include <optional>
#include <vector>

#include "host/modules/synth/Midi.h"
#include "host/modules/synth/SoundBank.h"
#include "host/sound/SoundProcessor.h"

namespace host {

/// Plays 16 MIDI channels from sound banks on a sound processor's voices. A channel's controller 32 names the port
/// whose bank it plays; keys without a zone are silent. It knows no clock: messages act at once.
class MidiSynth {
 public:
  /// Uses the given voices and no others.
  explicit MidiSynth(SoundProcessor& processor, VoiceMask voices = kAllVoices);

  /// The body is, or will be before the first note, at `bodyAddress` in sound memory.
  void AttachBank(int port, SoundBank bank, uint32_t bodyAddress);
  /// Also cuts off the bank's notes, so that its memory can be reused.
  void DetachBank(int port);

  void Send(uint8_t status, uint8_t data1, uint8_t data2 = 0);
  /// Whole messages laid end to end, each with its status byte. Data bytes may exceed 127.
  void SendStream(ByteView messages);

  /// Moves echoes and filter sweeps on. Call it every few milliseconds.
  void Advance(std::chrono::nanoseconds elapsed);

  /// Holds the notes of these channels (bit n for channel n) where they are, and lets all others go on.
  void SetPausedChannels(uint16_t channels);
  void SetMono(bool mono);
  /// Cuts off everything that sounds.
  void Stop();

 private:
  struct Bank {
    SoundBank header;
    uint32_t bodyAddress;
  };

  struct Channel {
    uint8_t port = 0;
    uint8_t program = 0;
    uint8_t volume = 100;
    uint8_t expression = midi::kMaxValue;
    uint8_t pan = midi::kCentre;
    float bend = 0;  ///< In semitones.
    bool filter = false;
    bool echo = false;
    bool chorus = false;
    std::optional<uint8_t> cutoff;  ///< Without one, the filter sweeps by itself.
  };

  /// A note as played, or one of the copies that echo and chorus add.
  struct Stroke {
    uint8_t channel;
    uint8_t key;
    float gain;
    float detune = 0;  ///< In semitones.
    int panShift = 0;
    int copy = 0;  ///< 0 as played, n for its nth echo.
  };

  /// What one of our voices last played.
  struct Note {
    int voice;
    Stroke stroke{};
    BankZone zone{};
    int port = 0;
    bool held = false;
    uint64_t serial = 0;
  };

  /// The start or, with no gain, the end of a stroke that is still to come.
  struct Echo {
    std::chrono::nanoseconds wait;
    Stroke stroke;
  };

  void PlayKey(uint8_t channel, uint8_t key, uint8_t velocity);
  void Control(uint8_t channel, uint8_t controller, uint8_t value);
  void Play(const Stroke& stroke);
  void StartVoice(const Stroke& stroke, const BankZone& zone, uint32_t bodyAddress);
  void ReleaseKey(const Stroke& stroke);
  void ReleaseChannel(uint8_t channel);
  void Release(Note& note);
  Note& LeastMissedNote();

  void Refresh(const Note& note);
  void RefreshChannel(uint8_t channel);
  void RefreshAll();
  StereoVolume VolumeOf(const Note& note) const;
  int PitchOf(const Note& note) const;
  float CutoffOf(const Channel& channel) const;
  bool IsPaused(uint8_t channel) const { return (mPausedChannels >> channel & 1) != 0; }
  Voice& VoiceOf(const Note& note) const { return mProcessor.VoiceAt(note.voice); }

  SoundProcessor& mProcessor;
  std::map<int, Bank> mBanks;
  std::array<Channel, midi::kChannels> mChannels;
  std::vector<Note> mNotes;
  std::vector<Echo> mEchoes;
  std::chrono::nanoseconds mSweepTime{0};
  uint64_t mNotesStarted = 0;
  uint16_t mPausedChannels = 0;
  bool mMono = false;
};

}  // namespace host
