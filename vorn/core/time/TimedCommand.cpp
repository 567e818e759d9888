/*
 * Writes a queued command as one record of a recording, reads it back and prints it; Save and Load
 * must go through the fields in the same order.
 */
#include "vorn/core/time/TimedCommand.h"

#include <ostream>

#include "vorn/core/stream/BinStream.h"

namespace Sch {

void TimedCommand::Save(OBStream& out) const {
  out.WriteTime(due) << order;
  out.WriteTime(local) << delta << id.value;
  Command::Write(out, command.get());
}

void TimedCommand::Load(IBStream& in) {
  due = in.ReadTime();
  in >> order;
  local = in.ReadTime();
  in >> delta >> id.value;
  // A null mark leaves the command null, and Execute must not be called on such an entry.
  command = Command::Read(in);
}

void TimedCommand::Print(std::ostream& out) const {
  const auto seconds = [](Time time) { return static_cast<double>(time) / kSecond; };
  out << '[' << seconds(due) << "s local:" << seconds(local) << 's' << (delta ? " delta" : " abs") << " id:" << id
      << ' ';
  if (command) command->Print(out);
  out << ']';
}

}  // namespace Sch
