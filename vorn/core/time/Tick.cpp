/*
 * Prints ticks for people and streams them as plain 32-bit counts.
 */
#include "vorn/core/time/Tick.h"

#include <ostream>

#include "vorn/core/stream/BinStream.h"

namespace Sch {

std::ostream& operator<<(std::ostream& out, Tick tick) {
  constexpr int kMaxPrinted = Tick::kMaxFinite - 2;
  if (tick > kMaxPrinted) return out << "[inf]tk";
  if (tick < -kMaxPrinted) return out << "[-inf]tk";
  const int inBar = tick % kTicksPerBar;
  // Bars and beats count from 1, ticks from 0: for 2500, 2500 / 1920 + 1 = 2, and the remaining
  // 580 gives beat 2 and tick 100, so 2:2:100tk.
  return out << tick / kTicksPerBar + 1 << ':' << inBar / kTicksPerBeat + 1 << ':' << inBar % kTicksPerBeat << "tk";
}

OBStream& WriteTick(OBStream& out, Tick tick) { return out << int32_t{tick}; }

IBStream& ReadTick(IBStream& in, Tick& tick) {
  tick = in.Get<int32_t>();
  return in;
}

}  // namespace Sch
