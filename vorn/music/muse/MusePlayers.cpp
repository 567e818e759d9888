/*
 * Plays single notes and whole phrases by the clock, and tells a parent when they start and
 * finish. A phrase is itself the parent of its notes, so their reports decide when the phrase
 * reports its own start and end.
 */
#include "vorn/music/muse/MusePlayers.h"

void NotePlayer::Play(MsgSink* output) {
  constexpr int kGap = 2;
  const Sch::Tick now = mClock->GetTick();
  // A note of 10 ticks ends after 8, and even the shortest lasts 1.
  const Sch::Tick end = AddTicks(now, std::max<int>(AddTicks(mNote.duration, -kGap), 1));
  mOutput = output;
  // Told before the note-on, so that the note-offs of players cut off by a phrase come first.
  mParent->PlayerStarted(this);
  output->Receive(StdMidiMsg(now, MidiStatus(MidiCommand::NoteOn, mNote.channel), mNote.pitch, mNote.velocity));

  const auto finish = [this, end] {
    SendNoteOff(end);
    // `mOutput` is already null here, so a destructor run by the parent sends no second note-off.
    mParent->PlayerFinished(this);
  };
  mClock->PostAtTickWithId(Sch::MakeCommand("MidiNoteOff", finish), end, mId);
}

void NotePlayer::Stop() {
  if (!mOutput) return;
  mClock->Cancel(mId);
  SendNoteOff(mClock->GetTick());
}

void NotePlayer::SendNoteOff(Sch::Tick tick) {
  std::exchange(mOutput, nullptr)
      ->Receive(StdMidiMsg(tick, MidiStatus(MidiCommand::NoteOff, mNote.channel), mNote.pitch, 0));
}

void MultiMusePlayer::Play(MsgSink* output) {
  AddSink(output);
  mRunning = true;
  mSequencer.Start(GetClock(), this);
}

void MultiMusePlayer::Stop() {
  if (!std::exchange(mRunning, false)) return;
  StopPlayers();
  mSequencer.Cancel();
}

void MultiMusePlayer::PlayerStarted(MusePlayer* player) {
  if (!std::exchange(mStarted, true)) mParent->PlayerStarted(this);
  MuseSynth::PlayerStarted(player);
}

void MultiMusePlayer::PlayerFinished(MusePlayer* player) {
  // The note must leave the list first, or `HasPlayers` would still count it.
  MuseSynth::PlayerFinished(player);
  if (mRunning && mSequencer.IsFinished() && !HasPlayers()) {
    mRunning = false;
    mParent->PlayerFinished(this);
  }
}
