#pragma once

// Each processor runs its most urgent ready thread: the one with the lowest priority number. Equals take turns only
// when one waits or yields. A thread can lose its processor inside a host call, and nowhere else.
// The code that the process starts in is the main thread of the main processor, at priority 1.

#include <functional>
#include <string>

#include "host/kernel/Clock.h"
#include "host/kernel/Processor.h"

namespace host {

/// Positive, and never used twice. Calls on a thread that has ended do nothing and return false.
enum class ThreadId : int { None = 0 };

enum class WaitResult : int {
  Ok = 0,
  TimedOut = -1,
  Released = -418,  ///< by ReleaseWait
  Deleted = -425,   ///< what was waited for is gone
};

/// Owns a thread, which is ready from construction on and ends when its body returns or this object goes.
/// A thread that is ended from outside stops where it is: the destructors on its stack do not run.
class Thread {
 public:
  Thread() = default;
  /// The body first runs at the creator's next wait, poll or signal, so never before this object is in its place.
  Thread(Processor processor, std::string name, int priority, std::function<void()> body);
  Thread(Thread&& other) noexcept;
  Thread& operator=(Thread&& other) noexcept;
  ~Thread() { Terminate(); }

  ThreadId Id() const { return mId; }
  bool Alive() const;
  /// Does not return when a thread ends itself.
  void Terminate();
  /// Lets the thread live on without an owner.
  ThreadId Detach();

 private:
  ThreadId mId = ThreadId::None;
};

ThreadId CurrentThread();
int CurrentPriority();
bool SetPriority(ThreadId thread, int priority);
[[noreturn]] void ExitThread();

/// Rotates the ready queue of the caller's priority. A polling call.
void Yield();

/// Waits for a WakeUp. Wake-ups are counted, so one that came first is not lost.
WaitResult Sleep();
bool WakeUp(ThreadId thread);
/// Forgets the counted wake-ups and returns how many there were.
int CancelWakeUps(ThreadId thread);

/// Ok when the time has passed, or Released.
WaitResult Delay(Time duration);

/// Ends whatever wait the thread is in with WaitResult::Released. False when it is not waiting.
bool ReleaseWait(ThreadId thread);

}  // namespace host
