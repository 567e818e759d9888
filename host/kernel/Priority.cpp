#include "host/kernel/Priority.h"

#include <pthread.h>
#include <sched.h>

namespace host {
namespace {

/// Low among real-time priorities: above all ordinary work, below the system's own interrupt threads and servers.
constexpr int kRealTimePriority = 10;
/// The sound device's thread goes before the console's, and helpers after it.
constexpr int kDevicePriority = kRealTimePriority + 2;
constexpr int kHelperPriority = kRealTimePriority - 1;

/// Moves a thread that already runs before ordinary work to another real-time priority.
void MoveWithinRealTime(int priority) {
  int policy = SCHED_OTHER;
  sched_param parameter{};
  if (pthread_getschedparam(pthread_self(), &policy, &parameter) != 0) return;
  if (policy != SCHED_FIFO && policy != SCHED_RR) return;
  parameter.sched_priority = priority;
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameter);
}

}  // namespace

bool RunBeforeOrdinaryWork() {
  // First-in first-out: a thread runs until it waits, and every thread of the console waits at each tick of the clock.
  // Threads started later inherit it. Should one ever spin, the kernel keeps a share of each second for other work.
  const sched_param parameter{.sched_priority = kRealTimePriority};
  return pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameter) == 0;
}

void RunAheadOfConsole() { MoveWithinRealTime(kDevicePriority); }

void RunBehindConsole() { MoveWithinRealTime(kHelperPriority); }

}  // namespace host
