#pragma once

#include <cstdint>

#include "vorn/core/msg/MsgSink.h"

namespace Sch {
class Clock;
}

/// Channels count from 0. Songs use those below this one.
inline constexpr uint8_t kEffectsChannel = 15;
inline constexpr uint8_t kVoiceChannel = 14;

/// What all of vorn's sound goes through. As a sink it plays every `StdMidiMsg`. It may be called anywhere in a frame.
class Synth : public MsgSink {
 public:
  void OnMsg(Message& message) override;

  virtual void SendMidi(uint8_t status, uint8_t data1, uint8_t data2) = 0;

  virtual void LoadMetagameBank() {}
  virtual void LoadEffectsBank() {}
  virtual void LoadLevelBank() {}
  virtual void UnloadBanks() {}
  virtual void SelectBank(uint8_t /*channel*/, uint8_t /*bank*/) {}

  virtual void StartPlaying() {}
  virtual void SetStereo(bool /*stereo*/) {}
  virtual void SetJamMode(bool /*on*/) {}
  virtual void SetPaused(bool /*paused*/) {}

  /// Returns every channel to its start state.
  virtual void Reset();
  /// Ends the song's notes, and lets sound effects ring out.
  virtual void AllNotesOff();

  /// Centres the bend, resets the controllers and sets the usual volume on every channel.
  void Setup();
  void SetAllVolumes(uint8_t volume);
  void SendController(int channel, uint8_t controller, uint8_t value);

 protected:
  static constexpr uint8_t kUsualVolume = 100;
};

class NullSynth : public Synth {
 public:
  static std::unique_ptr<Synth> Create() { return std::make_unique<NullSynth>(); }

  void SendMidi(uint8_t, uint8_t, uint8_t) override {}
};

namespace SynthFade {

/// Lowers every channel's volume from 100 to 0 in steps of 100 ms, and then ends all notes. The volumes stay down
/// until the synth is reset.
void Start(Synth& synth, Sch::Clock& clock, int milliseconds);

}  // namespace SynthFade
