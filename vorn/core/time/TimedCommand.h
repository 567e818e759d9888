#pragma once

#include "vorn/core/time/Command.h"
#include "vorn/core/time/Tick.h"

namespace Sch {

/// A command as it waits in the scheduler's queue, and as one record of a recording.
struct TimedCommand {
  static constexpr uint32_t kLastInOrder = 0xFFFFFFFF;

  RefPtr<Command> command;
  Time local = 0;      ///< the time as it was given to the clock
  bool delta = false;  ///< whether `local` is a delay
  Time due = -1;       ///< in scheduler time
  uint32_t order = kLastInOrder;
  CmdID id{CmdID::kNone};

  void Execute() const { command->Execute(); }
  void Save(OBStream& out) const;
  void Load(IBStream& in);
  void Print(std::ostream& out) const;

  /// The queue's order.
  bool operator<(const TimedCommand& other) const { return due != other.due ? due < other.due : order < other.order; }
};

}  // namespace Sch
