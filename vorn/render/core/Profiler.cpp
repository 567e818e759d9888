#include "vorn/render/core/Profiler.h"

#include "host/kernel/Clock.h"

void TimerSlot::Start() {
  if (nesting++ == 0) startTick = host::CycleCount();
}

void TimerSlot::Stop() {
  // The end of a frame clears timers that are still running.
  if (nesting > 0 && --nesting == 0) accumTicks += host::CycleCount() - startTick;
}

void Profiler::EndFrame() {
  mLastSlots = mSlots;
  for (TimerSlot& slot : mSlots) {
    slot.accumTicks = 0;
    slot.nesting = 0;
  }
}

void Profiler::RestartFrame() {
  mFrameTimer.accumTicks = 0;
  mFrameTimer.nesting = 0;
  mFrameTimer.Start();
  mFrameWords = {};
}
