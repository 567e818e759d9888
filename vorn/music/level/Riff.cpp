/*
 * Places notes and other messages in a riff, passing each offset through the same adjustment, and
 * prints riffs and their sets.
 */
#include "vorn/music/level/Riff.h"

#include <ostream>

namespace {

// For example, 2 gives 0, 3 and 30 stay as they are, and 31 gives 32.
Sch::Tick Adjusted(Sch::Tick offset) {
  constexpr int kFirstKept = 3;
  constexpr int kLastKept = 30;
  if (offset < kFirstKept) return 0;
  return offset > kLastKept ? AddTicks(offset, 1) : offset;
}

}  // namespace

void Riff::AddNote(Sch::Tick offset, uint8_t note, uint8_t velocity, Sch::Tick duration, uint8_t channel) {
  Add(NoteMsg(note, velocity, duration, channel), Adjusted(offset));
}

void Riff::AddMidi(Sch::Tick offset, uint8_t status, uint8_t data1, uint8_t data2, uint8_t channel) {
  // The status has to come with its channel bits clear, or the two would mix.
  Add(StdMidiMsg(status | channel, data1, data2), Adjusted(offset));
}

void Riff::Print(std::ostream& out) const {
  out << "riff[id=" << mId << ']';
  MultiMuse::Print(out);
}

void RiffSet::Print(std::ostream& out) const {
  for (int slot = 0; slot < kSlots; ++slot) {
    out << slot << ':';
    if (riffs[slot]) {
      riffs[slot]->Print(out);
    } else {
      out << "[empty]";
    }
    out << '\n';
  }
}
