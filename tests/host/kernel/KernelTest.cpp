/*
 * Exercises the emulated kernel: threads on two processors, semaphores, event flags, alarms,
 * interrupts, clocks and resets. Time is virtual and moves on when code polls, yields or waits,
 * which makes exact orders and times testable. The test body itself runs as the main thread, so it
 * has to give way, for instance through RunFor or Idle, before less urgent threads can run.
 */
#include <gmock/gmock.h>

#include "host/kernel/Device.h"
#include "host/kernel/Faults.h"
#include "host/kernel/Interrupts.h"
#include "host/kernel/RealTimeClock.h"
#include "host/kernel/Settings.h"
#include "host/kernel/Sync.h"
#include "tests/support/TestConsole.h"

namespace host {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using Kernel = test::ConsoleTest;

TEST_F(Kernel, RunsByPriorityAndRotatesAmongEquals) {
  std::string order;
  const auto twice = [&](char mark) {
    return [&order, mark] {
      order += mark;
      Yield();
      order += mark;
    };
  };
  // A larger number is less urgent, so this thread runs last although it was created first.
  const Thread last(Processor::Ee, "last", 20, twice('z'));
  const Thread a(Processor::Ee, "a", 10, twice('a'));
  const Thread b(Processor::Ee, "b", 10, twice('b'));
  Poll();
  EXPECT_EQ(order, "") << "polling keeps the processor";
  test::RunFor(1ms);
  EXPECT_EQ(order, "ababzz");
  EXPECT_FALSE(a.Alive());
}

TEST_F(Kernel, BothProcessorsProgressWhileEachSpins) {
  int rounds = 0;
  const Thread spinner(Processor::Iop, "spinner", 9, [&] {
    for (;; ++rounds) Poll();
  });
  while (rounds < 100) Poll();
  // Both processors spend the same stretch of time, so 100 rounds of the spinner cost 100 steps,
  // not 200.
  EXPECT_EQ(Now(), 100 * kPollStep);
}

TEST_F(Kernel, CountsWakeUpsAndReleasesWaits) {
  std::vector<WaitResult> results;
  Thread sleeper(Processor::Ee, "sleeper", 5, [&] {
    for (;;) results.push_back(Sleep());
  });
  WakeUp(sleeper.Id());
  // Wake-ups are counted: both arrive before the thread has run, and two calls of Sleep return Ok
  // before the third really waits.
  WakeUp(sleeper.Id());
  Idle();
  EXPECT_TRUE(ReleaseWait(sleeper.Id()));
  Idle();
  EXPECT_EQ(results, (std::vector{WaitResult::Ok, WaitResult::Ok, WaitResult::Released}));

  // The id is kept because it is used after the thread has ended, when a wake-up must report
  // failure.
  const ThreadId id = sleeper.Id();
  sleeper.Terminate();
  EXPECT_FALSE(WakeUp(id));
}

TEST_F(Kernel, TerminatesThreadsThatSpinOrWait) {
  int rounds = 0;
  Semaphore semaphore("never");
  Thread waiter(Processor::Ee, "waiter", 4, [&] {
    // This vector is freed only if terminating a waiting thread unwinds its stack.
    const std::vector<int> owned(100);
    semaphore.Wait();
    ADD_FAILURE();
  });
  Thread spinner(Processor::Ee, "spinner", 5, [&] {
    for (;; ++rounds) Yield();
  });
  // This event runs on the stack of the very thread that it ends.
  Schedule(1ms, [&] { spinner.Terminate(); });
  test::RunFor(2ms);
  // The thread ends inside Yield, before that pass reaches its ++rounds, and the second
  // millisecond adds nothing.
  EXPECT_EQ(rounds, 99);
  waiter.Terminate();
  semaphore.Signal();
  // The terminated thread no longer counts as a waiter, so the signal is kept instead of being
  // handed to it.
  EXPECT_EQ(semaphore.Count(), 1);
}

TEST_F(Kernel, SignalHandsOverToAMoreUrgentWaiter) {
  auto semaphore = std::make_unique<Semaphore>("gate", 0, 1);
  std::vector<WaitResult> results;
  const Thread urgent(Processor::Ee, "urgent", 0, [&] {
    for (int i = 0; i < 2; ++i) results.push_back(semaphore->Wait());
  });
  Poll();
  semaphore->Signal();
  // No poll comes between, so Signal itself switched to the more urgent thread.
  EXPECT_EQ(results.size(), 1u);
  // The thread is in its second and last Wait by now, so it does not touch the emptied pointer
  // again.
  semaphore.reset();
  Poll();
  EXPECT_EQ(results, (std::vector{WaitResult::Ok, WaitResult::Deleted}));

  Semaphore full("full", 1, 1);
  // The count is already at its maximum of 1, and a further signal is refused.
  EXPECT_FALSE(full.Signal());
}

TEST_F(Kernel, EventFlagWaitsForAllBitsAndClears) {
  EventFlag flag("flag");
  Schedule(1ms, [&] { flag.Set(0x30001); });
  Schedule(2ms, [&] { flag.Set(0x20); });
  // 0x30001 lacks bit 0x20, so the wait goes on until 2 ms. The result holds the bits from before
  // the clearing, 0x30001 | 0x20 = 0x30021, and clearing also drops the 0x30000 that nobody waited
  // for.
  EXPECT_EQ(flag.Wait(0x21, EventFlag::Match::All, EventFlag::Then::Clear).bits, 0x30021u);
  EXPECT_EQ(Now(), 2ms);
  EXPECT_EQ(flag.Bits(), 0u);

  Alarm alarm;
  alarm.After(4s, [self = CurrentThread()] { ReleaseWait(self); });
  EXPECT_EQ(static_cast<int>(flag.Wait(1, EventFlag::Match::Any, EventFlag::Then::Keep).result), -418);
}

TEST_F(Kernel, SuspendedInterruptsAreHeldBack) {
  int fired = 0;
  Alarm kept, cancelled;
  kept.After(1ms, [&] { fired += 1; });
  cancelled.After(1ms, [&] { fired += 10; });
  {
    const InterruptLock lock;
    // Returns false because the lock has already suspended interrupts.
    EXPECT_FALSE(SuspendInterrupts());
    Poll(2ms);
    EXPECT_EQ(fired, 0);
    // Both alarms are overdue and held back at this point; cancelling still takes effect, so
    // leaving the scope adds 1 and not 11.
    cancelled.Cancel();
  }
  EXPECT_EQ(fired, 1);
}

TEST_F(Kernel, VerticalBlanksAndCountersKeepTheirRates) {
  int blanks = 0;
  InterruptHandler handler(Interrupt::VBlankStart, [&] { ++blanks; });
  EXPECT_EQ(WaitVBlank(), 1);
  EXPECT_EQ(blanks, 1);
  EXPECT_EQ(WaitVBlank(), 0);
  // Subtracting Now() ends the run at exactly 100 s, where 59.94 blanks a second make 5994.
  test::RunFor(100s - Now());
  EXPECT_EQ(blanks, 5994);
  // The cast cuts the product down to 32 bits, as the counter wraps; the IOP's count of
  // 3,686,400,000 still fits.
  EXPECT_NEAR(CycleCount(), static_cast<uint32_t>(100 * kEeClockRate), 1000);
  EXPECT_NEAR(IopClock(), 3'686'400'000, 100);
  handler.Remove();
  WaitVBlank();
  EXPECT_EQ(blanks, 5994);
}

// In a window a program that computes is charged the wall clock's time at its next poll, so that what falls due
// meanwhile runs then, on either processor; never less than the poll's own cost, and never a long lag at once.
TEST_F(Kernel, APollCatchesUpWithTheTimeThatComputingTook) {
  Time wall = Now() - 1ms;
  SetComputingTime([&] { return wall; });
  // The callback refers to the local wall, so it is taken out on every way out of the test,
  // including a failed assertion or an exception.
  struct Off {
    ~Off() { SetComputingTime({}); }
  } off;
  const Time start = Now();
  Time eventRan{}, threadRan{};
  Event due;
  due.At(start + 1ms, [&] { eventRan = Now(); });
  const Thread reader(Processor::Iop, "reader", 9, [&] {
    Delay(2ms);
    threadRan = Now();
  });
  Poll();
  EXPECT_EQ(Now(), start + kPollStep) << "a wall clock behind costs the poll's own step";

  // The poll jumps 3 ms, yet the event at 1 ms and the thread at 2 ms each see their own due time,
  // not the end of the jump.
  wall = Now() + 3ms;
  Poll();
  EXPECT_EQ(Now(), wall);
  EXPECT_EQ(eventRan, start + 1ms);
  EXPECT_EQ(threadRan, start + 2ms) << "the other processor's thread ran in the poll";

  wall = Now() + 1s;
  const Time before = Now();
  Poll();
  EXPECT_EQ(Now(), before + 20ms) << "a long lag is not made up at once";

  SetComputingTime({});
  const Time after = Now();
  Poll();
  EXPECT_EQ(Now(), after + kPollStep);
}

TEST_F(Kernel, DeadlockHaltsAndNamesTheWaits) {
  // Vertical blanks keep coming and this handler wakes nobody; such interrupts must not hide the
  // deadlock.
  const InterruptHandler useless(Interrupt::VBlankStart, [] {});
  const Thread sleeper(Processor::Iop, "tick", 9, [] { Sleep(); });
  Semaphore semaphore("the bank lock");
  const std::string message = test::HaltMessage([&] { semaphore.Wait(); });
  EXPECT_THAT(message, HasSubstr("\"main\" waits for the bank lock"));
  EXPECT_THAT(message, HasSubstr("IOP thread \"tick\" waits for a wake-up"));
}

TEST_F(Kernel, StopsReachTheMainThreadFromAnywhere) {
  const Thread failing(Processor::Iop, "failing", 9, [] { Halt("from a thread"); });
  EXPECT_EQ(test::HaltMessage([] { Delay(1s); }), "from a thread");
  // Scheduled functions run as interrupts, where waiting is forbidden and halts the program.
  Schedule(1ms, [] { Sleep(); });
  EXPECT_THAT(test::HaltMessage([] { Delay(1s); }), HasSubstr("interrupt handler waits"));

  EXPECT_EQ(test::CatchStop(PressPowerButton)->reason, Stop::Reason::PowerOff);
  bool asked = false;
  // With a handler set, the button calls it in interrupt context and no longer stops the program.
  SetPowerButtonHandler([&] { asked = InInterrupt(); });
  PressPowerButton();
  EXPECT_TRUE(asked);
}

TEST_F(Kernel, EachThreadKeepsItsOwnExceptions) {
  std::string seen;
  const auto rethrowAfter = [&](char mark, Time delay) {
    return [&seen, mark, delay] {
      try {
        try {
          throw mark;
        } catch (char) {
          Delay(delay);
          // Both threads are inside their catch blocks at the same time. If they shared one record
          // of handled exceptions, a would wake first and rethrow b's newer one.
          throw;
        }
      } catch (char caught) {
        seen += caught;
      }
    };
  };
  const Thread a(Processor::Ee, "a", 5, rethrowAfter('a', 1ms));
  const Thread b(Processor::Ee, "b", 5, rethrowAfter('b', 2ms));
  test::RunFor(3ms);
  EXPECT_EQ(seen, "ab");
}

TEST_F(Kernel, DevicesHearOfRebootsAndStartAfresh) {
  struct Counter {
    void OnIopReboot() { ++reboots; }
    int reboots = 0;
  };
  // The first use creates the device, which has to exist before the reboot to hear of it.
  Device<Counter>();
  ResetIop();
  EXPECT_EQ(Device<Counter>().reboots, 1);
  ResetConsole();
  EXPECT_EQ(Device<Counter>().reboots, 0);
}

TEST_F(Kernel, RealTimeClockConvertsAndCanFail) {
  // The 2 makes the second read fail; the first and third succeed.
  InjectFault(FaultSite::RealTimeClock, 2);
  test::RunFor(75s);
  const auto reading = ReadRealTimeClock();
  ASSERT_TRUE(reading);
  // Fields are binary-coded decimal: 75 s after a start at 12:00:00 reads as 12:01:15.
  EXPECT_EQ(std::tuple(reading->hour, reading->minute, reading->second), std::tuple(0x12, 0x01, 0x15));
  EXPECT_FALSE(ReadRealTimeClock());
  EXPECT_TRUE(ReadRealTimeClock());

  GetSettings().timeZoneMinutes = -90;
  const ClockReading local = ToLocalTime({.minute = 0x10, .hour = 0x01, .day = 0x01, .month = 0x03, .year = 0x04});
  // 01:10 on 1 March less 90 minutes is 23:40 on 29 February, 2004 being a leap year; summer time
  // then adds an hour and crosses back into March.
  EXPECT_EQ(std::tuple(local.month, local.day, local.hour, local.minute), std::tuple(0x02, 0x29, 0x23, 0x40));
  GetSettings().summerTime = true;
  const ClockReading summer = ToLocalTime({.minute = 0x10, .hour = 0x01, .day = 0x01, .month = 0x03, .year = 0x04});
  EXPECT_EQ(std::tuple(summer.month, summer.day, summer.hour, summer.minute), std::tuple(0x03, 0x01, 0x00, 0x40));
}

}  // namespace
}  // namespace host
