#include "host/kernel/Priority.h"

#include <pthread.h>
#include <sched.h>

namespace host {
namespace {

/// Low among real-time priorities: above all ordinary work, below the system's own interrupt threads and servers.
constexpr int kRealTimePriority = 10;

}  // namespace

bool RunBeforeOrdinaryWork() {
  // First-in first-out: a thread runs until it waits, and every thread of the console waits at each tick of the clock.
  // Threads started later inherit it. Should one ever spin, the kernel keeps a share of each second for other work.
  const sched_param parameter{.sched_priority = kRealTimePriority};
  return pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameter) == 0;
}

}  // namespace host
