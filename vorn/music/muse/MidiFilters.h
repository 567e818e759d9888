#pragma once

#include <array>
#include <optional>

#include "host/modules/synth/Midi.h"
#include "vorn/core/msg/MsgSource.h"
#include "vorn/music/muse/MultiMuse.h"

/// Remembers a channel's controllers, program and pitch bend, so that a track can start in the middle of its song.
class MidiChase : public MsgSink {
 public:
  void OnMsg(Message& message) override;
  void ReceiveRange(const MuseEvents& events);

  /// Sends what has been seen: the controllers in order, then the program, then the bend.
  void Chase(MsgSink* sink) const;

 private:
  uint8_t mChannel = 0;
  std::array<std::optional<uint8_t>, host::midi::kControllers> mControllers;
  std::optional<uint8_t> mProgram;
  std::optional<std::array<uint8_t, 2>> mBend;
};

/// Passes everything on, except notes while it is disabled.
class MidiDisabler : public MsgSource, public MsgSink {
 public:
  explicit MidiDisabler(bool enabled) : mEnabled(enabled) {}

  void Enable() { mEnabled = true; }
  /// Also sends an `AllNotesOffMsg`.
  void Disable();

  void OnMsg(Message& message) override;

 private:
  bool mEnabled;
};

/// Passes MIDI on. After a `SustainNoteMsg` for a note that sounds, it swallows that note's note-offs and its next
/// note-on, so that the note carries on unbroken.
class SynthSustainer : public MsgSink {
 public:
  void SetOutput(MsgSink* output) { mOutput = output; }

  void OnMsg(Message& message) override;

 private:
  void OnSustain(const SustainNoteMsg& message);
  void OnMidi(StdMidiMsg& message);

  MsgSink* mOutput = nullptr;
  std::vector<uint8_t> mHeld, mSustained;
};
