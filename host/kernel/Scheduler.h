#pragma once

#include <array>
#include <deque>
#include <exception>
#include <functional>
#include <vector>

#include "host/kernel/EventQueue.h"
#include "host/kernel/Fibre.h"
#include "host/kernel/Thread.h"

namespace host {

struct ThreadRecord {
  ThreadId id;
  Processor processor;
  std::string name;
  int priority;
  std::function<void()> body;
  std::unique_ptr<Fibre> fibre;

  /// Its place in the queue that it is in, be that the ready queue of its priority or a wait queue.
  uint64_t turn = 0;
  /// It is ready, and holds its processor, but is in a polling call until then.
  Time busyUntil{};
  bool interruptsSuspended = false;
  int wakeUps = 0;

  const void* waitingOn = nullptr;  ///< null while it is ready
  std::string_view waitName;
  EventQueue::Id timeout = 0;
  WaitResult waitResult = WaitResult::Ok;
};

/// The kernel's core, behind its public headers: the clock, and which thread runs.
/// There is no scheduler fibre: a thread that gives way runs the due events on its own stack, and moves the clock,
/// until it finds a thread to switch to.
class Scheduler {
 public:
  /// Never destroyed, so that handles in static objects stay harmless.
  static Scheduler& Get();

  Time Now() const { return mNow; }
  EventQueue& Events() { return mEvents; }
  ThreadRecord& Current() { return *mCurrent; }
  ThreadRecord* Find(ThreadId id);
  bool InInterrupt() const { return mInterruptDepth > 0; }
  Processor CurrentProcessor() const { return InInterrupt() ? mInterruptProcessor : mCurrent->processor; }

  ThreadId Create(Processor processor, std::string name, int priority, std::function<void()> body);
  /// Does not return when a thread, outside an interrupt, ends itself.
  void End(ThreadRecord& thread);
  void EndAll(Processor processor);

  /// Makes the current thread wait until it is woken. `object` only identifies the wait.
  WaitResult Wait(const void* object, std::string_view name, std::optional<Time> timeout);
  /// The thread that has waited longest on `object`, or null.
  ThreadRecord* FirstWaiter(const void* object);
  /// Makes a waiting thread ready; Reschedule lets it run.
  void Wake(ThreadRecord& thread, WaitResult result);
  void MoveToBack(ThreadRecord& thread) { thread.turn = ++mLastTurn; }
  void Spend(Time cost);
  void SetComputingTime(std::function<Time()> due) { mComputingTime = std::move(due); }
  /// Returns when it is the current thread's turn again; at once in an interrupt.
  void Reschedule();

  /// Runs `handler` now, or when the processor takes interrupts again.
  void Interrupt(Processor processor, std::function<void()> handler);
  /// Runs `work` like an interrupt handler, so that no thread can run meanwhile.
  void RunUninterrupted(Processor processor, const std::function<void()>& work);

  /// Drops all events and sets the clock. Only the main thread may be left.
  void Restart(Time now);

 private:
  struct Cpu {
    ThreadRecord* running = nullptr;
    std::deque<std::function<void()>> heldInterrupts;

    bool Masked() const { return running && running->interruptsSuspended && !running->waitingOn; }
  };

  Scheduler();
  static void RunCurrentThread();

  Cpu& CpuOf(Processor processor) { return mCpus[static_cast<size_t>(processor)]; }
  ThreadRecord* MostUrgent(Processor processor);
  ThreadRecord& NextThread();
  void RunDueWork();
  void CheckForDeadlock();
  void SwitchTo(ThreadRecord& thread);
  void BuryEndedThreads();

  Time mNow{};
  Time mLastActivity{};
  EventQueue mEvents;
  std::array<Cpu, 2> mCpus;
  std::vector<std::unique_ptr<ThreadRecord>> mThreads;
  std::vector<std::unique_ptr<ThreadRecord>> mEnded;  ///< until we are off their stacks
  ThreadRecord* mMain = nullptr;
  ThreadRecord* mCurrent = nullptr;
  int mLastId = 0;
  uint64_t mLastTurn = 0;

  int mInterruptDepth = 0;
  Processor mInterruptProcessor = Processor::Ee;
  int mPollsInInterrupt = 0;
  std::function<Time()> mComputingTime;
  /// What escaped from another thread or an event, on its way to the main thread.
  std::exception_ptr mEscaped;
};

}  // namespace host
