/*
 * Three sinks that remember or gate a MIDI stream. The chase overwrites what it holds as messages
 * arrive, so a replay sends just the latest values. The disabler lets messages through according
 * to one flag. The sustainer decides by two lists, the notes that sound and those among them to be
 * carried on.
 */
#include "vorn/music/muse/MidiFilters.h"

namespace {

bool Contains(const std::vector<uint8_t>& notes, uint8_t note) { return std::ranges::count(notes, note) > 0; }

// Erases a single entry, since a note struck twice is listed twice.
bool RemoveFirst(std::vector<uint8_t>& notes, uint8_t note) {
  const auto found = std::ranges::find(notes, note);
  if (found == notes.end()) return false;
  notes.erase(found);
  return true;
}

}  // namespace

void MidiChase::OnMsg(Message& message) {
  const auto* midi = message.As<StdMidiMsg>();
  if (!midi) return;
  mChannel = midi->Channel();
  const MidiCommand command = midi->Command();
  if (command == MidiCommand::Control && midi->data1 < mControllers.size()) mControllers[midi->data1] = midi->data2;
  if (command == MidiCommand::Program) mProgram = midi->data1;
  if (command == MidiCommand::PitchBend) mBend = {midi->data1, midi->data2};
}

void MidiChase::ReceiveRange(const MuseEvents& events) {
  for (const auto& event : events) Receive(*event.value);
}

void MidiChase::Chase(MsgSink* sink) const {
  const auto send = [&](MidiCommand command, uint8_t data1, uint8_t data2) {
    sink->Receive(StdMidiMsg(MidiStatus(command, mChannel), data1, data2));
  };
  for (size_t controller = 0; controller < mControllers.size(); ++controller) {
    // Controllers that were never seen are skipped, so the receiver's own values for them stay.
    if (mControllers[controller]) send(MidiCommand::Control, controller, *mControllers[controller]);
  }
  if (mProgram) send(MidiCommand::Program, *mProgram, 0);
  if (mBend) send(MidiCommand::PitchBend, mBend->front(), mBend->back());
}

void MidiDisabler::Disable() {
  mEnabled = false;
  // Notes are blocked from here on, so those already playing are ended now.
  Send(AllNotesOffMsg());
}

void MidiDisabler::OnMsg(Message& message) {
  const auto* midi = message.As<StdMidiMsg>();
  const bool isNote = message.Is<NoteMsg>() || (midi && host::midi::IsNote(midi->status));
  if (mEnabled || !isNote) Send(message);
}

void SynthSustainer::OnMsg(Message& message) {
  Dispatch(this, message, &SynthSustainer::OnSustain, &SynthSustainer::OnMidi);
}

void SynthSustainer::OnSustain(const SustainNoteMsg& message) {
  // A note that is not held is ignored, or its next note-on would be swallowed with nothing
  // sounding.
  if (Contains(mHeld, message.note) && !Contains(mSustained, message.note)) mSustained.push_back(message.note);
}

void SynthSustainer::OnMidi(StdMidiMsg& message) {
  const uint8_t note = message.data1;
  if (message.Command() == MidiCommand::NoteOff) {
    if (Contains(mSustained, note)) return;
    RemoveFirst(mHeld, note);
  } else if (message.Command() == MidiCommand::NoteOn) {
    // The note stays in `mHeld`, so the next note-off passes and ends it. On, sustain, off, on,
    // off for note 60 sends only the first on and the last off.
    if (RemoveFirst(mSustained, note)) return;
    mHeld.push_back(note);
  }
  if (mOutput) mOutput->Receive(message);
}
