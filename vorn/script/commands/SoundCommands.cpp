// The scripts' direct way to the synthesiser.

#include "host/modules/synth/Midi.h"
#include "vorn/core/app/Globals.h"
#include "vorn/game/GrooveWorld.h"
#include "vorn/gameplay/ScoreTrackGraph.h"
#include "vorn/music/level/TrackData.h"
#include "vorn/music/synth/SoundDriver.h"
#include "vorn/music/synth/SoundEffects.h"
#include "vorn/music/synth/Synth.h"
#include "vorn/script/ZuModule.h"
#include "vorn/script/commands/RunningGame.h"

namespace {

namespace midi = host::midi;

// Without a synthesiser nothing happens, "bank_swap" included. An unknown action sends no note,
// but the bank change below still goes out if its flag is 1.
void Midi(const ZuStr& action, const ZuStr& selector, int note, int velocity, int bank, int bankFlag) {
  Synth* synth = GetSoundSynth();
  if (!synth) return;
  // The flag sits in the loop condition, so any value but 1 skips the loop. The channels below the
  // effects channel are set, before any note is sent.
  for (int channel = 0; bankFlag == 1 && channel < kEffectsChannel; ++channel) {
    synth->SendController(channel, midi::kBankCoarse, 0);
    synth->SendController(channel, midi::kBankFine, bank);
  }

  // Any selector other than "voice" or "fx" falls back to channel 0.
  const int channel = selector == "voice" ? kVoiceChannel : selector == "fx" ? kEffectsChannel : 0;
  if (action == "play") synth->SendMidi(midi::Status(midi::kNoteOn, channel), note, velocity);
  if (action == "stop") synth->SendMidi(midi::Status(midi::kNoteOff, channel), note, 0);
  // Here the note argument carries the bank to select, not a pitch; selector and velocity play no
  // part.
  if (action == "bank_swap") SndBankMovieSelect(note);
}

const ZuCommand kMidi("midi", "requires 6 args", Midi);

const ZuCommand kStopAllMidi("stop_all_midi", [] {
  if (Synth* synth = GetSoundSynth()) synth->Reset();
});

const ZuCommand kSynthCmd("synth_cmd", [](const ZuArgs& args) {
  if (args.Count() < 1) RaiseTypeError("wrong # args for synth_cmd");
  SynthInfo(args.Int(0));
});

/// The volume of a running game's track.
void SetVolume(const ZuStr& kind, int track, int volume) {
  // Both kinds take the same path. Another kind returns before the world is asked for, so it
  // raises no error even without a game.
  if (kind != "score" && kind != "bg") return;
  GrooveWorld& world = RequireWorld();
  // Must precede GetGraph, which is given the track number as it stands. It also precedes the
  // synthesiser test, so a bad track raises even when there is no sound.
  RequireIndex(track, world.GetNumGraphs(), "track");
  Synth* synth = GetSoundSynth();
  if (!synth) return;
  const uint8_t channel = world.GetGraph(track)->GetTrackData().GetChannel();
  // As with "midi", the data byte is the value's low 8 bits.
  synth->SendMidi(midi::Status(midi::kControlChange, channel), midi::kVolume, static_cast<uint8_t>(volume));
}

const ZuCommand kSetVolume("set_volume", "requires 3 args", SetVolume);

}  // namespace
