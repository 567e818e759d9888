/*
 * Runs the threads of both processors one at a time, each on its own fibre, and moves time on when
 * none can continue. A thread gives way in Wait, Spend or Reschedule; NextThread, still on that
 * thread's stack, runs held interrupts and due events and then chooses, and SwitchTo changes
 * stacks. Handlers and events run inside RunUninterrupted, where Reschedule does not switch. What
 * a thread's body throws is parked in mEscaped and rethrown on the main thread.
 */
#include "host/kernel/Scheduler.h"

#include <algorithm>
#include <utility>

#include "host/kernel/Clock.h"
#include "host/kernel/System.h"

namespace host {
namespace {

constexpr int kMainPriority = 1;
/// Repeating events may wake a thread, so they get this long to do it before we speak of a deadlock.
constexpr Time kDeadlockTime = std::chrono::seconds(5);
constexpr int kMaxPollsInInterrupt = 1'000'000;
/// What a polling call may catch up with the wall clock at the most: a longer lag is the pacer's to forgive.
constexpr Time kMaxCatchUp = std::chrono::milliseconds(20);

}  // namespace

Scheduler& Scheduler::Get() {
  static Scheduler& scheduler = *new Scheduler();
  return scheduler;
}

Scheduler::Scheduler() {
  mThreads.push_back(std::make_unique<ThreadRecord>(
      ThreadRecord{ThreadId(++mLastId), Processor::Ee, "main", kMainPriority, {}, std::make_unique<Fibre>()}));
  CpuOf(Processor::Ee).running = mCurrent = mMain = mThreads.front().get();
}

ThreadRecord* Scheduler::Find(ThreadId id) {
  const auto found = std::ranges::find(mThreads, id, &ThreadRecord::id);
  return found == mThreads.end() ? nullptr : found->get();
}

ThreadId Scheduler::Create(Processor processor, std::string name, int priority, std::function<void()> body) {
  mThreads.push_back(
      std::make_unique<ThreadRecord>(ThreadRecord{ThreadId(++mLastId), processor, std::move(name), priority,
                                                  std::move(body), std::make_unique<Fibre>(&RunCurrentThread)}));
  MoveToBack(*mThreads.back());
  return mThreads.back()->id;
}

void Scheduler::RunCurrentThread() {
  Scheduler& scheduler = Get();
  try {
    scheduler.Current().body();
  } catch (...) {
    // An exception cannot unwind past the base of a fibre's stack, so Reschedule rethrows it on
    // the main thread.
    scheduler.mEscaped = std::current_exception();
  }
  scheduler.Current().fibre->Finish();
  scheduler.End(scheduler.Current());
}

void Scheduler::End(ThreadRecord& thread) {
  if (&thread == mMain) Halt("The main thread was ended.");
  // The timeout's action refers to this record and must not outlive it.
  mEvents.Remove(thread.timeout);
  if (Cpu& cpu = CpuOf(thread.processor); cpu.running == &thread) cpu.running = nullptr;
  const auto place = std::ranges::find(mThreads, thread.id, &ThreadRecord::id);
  // Kept rather than destroyed, since the code may be running on this very thread's stack.
  mEnded.push_back(std::move(*place));
  mThreads.erase(place);
  if (&thread == mCurrent) Reschedule();
}

void Scheduler::EndAll(Processor processor) {
  const auto doomed = [&](const auto& thread) { return thread->processor == processor && thread.get() != mMain; };
  // Each round searches afresh, because End erases from mThreads and so invalidates the iterator.
  for (auto it = mThreads.begin(); (it = std::ranges::find_if(mThreads, doomed)) != mThreads.end();) End(**it);
  CpuOf(processor).heldInterrupts.clear();
  BuryEndedThreads();
}

// What a body has captured may end further threads as it is destroyed.
void Scheduler::BuryEndedThreads() {
  if (mEnded.empty()) return;
  RunUninterrupted(CurrentProcessor(), [this] {
    // The list is emptied first, so threads that end during the destruction collect in a new one
    // for the next burial.
    for (auto& thread : std::exchange(mEnded, {})) {
      // The current thread's stack is still in use; it is buried once another thread runs.
      if (thread.get() == mCurrent) mEnded.push_back(std::move(thread));
    }
  });
}

// Returns when Wake has made the thread ready and its turn has come. A timeout of zero still lets
// ready threads of equal priority go first.
WaitResult Scheduler::Wait(const void* object, std::string_view name, std::optional<Time> timeout) {
  if (InInterrupt()) Halt("An interrupt handler waits for " + std::string(name) + ".");
  ThreadRecord& self = *mCurrent;
  self.waitingOn = object;
  self.waitName = name;
  MoveToBack(self);
  if (timeout) self.timeout = mEvents.Add(mNow + *timeout, {}, [this, &self] { Wake(self, WaitResult::TimedOut); });
  Reschedule();
  return self.waitResult;
}

ThreadRecord* Scheduler::FirstWaiter(const void* object) {
  ThreadRecord* first = nullptr;
  for (const auto& thread : mThreads) {
    // The lowest turn wins; priority plays no part here.
    if (thread->waitingOn == object && (!first || thread->turn < first->turn)) first = thread.get();
  }
  return first;
}

void Scheduler::Wake(ThreadRecord& thread, WaitResult result) {
  // When the timeout itself wakes the thread, its event is already off the queue and Remove does
  // nothing.
  mEvents.Remove(std::exchange(thread.timeout, 0));
  thread.waitingOn = nullptr;
  thread.waitResult = result;
  MoveToBack(thread);
}

void Scheduler::Spend(Time cost) {
  if (InInterrupt()) {
    // Time stands still in a handler, so a loop that polls for a change there would hang; the
    // count ends it.
    if (++mPollsInInterrupt == kMaxPollsInInterrupt) Halt("An interrupt handler polls without end.");
    return;
  }
  mCurrent->busyUntil = mNow + cost;
  // At 100 ms, with `due()` at 150 ms, the thread is busy until 120 ms. A `due()` in the past
  // leaves just the cost.
  if (mComputingTime)
    mCurrent->busyUntil = std::max(mCurrent->busyUntil, std::min(mComputingTime(), mNow + kMaxCatchUp));
  Reschedule();
}

void Scheduler::Reschedule() {
  DoChores();
  if (InInterrupt()) return;
  SwitchTo(NextThread());
  // SwitchTo returned on this thread's own stack, so the stacks of threads that ended meanwhile
  // can go.
  BuryEndedThreads();
  if (mEscaped && mCurrent == mMain) {
    // The main thread may have been chosen in the middle of a wait, which has to end before the
    // exception leaves it.
    Wake(*mMain, WaitResult::Released);
    std::rethrow_exception(std::exchange(mEscaped, nullptr));
  }
}

ThreadRecord* Scheduler::MostUrgent(Processor processor) {
  if (const Cpu& cpu = CpuOf(processor); cpu.Masked()) return cpu.running;
  ThreadRecord* best = nullptr;
  for (const auto& thread : mThreads) {
    if (thread->processor != processor || thread->waitingOn) continue;
    // Lower numbers are more urgent, and the smaller turn breaks a tie.
    if (!best || std::pair(thread->priority, thread->turn) < std::pair(best->priority, best->turn)) best = thread.get();
  }
  return best;
}

ThreadRecord& Scheduler::NextThread() {
  try {
    while (!mEscaped) {
      // Comes before the choice, since handlers and events may wake a more urgent thread.
      RunDueWork();
      Time nextPollEnd = Time::max();
      for (const Processor processor : {Processor::Iop, Processor::Ee}) {
        ThreadRecord* thread = MostUrgent(processor);
        if (!thread) continue;
        mLastActivity = mNow;
        // A busy thread still holds its processor: less urgent ones there do not run in its place.
        if (thread->busyUntil <= mNow) return *thread;
        nextPollEnd = std::min(nextPollEnd, thread->busyUntil);
      }
      if (nextPollEnd == Time::max()) CheckForDeadlock();
      // With a poll that ends at 30 µs and an event at 12 µs, time goes to 12 µs, the event runs
      // and the choice is made anew.
      mNow = std::min(nextPollEnd, mEvents.NextTime());
    }
  } catch (...) {
    mEscaped = std::current_exception();
  }
  return *mMain;
}

void Scheduler::RunDueWork() {
  for (const Processor processor : {Processor::Iop, Processor::Ee}) {
    for (Cpu& cpu = CpuOf(processor); !cpu.heldInterrupts.empty() && !cpu.Masked();) {
      // Moved out before it runs, since it may add to the same queue.
      const auto handler = std::move(cpu.heldInterrupts.front());
      cpu.heldInterrupts.pop_front();
      RunUninterrupted(processor, handler);
    }
  }
  while (mEvents.NextTime() <= mNow) RunUninterrupted(Processor::Ee, *mEvents.TakeNext());
}

void Scheduler::CheckForDeadlock() {
  // A one-off event may still wake a thread, so the wait for a deadlock starts over.
  if (!mEvents.OnlyRepeating()) {
    mLastActivity = mNow;
    return;
  }
  // With the last activity at 2 s, repeating events up to 7 s are let through. An empty queue
  // gives Time::max() and is reported at once.
  if (mEvents.NextTime() <= mLastActivity + kDeadlockTime) return;
  std::string message = "Deadlock: every thread waits, and nothing can wake one.";
  for (const auto& thread : mThreads) {
    message += thread->processor == Processor::Ee ? "\n  EE" : "\n  IOP";
    message += " thread \"" + thread->name + "\" waits for " + std::string(thread->waitName);
  }
  Halt(message);
}

void Scheduler::SwitchTo(ThreadRecord& thread) {
  CpuOf(thread.processor).running = &thread;
  // Set before the switch, because the arriving thread reads mCurrent. The call below returns when
  // something switches back.
  ThreadRecord* previous = std::exchange(mCurrent, &thread);
  if (previous != &thread) previous->fibre->SwitchTo(*thread.fibre);
}

void Scheduler::Interrupt(Processor processor, std::function<void()> handler) {
  // Joins the queue even when unmasked if others are held, which keeps the order of raising.
  if (Cpu& cpu = CpuOf(processor); cpu.Masked() || !cpu.heldInterrupts.empty()) {
    cpu.heldInterrupts.push_back(std::move(handler));
  } else {
    RunUninterrupted(processor, handler);
  }
  Reschedule();
}

void Scheduler::RunUninterrupted(Processor processor, const std::function<void()>& work) {
  struct Scope {
    Scheduler& scheduler;
    Processor outer;
    // Runs on an exception too, so the depth stays balanced and the outer processor is restored in
    // nested calls.
    ~Scope() {
      scheduler.mInterruptProcessor = outer;
      if (--scheduler.mInterruptDepth == 0) scheduler.mPollsInInterrupt = 0;
    }
  } scope{*this, std::exchange(mInterruptProcessor, processor)};
  ++mInterruptDepth;
  work();
}

void Scheduler::Restart(Time now) {
  mEvents.Clear();
  // A busyUntil left from a later time would keep the main thread idle until the clock got there
  // again.
  mNow = mLastActivity = mMain->busyUntil = now;
  mMain->priority = kMainPriority;
  mMain->interruptsSuspended = false;
  mMain->wakeUps = 0;
}

}  // namespace host
