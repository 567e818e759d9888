/*
 * Turns factor controllers, muting, captured tracks and track selections into one expression value
 * for the channel. Captures and selections set the presence factor, and incoming controllers can
 * set any of the four. Each factor change recomputes the product, which is sent only when it
 * differs from the last and the track is not muted.
 */
#include "vorn/music/muse/Mixer.h"

#include "host/modules/synth/Midi.h"
#include "vorn/core/ExprId.h"
#include "vorn/core/msg/GameMsgs.h"
#include "vorn/core/msg/TrackMsgs.h"
#include "vorn/script/ScriptEval.h"

namespace midi = host::midi;

Mixer::Mixer(int track, uint8_t channel, const MixerGame& game)
    : mTrack(track), mChannel(channel), mGame(game), mWackoPanning(ScriptEvalBool(ExprId::WackoPanning)) {
  ScriptEvalIntList(mAttenuations, ExprId::TrackAttenuations);
  // `UpdatePresence` clamps its index to the last entry, so there must be at least one.
  if (mAttenuations.empty()) mAttenuations = {0};
}

void Mixer::OnMsg(Message& message) {
  if (const auto* tracksOn = message.As<TracksOnMsg>()) {
    mCapturedTracks = tracksOn->tracks;
    return UpdatePresence();
  }
  Dispatch(this, message, &Mixer::OnMidi, &Mixer::OnTrackSelect);
}

void Mixer::OnMidi(StdMidiMsg& message) {
  if (message.Command() == MidiCommand::Control) {
    const uint8_t controller = message.data1;
    const int factor = controller - kFirstFactorController;
    // The track's own expression is dropped, as it would override the computed one.
    if (controller == midi::kExpression || (controller == midi::kPan && mWackoPanning)) return;
    if (controller == kMuteController) return SetMuted(message.data2 > 0);
    if (factor >= 0 && factor < std::ssize(mFactors)) return SetFactor(factor, message.data2);
  }
  if (mOutput) mOutput->Receive(message);
}

void Mixer::OnTrackSelect(const TrackSelectMsg& message) {
  // By how many tracks round the tunnel this one lies from the listener's.
  constexpr uint8_t kPans[] = {64, 96, 127, 96, 64, 32, 0, 32};
  if (mTrack != kNoTrack && message.track == mTrack) {
    // A null player counts as nobody, so the track gets the unattended level.
    mPlayer = message.player && !mGame.IsNullPlayer(*message.player) ? message.player : nullptr;
    UpdatePresence();
  }
  if (mWackoPanning && mPlayer && mGame.IsListener(*mPlayer)) {
    // The unsigned difference wraps, so the remainder stays within the table: track 1 with track 3
    // selected gives index 6, pan 0.
    SendController(midi::kPan, kPans[(static_cast<unsigned>(mTrack) - message.track) % std::size(kPans)]);
  }
}

void Mixer::UpdatePresence() {
  constexpr uint8_t kPresenceWhenWon = 115;
  // Counts past the end use the last entry: with attenuations 0, 10, 20 and five captured tracks,
  // presence is 127 - 20 = 107.
  const int attenuation = mAttenuations[std::clamp<int>(mCapturedTracks, 0, mAttenuations.size() - 1)];
  const uint8_t unattended = kFull - std::clamp<int>(attenuation, 0, kFull);
  SetFactor(kPresence, mGame.IsWon() ? kPresenceWhenWon : mPlayer ? kFull : unattended);
}

void Mixer::SetFactor(int factor, uint8_t value) {
  mFactors[factor] = std::min(value, kFull);
  // Multiplying before dividing keeps precision: factors 64, 100, 127, 127 give 50.
  const uint8_t expression = mFactors[0] * mFactors[1] * mFactors[2] * mFactors[3] / (kFull * kFull * kFull);
  // While muted the value is only stored; `SetMuted` sends it on unmuting.
  if (std::exchange(mExpression, expression) != expression && !mMuted) SendController(midi::kExpression, expression);
}

void Mixer::SetMuted(bool muted) {
  if (std::exchange(mMuted, muted) != muted) SendController(midi::kExpression, muted ? 0 : mExpression);
}

void Mixer::SendController(uint8_t controller, uint8_t value) {
  if (mOutput) mOutput->Receive(StdMidiMsg(MidiStatus(MidiCommand::Control, mChannel), controller, value));
}
