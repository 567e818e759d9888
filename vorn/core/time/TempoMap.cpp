/*
 * Changes the tempo by reading the tick's time under the old rate, then recomputing the offset
 * under the new one.
 */
#include "vorn/core/time/TempoMap.h"

namespace Sch {

bool TempoMap::SetTempo(uint32_t usPerBeat, Tick atTick) {
  if (usPerBeat == 0) return false;
  const Time anchor = TickToTime(atTick);
  mUsPerBeat = usPerBeat;
  mTickOffset = anchor - atTick * NsPerTick();
  return true;
}

}  // namespace Sch
