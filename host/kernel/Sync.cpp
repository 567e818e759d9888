/*
 * Builds blocking queues, counted units and bit patterns on the scheduler's waits. A queue keeps
 * no list: its address is the key by which the scheduler finds its waiters. Waking only makes
 * threads ready, and a Reschedule afterwards lets a more urgent one run.
 */
#include "host/kernel/Sync.h"

#include "host/kernel/Scheduler.h"

namespace host {
namespace {

bool WakeFirst(const WaitQueue* queue, WaitResult result) {
  ThreadRecord* thread = Scheduler::Get().FirstWaiter(queue);
  if (thread) Scheduler::Get().Wake(*thread, result);
  return thread != nullptr;
}

}  // namespace

WaitQueue::~WaitQueue() {
  // There is no Reschedule here, so the waiters see Deleted only once this thread gives way.
  while (WakeFirst(this, WaitResult::Deleted)) {
  }
}

WaitResult WaitQueue::Wait(std::optional<Time> timeout) {
  if (timeout && *timeout <= Time::zero()) timeout = kPollStep;
  return Scheduler::Get().Wait(this, mName, timeout);
}

bool WaitQueue::WakeOne() {
  if (!WakeFirst(this, WaitResult::Ok)) return false;
  Scheduler::Get().Reschedule();
  return true;
}

void WaitQueue::WakeAll() {
  while (WakeFirst(this, WaitResult::Ok)) {
  }
  Scheduler::Get().Reschedule();
}

WaitResult Semaphore::Wait() {
  // The count stays 0 for a woken waiter, since Signal passes its unit on without counting it.
  if (mCount == 0) return mWaiters.Wait();
  --mCount;
  return WaitResult::Ok;
}

bool Semaphore::TryWait() {
  if (mCount == 0) {
    Poll();
    return false;
  }
  --mCount;
  return true;
}

// A waiter is handed the unit directly, so that nobody can take it in between.
bool Semaphore::Signal() {
  if (mWaiters.WakeOne()) return true;
  if (mCount >= mMaximum) return false;
  ++mCount;
  return true;
}

void EventFlag::Set(uint32_t bits) {
  mBits |= bits;
  mWaiters.WakeAll();
}

// With bits 0b0101 set, a wait for 0b0110 is met under Any but not under All. A clearing waiter
// that runs first makes the others woken by the same Set test again and wait on.
EventFlag::Outcome EventFlag::Wait(uint32_t bits, Match match, Then then) {
  const WaitResult result =
      mWaiters.WaitUntil([&] { return match == Match::All ? (mBits & bits) == bits : (mBits & bits) != 0; });
  // The flag itself is gone by now, so mBits must not be read.
  if (result == WaitResult::Deleted) return {result, 0};
  const Outcome outcome{result, mBits};
  if (result == WaitResult::Ok && then == Then::Clear) mBits = 0;
  return outcome;
}

}  // namespace host
