#pragma once

// Handlers run between threads. They may wake threads but must not wait.

#include <functional>
#include <memory>

#include "host/kernel/Clock.h"
#include "host/kernel/Processor.h"

namespace host {

/// The main processor's interrupt causes. The kernel raises the vertical blanks, the devices the others.
enum class Interrupt { Graphics, VBlankStart, VBlankEnd, DmaVif0, DmaVif1, DmaGif, DmaFromIpu, DmaToIpu, Vu1 };

/// Has `handler` called on each interrupt of one cause for as long as it exists, after those installed earlier.
class InterruptHandler {
 public:
  InterruptHandler() = default;
  InterruptHandler(Interrupt cause, std::function<void()> handler);
  InterruptHandler(InterruptHandler&&) = default;
  InterruptHandler& operator=(InterruptHandler&&) = default;

  void Remove() { mHandler.reset(); }

 private:
  std::shared_ptr<std::function<void()>> mHandler;
};

/// For devices: the handlers run at once, or as soon as interrupts are no longer suspended.
void Raise(Interrupt cause);
/// For devices: likewise runs one completion callback as an interrupt handler of `processor`.
void RunAsInterrupt(Processor processor, std::function<void()> handler);
/// True in a handler, an alarm or an event.
bool InInterrupt();

/// Holds back the interrupts and other threads of the caller's processor, except while the caller waits.
/// False when they were suspended already.
bool SuspendInterrupts();
void ResumeInterrupts();
bool InterruptsSuspended();

/// Suspends interrupts for a scope; may be nested.
class InterruptLock {
 public:
  InterruptLock() : mOutermost(SuspendInterrupts()) {}
  InterruptLock(const InterruptLock&) = delete;
  InterruptLock& operator=(const InterruptLock&) = delete;
  ~InterruptLock() {
    if (mOutermost) ResumeInterrupts();
  }

 private:
  bool mOutermost;
};

/// A timed interrupt on the processor that sets it. Destroying or setting it again cancels it.
class Alarm {
 public:
  void After(Time delay, std::function<void()> handler);
  void Every(Time period, std::function<void()> handler);
  void Cancel();

 private:
  std::function<void()> Arm(std::function<void()> handler);

  Event mEvent;
  std::shared_ptr<std::function<void()>> mHandler;
};

/// Vertical blanks begun since the console was switched on: one at each multiple of kFieldTime.
int64_t VBlankCount();
/// 0 in an even field, 1 in an odd one.
inline int CurrentField() { return static_cast<int>(VBlankCount() & 1); }
/// Waits for the start of the next vertical blank, whose handlers run first, and returns CurrentField.
int WaitVBlank();

}  // namespace host
