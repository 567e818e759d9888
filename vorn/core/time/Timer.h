#pragma once

#include "vorn/core/time/Tick.h"

/// Milliseconds since start-up. It follows a wrapping counter, so it must be read at least every 14 seconds.
int32_t GetTimeMs();
constexpr int TimeTicksPerSecond() { return 1000; }

/// A stopwatch that counts whole milliseconds and is read and set in nanoseconds. A new one is running, from 0.
class Timer {
 public:
  Sch::Time Now() const { return ElapsedMs() * Sch::kMillisecond; }
  /// The milliseconds since the time the timer counts from, which go on while it is stopped and are set back when
  /// it starts again or is set.
  Sch::Time SinceBase() const { return (GetTimeMs() - mStartMs) * Sch::kMillisecond; }
  bool IsRunning() const { return mRunning; }

  void Set(Sch::Time time);
  void Start();
  void Stop();
  /// Stops the timer and moves it on by hand.
  void Step(int32_t milliseconds);

 private:
  int64_t ElapsedMs() const { return mRunning ? GetTimeMs() - mStartMs : mElapsedMs; }

  bool mRunning = true;
  int64_t mStartMs = GetTimeMs();
  int64_t mElapsedMs = 0;  ///< while stopped
};
