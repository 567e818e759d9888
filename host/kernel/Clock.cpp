/*
 * Console time and its events live in the one Scheduler, to which the functions here pass their
 * calls. The counters spend a moment through Poll before they turn Now into ticks, so a loop that
 * compares two readings sees time move. Chores stand apart: they go by the wall clock and sit in a
 * static of their own, which a console reset leaves alone.
 */
#include "host/kernel/Clock.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "host/kernel/Scheduler.h"

namespace host {
namespace {

constexpr Time kCounterReadTime = std::chrono::microseconds(1);
constexpr Time kIdleTime = std::chrono::microseconds(100);
constexpr int64_t kLineRate = 15'734;
constexpr int64_t kDividedBusRate = kEeClockRate / 2 / 256;

struct Chores {
  std::function<void()> work;
  std::thread::id thread;  ///< the console's, which alone does them
  Time period{};
  std::chrono::steady_clock::time_point due{};
  bool running = false;
};

Chores& TheChores() {
  static Chores chores;
  return chores;
}

int64_t ReadCounter(int64_t rate) {
  Poll(kCounterReadTime);
  return TicksIn(Now(), rate);
}

}  // namespace

Time Now() { return Scheduler::Get().Now(); }

void Poll(Time cost) { Scheduler::Get().Spend(cost); }

void SetComputingTime(std::function<Time()> due) { Scheduler::Get().SetComputingTime(std::move(due)); }

void Idle() { Delay(kIdleTime); }

// Wraps after 2^32 / 294,912,000, about 14.6 seconds, so differences must be taken in 32 bits.
uint32_t CycleCount() { return static_cast<uint32_t>(ReadCounter(kEeClockRate)); }

uint64_t IopClock() { return ReadCounter(kIopClockRate); }

uint16_t HardwareTimerCount(int timer) {
  return static_cast<uint16_t>(ReadCounter(timer < 2 ? kLineRate : kDividedBusRate));
}

void Event::At(Time when, std::function<void()> action) { EveryFrom(when, Time::zero(), std::move(action)); }

void Event::EveryFrom(Time first, Time period, std::function<void()> action) {
  // Without this the old entry would stay queued under an id that nobody holds any more.
  Cancel();
  mId = Scheduler::Get().Events().Add(std::max(first, Now()), period, std::move(action));
}

void Event::Cancel() { Scheduler::Get().Events().Remove(std::exchange(mId, 0)); }

bool Event::Pending() const { return Scheduler::Get().Events().Contains(mId); }

void SetChores(std::function<void()> chores, Time period) {
  TheChores() = {.work = std::move(chores), .thread = std::this_thread::get_id(), .period = period};
}

void DoChores() {
  Chores& chores = TheChores();
  // Chores that poll come back here through Reschedule; `running` turns them away.
  if (!chores.work || chores.running || std::this_thread::get_id() != chores.thread) return;
  const auto now = std::chrono::steady_clock::now();
  if (now < chores.due) return;
  // Counted from now, not from the old due time, so missed rounds are dropped rather than made up.
  chores.due = now + chores.period;
  chores.running = true;
  struct Done {
    Chores& chores;
    ~Done() { chores.running = false; }
  } done{chores};
  chores.work();
}

void Schedule(Time delay, std::function<void()> action) {
  Scheduler::Get().Events().Add(Now() + std::max(delay, Time::zero()), Time::zero(), std::move(action));
}

}  // namespace host
