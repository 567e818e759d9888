#pragma once

// Console time is virtual. It moves when every thread waits, and by a small step in each polling call; computing
// takes none, headless. Everything that happens "by itself" is an event on this clock.

#include <chrono>
#include <cstdint>
#include <functional>

namespace host {

using Time = std::chrono::nanoseconds;

inline constexpr int64_t kEeClockRate = 294'912'000;
inline constexpr int64_t kIopClockRate = 36'864'000;
/// From one vertical blank to the next: 59.94 Hz.
inline constexpr Time kFieldTime{16'683'333};
inline constexpr Time kPollStep = std::chrono::microseconds(10);

/// Whole periods of a `rate` Hz clock in `time`.
constexpr int64_t TicksIn(Time time, int64_t rate) {
  constexpr int64_t kSecond = Time::period::den;
  return time.count() / kSecond * rate + time.count() % kSecond * rate / kSecond;
}

/// The shortest time that holds `ticks` periods of a `rate` Hz clock.
constexpr Time TimeOf(int64_t ticks, int64_t rate) {
  constexpr int64_t kSecond = Time::period::den;
  return Time(ticks / rate * kSecond + (ticks % rate * kSecond + rate - 1) / rate);
}

/// Time since the console was switched on; it carries on across load-and-execute. Reading it takes no time.
Time Now();

/// What a device calls first in each status query, so that a program spinning on it gets somewhere. Events, the other
/// processor and more urgent threads run meanwhile. Takes no time in an event or a handler.
void Poll(Time cost = kPollStep);

/// In a window computing takes the time that it takes: a polling call moves console time on to at least `due()`, the
/// console time that the wall clock stands for, so that what falls due while a program computes, such as its own read
/// of the pads in the middle of drawing, comes when it should. `due` must not itself poll. An empty function ends it.
void SetComputingTime(std::function<Time()> due);

/// One round of a loop that spins on a plain variable: a moment passes in which every other thread may run.
void Idle();

/// The main processor's wrapping cycle counter. Like the next two, it is a (very short) polling call.
uint32_t CycleCount();
/// The I/O processor's system clock.
uint64_t IopClock();
/// The count of hardware timer 0 to 3. Timers 0 and 1 count horizontal blanks, 2 and 3 the bus clock divided by 256.
uint16_t HardwareTimerCount(int timer);

/// Something that a device will do later. Destroying or restarting it cancels it, which its own action may do too.
/// Actions run between threads, in order of time and then of starting. They may wake threads but must not wait.
class Event {
 public:
  Event() = default;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;
  ~Event() { Cancel(); }

  void At(Time when, std::function<void()> action);
  void After(Time delay, std::function<void()> action) { At(Now() + delay, std::move(action)); }
  /// First one period from now. Use this for housekeeping: unlike the others, it does not hide a deadlock.
  void Every(Time period, std::function<void()> action) { EveryFrom(Now() + period, period, std::move(action)); }
  void EveryFrom(Time first, Time period, std::function<void()> action);

  void Cancel();
  bool Pending() const;

 private:
  uint64_t mId = 0;
};

/// Work for the world outside that must not wait long in wall-clock time, such as reading the window's events. It runs
/// from polling calls and from long work of the host, such as drawing, about once a `period` of wall time, on the
/// thread that set them alone, and never inside itself. It must not wait, but may start events. A headless console has
/// none; an empty function ends them.
void SetChores(std::function<void()> chores, Time period = std::chrono::milliseconds(1));
/// Runs the chores when they are due. Cheap when they are not, or when there are none.
void DoChores();

/// An event that nobody will cancel. It is dropped when the console is reset.
void Schedule(Time delay, std::function<void()> action);

}  // namespace host
