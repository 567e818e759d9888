/*
 * Delivers interrupts to handlers held by weak reference, so one whose owner has gone is skipped.
 * Raise passes a Dispatch to the scheduler, which runs it at once or holds it back while the
 * processor is masked; vertical blanks are repeating events that take the same path. Suspension is
 * a flag on the running thread.
 */
#include "host/kernel/Interrupts.h"

#include <map>
#include <utility>
#include <vector>

#include "host/kernel/Device.h"
#include "host/kernel/Scheduler.h"
#include "host/kernel/Sync.h"

namespace host {
namespace {

/// A vertical blank lasts 22 lines.
constexpr Time kVBlankTime = std::chrono::microseconds(1398);

using WeakHandler = std::weak_ptr<std::function<void()>>;

void CallIfInstalled(const WeakHandler& weak) {
  // The lock keeps the handler alive through its call, even if it removes itself.
  if (const auto handler = weak.lock()) (*handler)();
}

struct InterruptController {
  InterruptController() {
    // The next multiple of the field time, however late this is created: at 40 ms the count is 2,
    // so the first blank comes at 3 * 16,683,333 ns.
    const Time next = (VBlankCount() + 1) * kFieldTime;
    vblankStart.EveryFrom(next, kFieldTime, [this] {
      Raise(Interrupt::VBlankStart);
      vblankWaiters.WakeAll();
    });
    vblankEnd.EveryFrom(next + kVBlankTime, kFieldTime, [] { Raise(Interrupt::VBlankEnd); });
  }

  void Dispatch(Interrupt cause) {
    std::erase_if(handlers[cause], [](const WeakHandler& handler) { return handler.expired(); });
    // A copy, since a handler may install another.
    for (const WeakHandler& handler : std::vector(handlers[cause])) CallIfInstalled(handler);
  }

  std::map<Interrupt, std::vector<WeakHandler>> handlers;
  WaitQueue vblankWaiters{"the vertical blank"};
  // Declared after what their actions use, so destruction cancels them first.
  Event vblankStart;
  Event vblankEnd;
};

}  // namespace

InterruptHandler::InterruptHandler(Interrupt cause, std::function<void()> handler)
    : mHandler(std::make_shared<std::function<void()>>(std::move(handler))) {
  Device<InterruptController>().handlers[cause].push_back(mHandler);
}

void Raise(Interrupt cause) {
  if (Device<InterruptController>().handlers[cause].empty()) return;
  RunAsInterrupt(Processor::Ee, [cause] { Device<InterruptController>().Dispatch(cause); });
}

void RunAsInterrupt(Processor processor, std::function<void()> handler) {
  Scheduler::Get().Interrupt(processor, std::move(handler));
}

bool InInterrupt() { return Scheduler::Get().InInterrupt(); }

bool SuspendInterrupts() {
  // True for the caller that set the flag, who must then resume. A handler gets false and leaves
  // the flag of the thread it interrupted alone.
  return !InInterrupt() && !std::exchange(Scheduler::Get().Current().interruptsSuspended, true);
}

void ResumeInterrupts() {
  if (InInterrupt()) return;
  Scheduler::Get().Current().interruptsSuspended = false;
  // Gives what was held back its turn now instead of at the next polling call.
  Scheduler::Get().Reschedule();
}

bool InterruptsSuspended() { return InInterrupt() || Scheduler::Get().Current().interruptsSuspended; }

void Alarm::After(Time delay, std::function<void()> handler) { mEvent.After(delay, Arm(std::move(handler))); }

void Alarm::Every(Time period, std::function<void()> handler) { mEvent.Every(period, Arm(std::move(handler))); }

void Alarm::Cancel() {
  mEvent.Cancel();
  mHandler.reset();
}

// The interrupt may be held back, and the alarm cancelled meanwhile: hence the weak reference.
std::function<void()> Alarm::Arm(std::function<void()> handler) {
  // Replacing the old handler also makes any interrupt still held for it lapse.
  mHandler = std::make_shared<std::function<void()>>(std::move(handler));
  // The processor is noted now, because the scheduler runs every event as work of the Ee.
  return [processor = CurrentProcessor(), weak = WeakHandler(mHandler)] {
    RunAsInterrupt(processor, [weak] { CallIfInstalled(weak); });
  };
}

int64_t VBlankCount() { return Now() / kFieldTime; }

int WaitVBlank() {
  Device<InterruptController>().vblankWaiters.Wait();
  return CurrentField();
}

}  // namespace host
