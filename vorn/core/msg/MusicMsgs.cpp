/*
 * Prints, clones and stores the music messages. Load reads the fields in the order and widths that
 * Save writes, because no length is stored to recover by. The time stays out of the bytes, so a
 * message read back has an unset time until its reader supplies one.
 */
#include "vorn/core/msg/MusicMsgs.h"

#include <ostream>

#include "vorn/core/msg/MessageRegistry.h"
#include "vorn/core/stream/BinStream.h"

namespace {

const MessageRegistrar<StdMidiMsg, NoteMsg, AllNotesOffMsg, SustainNoteMsg> kRegistrar;

const char* NameOf(MidiCommand command) {
  constexpr const char* kNames[] = {"off", "on", "poly", "ctl", "prg", "pres", "pb", "sys"};
  // Commands lie 16 apart: Control is 176, less 128 is 48, divided by 16 is 3, which picks ctl. A
  // status below 128 gives a negative index and an empty name, as 0 gives -8.
  const int index = (static_cast<int>(command) - static_cast<int>(MidiCommand::NoteOff)) / 16;
  return index < 0 ? "" : kNames[index];
}

}  // namespace

std::unique_ptr<MuseMsg> MuseMsg::CloneFor(Sch::Tick tick) const {
  // The cast holds because Clone copies this object's own class, which derives from MuseMsg;
  // release hands ownership to the new pointer.
  std::unique_ptr<MuseMsg> clone(static_cast<MuseMsg*>(Clone().release()));
  clone->time = tick;
  return clone;
}

void StdMidiMsg::Print(std::ostream& out) const {
  out << time << ' ' << NameOf(Command()) << ' ' << int{data1} << ' ' << int{data2} << " n" << Channel();
}

void StdMidiMsg::Save(OBStream& out) const { out << status << data1 << data2; }

void StdMidiMsg::Load(IBStream& in) { in >> status >> data1 >> data2; }

void NoteMsg::Print(std::ostream& out) const {
  out << time << ' ' << int{pitch} << ' ' << int{velocity} << ' ' << duration << " n" << int{channel};
}

// The cast keeps the duration modulo 65536, so 70000 would come back as 4464.
void NoteMsg::Save(OBStream& out) const { out << channel << pitch << velocity << static_cast<uint16_t>(duration); }

void NoteMsg::Load(IBStream& in) {
  in >> channel >> pitch >> velocity;
  duration = in.Get<uint16_t>();
}

void SustainNoteMsg::Print(std::ostream& out) const { out << time << ' ' << static_cast<char>(note); }

void SustainNoteMsg::Save(OBStream& out) const { out << note; }

void SustainNoteMsg::Load(IBStream& in) { in >> note; }
