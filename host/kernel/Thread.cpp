/*
 * Gives threads their public calls, as a thin layer over the scheduler's records. Callers hold
 * only ids, and each call looks the record up anew, so an id whose thread has ended is simply not
 * found. Calls that make a thread ready then reschedule, so the caller may lose its processor
 * before they return.
 */
#include "host/kernel/Thread.h"

#include <utility>

#include "host/kernel/Scheduler.h"
#include "host/kernel/System.h"

namespace host {
namespace {

// Their addresses tell the two waits apart.
constexpr char kWakeUp[] = "a wake-up";
constexpr char kDelay[] = "the end of a delay";

ThreadRecord* Find(ThreadId id) { return Scheduler::Get().Find(id); }

void WakeNow(ThreadRecord& thread, WaitResult result) {
  Scheduler::Get().Wake(thread, result);
  Scheduler::Get().Reschedule();
}

}  // namespace

Thread::Thread(Processor processor, std::string name, int priority, std::function<void()> body)
    : mId(Scheduler::Get().Create(processor, std::move(name), priority, std::move(body))) {}

Thread::Thread(Thread&& other) noexcept : mId(other.Detach()) {}

// The old thread moves into `replaced`, whose destructor ends it on return, when this object
// already holds the new id. Assigning a handle to itself keeps the thread: Detach empties it, then
// the exchange puts the id back.
Thread& Thread::operator=(Thread&& other) noexcept {
  Thread replaced;
  replaced.mId = std::exchange(mId, other.Detach());
  return *this;
}

bool Thread::Alive() const { return Find(mId) != nullptr; }

void Thread::Terminate() {
  // The handle is emptied first, because End does not return when the thread is the caller.
  if (ThreadRecord* thread = Find(Detach())) Scheduler::Get().End(*thread);
}

ThreadId Thread::Detach() { return std::exchange(mId, ThreadId::None); }

Processor CurrentProcessor() { return Scheduler::Get().CurrentProcessor(); }

ThreadId CurrentThread() { return Scheduler::Get().Current().id; }

int CurrentPriority() { return Scheduler::Get().Current().priority; }

bool SetPriority(ThreadId id, int priority) {
  ThreadRecord* thread = Find(id);
  if (!thread) return false;
  thread->priority = priority;
  // A ready thread queues behind its new equals. For a waiting one, `turn` is its place in the
  // wait queue, which a change of priority must not cost it.
  if (!thread->waitingOn) Scheduler::Get().MoveToBack(*thread);
  Scheduler::Get().Reschedule();
  return true;
}

void ExitThread() {
  Scheduler& scheduler = Scheduler::Get();
  // End does not return here, so only an interrupt handler reaches the Halt.
  if (!scheduler.InInterrupt()) scheduler.End(scheduler.Current());
  Halt("An interrupt handler has no thread to exit.");
}

void Yield() {
  Poll();
  Scheduler& scheduler = Scheduler::Get();
  // In a handler, Current is the interrupted thread, which must not lose its turn.
  if (scheduler.InInterrupt()) return;
  scheduler.MoveToBack(scheduler.Current());
  scheduler.Reschedule();
}

WaitResult Sleep() {
  Scheduler& scheduler = Scheduler::Get();
  // After two early wake-ups, two calls return at once and the third waits.
  if (scheduler.Current().wakeUps == 0) return scheduler.Wait(kWakeUp, kWakeUp, std::nullopt);
  --scheduler.Current().wakeUps;
  return WaitResult::Ok;
}

bool WakeUp(ThreadId id) {
  ThreadRecord* thread = Find(id);
  if (!thread) return false;
  // A thread in any other wait, a delay for instance, is left there, and the wake-up counts
  // towards its next Sleep.
  if (thread->waitingOn == kWakeUp) {
    WakeNow(*thread, WaitResult::Ok);
  } else {
    ++thread->wakeUps;
  }
  return true;
}

int CancelWakeUps(ThreadId id) {
  ThreadRecord* thread = Find(id);
  return thread ? std::exchange(thread->wakeUps, 0) : 0;
}

WaitResult Delay(Time duration) {
  // Some time always passes, so that a loop of empty delays cannot stop the clock.
  const WaitResult result = Scheduler::Get().Wait(kDelay, kDelay, duration > Time::zero() ? duration : kPollStep);
  // Running out of time is how a delay normally ends, so it is reported as Ok.
  return result == WaitResult::TimedOut ? WaitResult::Ok : result;
}

bool ReleaseWait(ThreadId id) {
  ThreadRecord* thread = Find(id);
  if (!thread || !thread->waitingOn) return false;
  WakeNow(*thread, WaitResult::Released);
  return true;
}

}  // namespace host
