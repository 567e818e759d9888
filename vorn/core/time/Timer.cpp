/*
 * Adds up a 32-bit cycle counter into milliseconds and builds a stopwatch on them. A running timer
 * keeps a start point and a stopped one an elapsed amount; Start, Stop and Set convert between the
 * two.
 */
#include "vorn/core/time/Timer.h"

#include "host/kernel/Clock.h"
#include "host/kernel/Device.h"

namespace {

struct CycleTotal {
  uint64_t total = 0;
  uint32_t lastReading = 0;
};

}  // namespace

int32_t GetTimeMs() {
  const uint32_t reading = host::CycleCount();
  CycleTotal& cycles = host::Device<CycleTotal>();
  // Unsigned subtraction gives the right step across one wrap: a last reading of 0xFFFFFFF0 and a
  // new one of 0x10 add 0x20 cycles.
  cycles.total += reading - cycles.lastReading;
  cycles.lastReading = reading;
  return static_cast<int32_t>(cycles.total / (host::kEeClockRate / TimeTicksPerSecond()));
}

void Timer::Set(Sch::Time time) {
  mElapsedMs = time / Sch::kMillisecond;
  if (mRunning) mStartMs = GetTimeMs() - mElapsedMs;
}

void Timer::Start() {
  if (mRunning) return;
  mStartMs = GetTimeMs() - mElapsedMs;
  mRunning = true;
}

void Timer::Stop() {
  mElapsedMs = ElapsedMs();
  mRunning = false;
}

void Timer::Step(int32_t milliseconds) {
  Stop();
  mElapsedMs += milliseconds;
}
