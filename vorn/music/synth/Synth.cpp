/*
 * Turns messages, fades and resets into MIDI bytes, which leave through the virtual `SendMidi`, so
 * a concrete synth supplies the delivery. Work on many channels loops over `SendController`. A
 * fade is a task on a clock that samples a curve and writes the same volume to every channel until
 * the curve ends.
 */
#include "vorn/music/synth/Synth.h"

#include "host/modules/synth/Midi.h"
#include "vorn/core/msg/MusicMsgs.h"
#include "vorn/music/muse/Source.h"
#include "vorn/music/muse/Tasks.h"

namespace {

namespace midi = host::midi;

/// A fade sets the volumes, in percent, every so often.
constexpr Sch::Time kFadeStep = 100 * Sch::kMillisecond;
constexpr float kFullVolume = 100;

class FadeTask : public TimeTask {
 public:
  FadeTask(Synth& synth, Sch::Clock& clock, int milliseconds)
      : TimeTask(&clock, kFadeStep), mSynth(synth), mCurve(MakeFadeOut(true, milliseconds)) {}

 private:
  bool OnTime(Sch::Time elapsed, Sch::Time) override {
    float level = 0;
    // Half a millisecond is added so that the division rounds to the nearest one: 99.6 ms counts
    // as 100.
    const bool goesOn = mCurve->Sample((elapsed + Sch::kMillisecond / 2) / Sch::kMillisecond, level);
    // Truncated, so that a level that a float holds as a shade under a whole percent gives the percent below.
    const auto volume = static_cast<uint8_t>(static_cast<int>(level * kFullVolume));
    mSynth.SetAllVolumes(volume);
    // The qualified call bypasses any override, so this ends the notes and leaves the volumes at
    // 0.
    if (volume == 0) mSynth.Synth::Reset();
    return goesOn;
  }

  // Held by reference, so the synth must outlive the fade.
  Synth& mSynth;
  RefPtr<Source> mCurve;
};

}  // namespace

void Synth::OnMsg(Message& message) {
  if (const auto* event = message.As<StdMidiMsg>()) SendMidi(event->status, event->data1, event->data2);
}

void Synth::SendController(int channel, uint8_t controller, uint8_t value) {
  SendMidi(midi::Status(midi::kControlChange, channel), controller, value);
}

void Synth::Reset() {
  for (int channel = 0; channel < midi::kChannels; ++channel) SendController(channel, midi::kAllNotesOff, 0);
}

void Synth::AllNotesOff() {
  // Stopping below the effects channel still covers the voice channel, 14.
  for (int channel = 0; channel < kEffectsChannel; ++channel) SendController(channel, midi::kAllNotesOff, 0);
}

void Synth::Setup() {
  for (int channel = 0; channel < midi::kChannels; ++channel) {
    SendMidi(midi::Status(midi::kPitchBend, channel), 0, midi::kCentre);
    // The controllers are reset before volume and expression are set, so that the reset cannot
    // undo either.
    SendController(channel, midi::kResetControllers, 0);
    SendController(channel, midi::kAllNotesOff, 0);
    SendController(channel, midi::kVolume, kUsualVolume);
    SendController(channel, midi::kExpression, midi::kMaxValue);
  }
}

void Synth::SetAllVolumes(uint8_t volume) {
  for (int channel = 0; channel < midi::kChannels; ++channel) SendController(channel, midi::kVolume, volume);
}

void SynthFade::Start(Synth& synth, Sch::Clock& clock, int milliseconds) {
  MakeRef<FadeTask>(synth, clock, milliseconds)->Start(0);
}
