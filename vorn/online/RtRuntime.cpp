/*
 * Keeps a seconds-and-microseconds clock by adding up differences between readings of a wrapping
 * 32-bit cycle counter, and builds the elapsed-time calls, the waits and the time-of-day text on
 * it. Every reading goes through RtClockRead, which advances one shared Clock, so a call that asks
 * for the time also keeps the clock from missing a wrap. The conversion calls pass result codes up
 * unchanged. The rest is a recursive lock over one semaphore, plus null-checked copies between
 * byte buffers and values.
 */
#include "vorn/online/RtRuntime.h"

#include <cstdio>
#include <cstring>

#include "host/base/Bytes.h"
#include "host/kernel/Clock.h"
#include "host/kernel/Interrupts.h"
#include "host/kernel/RealTimeClock.h"
#include "host/kernel/Thread.h"

namespace {

using namespace std::chrono_literals;

// 1000000 / 294912000, so it must change together with kRtCyclesPerSecond.
constexpr float kMicrosecondsPerCycle = 0.0033908421f;
/// Horizontal blank lines per millisecond, the unit of the kernel's alarms.
constexpr float kTicksPerMs = 15.734f;
// Longest single alarm, about 4.17 seconds at 15734 ticks per second; rt_sleep_ms splits longer
// sleeps.
constexpr uint32_t kMaxAlarmTicks = 65535;
constexpr uint32_t kTicksPerSecond = 15734;

struct Clock {
  bool initialised = false;
  uint32_t seconds = 0;
  uint32_t cycles = 0;
  uint32_t microseconds = 0;
  uint32_t last = 0;
};

Clock& TheClock() {
  static Clock clock;
  return clock;
}

// The first call only records the reading, so the clock starts at zero there. Later calls add the
// unsigned difference, which stays right across one wrap: from 0xFFFFFFF0 to 0x00000010 gives 0x20
// cycles.
void Update(Clock& clock) {
  const uint32_t reading = RtCycleCounter();
  if (!clock.initialised) {
    clock = {};
    clock.initialised = true;
    clock.last = reading;
    return;
  }
  const uint32_t delta = reading - clock.last;
  clock.last = reading;
  if (delta == 0) return;
  // The leftover cycles plus a full 32-bit delta can pass 32 bits, hence the 64-bit sum.
  uint64_t cycles = uint64_t{clock.cycles} + delta;
  while (cycles > kRtCyclesPerSecond) {
    cycles -= kRtCyclesPerSecond;
    ++clock.seconds;
  }
  clock.cycles = static_cast<uint32_t>(cycles);
  // The loop leaves a remainder of exactly one second in place, and the float product is rounded;
  // the cap keeps microseconds below 1000000, which RtTimeDiff relies on when it borrows.
  clock.microseconds =
      std::min<uint32_t>(static_cast<uint32_t>(static_cast<float>(clock.cycles) * kMicrosecondsPerCycle), 999999);
}

// Start point shared by the three "since start" calls, set by whichever runs first.
struct Epoch {
  bool set = false;
  RtTimeValue start;
};

Epoch& TheEpoch() {
  static Epoch epoch;
  return epoch;
}

// The real-time clock's one reading, with the library time at which it was taken, so that later
// texts can be computed without reading it again.
struct TimeOfDay {
  bool read = false;
  int seconds = 0, minutes = 0, hours = 0, day = 0, month = 0, year = 0;
  uint32_t librarySeconds = 0;
  char text[9] = "00:00:00";
  bool valid = false;
};

TimeOfDay& TheTimeOfDay() {
  static TimeOfDay timeOfDay;
  return timeOfDay;
}

}  // namespace

uint32_t RtCycleCounter() {
  // In 64 bits the product would overflow after about 62 seconds of nanoseconds. The final cast to
  // 32 bits is what makes the counter wrap.
  const auto ns = static_cast<unsigned __int128>(host::Now().count());
  return static_cast<uint32_t>(ns * kRtCyclesPerSecond / 1000000000u);
}

int32_t RtClockRead(RtTimeValue* now) {
  if (!now) return 2;
  Clock& clock = TheClock();
  Update(clock);
  *now = {clock.seconds, clock.microseconds};
  return 0;
}

int32_t RtTimeNow(RtTimeValue* now) { return RtClockRead(now); }

int32_t RtTimeSinceStart(RtTimeValue* elapsed) {
  if (!elapsed) return 2;
  Epoch& epoch = TheEpoch();
  // The first caller sets the start and then measures from it, so it gets a time close to zero.
  if (!epoch.set) {
    RtClockRead(&epoch.start);
    epoch.set = true;
  }
  return RtTimeElapsed(&epoch.start, elapsed);
}

int32_t RtTimeMsSinceStart(uint32_t* ms) {
  if (!ms) return 2;
  RtTimeValue elapsed;
  if (const int32_t result = RtTimeSinceStart(&elapsed); result != 0) return result;
  return RtTimeToMs(&elapsed, ms);
}

int32_t RtTimeSecSinceStart(uint32_t* seconds) {
  if (!seconds) return 2;
  RtTimeValue elapsed;
  if (const int32_t result = RtTimeSinceStart(&elapsed); result != 0) return result;
  *seconds = elapsed.seconds;
  return 0;
}

int32_t RtTimeElapsed(const RtTimeValue* start, RtTimeValue* elapsed) {
  if (!start || !elapsed) return 2;
  RtTimeValue now;
  RtClockRead(&now);
  return RtTimeDiff(start, &now, elapsed);
}

int32_t RtTimeElapsedMs(const RtTimeValue* start, uint32_t* ms) {
  if (!ms) return 2;
  RtTimeValue elapsed;
  if (const int32_t result = RtTimeElapsed(start, &elapsed); result != 0) return result;
  return RtTimeToMs(&elapsed, ms);
}

int32_t RtTimeElapsedSec(const RtTimeValue* start, uint32_t* seconds) {
  if (!seconds) return 2;
  RtTimeValue elapsed;
  if (const int32_t result = RtTimeElapsed(start, &elapsed); result != 0) return result;
  *seconds = elapsed.seconds;
  return 0;
}

int32_t RtTimeElapsedUs(const RtTimeValue* start, uint32_t* us) {
  if (!us) return 2;
  RtTimeValue elapsed;
  if (const int32_t result = RtTimeElapsed(start, &elapsed); result != 0) return result;
  return RtTimeToUs(&elapsed, us);
}

int32_t RtTimeDiff(const RtTimeValue* start, const RtTimeValue* end, RtTimeValue* difference) {
  if (!start || !end || !difference) return 2;
  // An end before the start is refused, because the unsigned subtractions below would wrap.
  if (end->seconds < start->seconds || (end->seconds == start->seconds && end->microseconds < start->microseconds)) {
    return 1;
  }
  // Borrows a second when the microseconds run backwards: from 1 s 900000 to 3 s 100000 gives 1 s
  // and 1100000 - 900000 = 200000.
  if (end->microseconds >= start->microseconds) {
    *difference = {end->seconds - start->seconds, end->microseconds - start->microseconds};
  } else {
    *difference = {end->seconds - start->seconds - 1, end->microseconds + 1000000 - start->microseconds};
  }
  return 0;
}

int32_t RtTimeToSec(const RtTimeValue* value, float* seconds) {
  if (!value || !seconds) return 2;
  *seconds = static_cast<float>(value->seconds) + static_cast<float>(value->microseconds) / 1000000.0f;
  return 0;
}

int32_t RtTimeToMs(const RtTimeValue* value, uint32_t* ms) {
  if (!value || !ms) return 2;
  // The largest accepted value, 4294965 s and 999999 us, gives 4294965999, which still fits 32
  // bits.
  if (value->seconds > 4294965) return 3;
  *ms = value->seconds * 1000 + value->microseconds / 1000;
  return 0;
}

int32_t RtTimeToUs(const RtTimeValue* value, uint32_t* us) {
  if (!value || !us) return 2;
  // The last second accepted is 4292, whose largest result is 4292999999.
  if (value->seconds >= 4293) return 3;
  *us = value->seconds * 1000000 + value->microseconds;
  return 0;
}

int32_t RtTimeWaitMs(uint32_t ms) {
  RtTimeValue start;
  RtClockRead(&start);
  // Each pass reads the clock anew, so waits longer than one counter period are still measured in
  // full. A wait of 0 ends at the first check.
  uint32_t elapsed = 0;
  while (RtTimeElapsedMs(&start, &elapsed) == 0 && elapsed < ms) host::Idle();
  return 0;
}

void rt_sleep_alarm(host::ThreadId thread) { host::WakeUp(thread); }

int32_t rt_sleep_ms(uint32_t ms) {
  // Milliseconds times ticks per millisecond.
  float ticks = static_cast<float>(ms) * kTicksPerMs;
  const host::ThreadId self = host::CurrentThread();
  host::Alarm alarm;
  // Sleeps one alarm at a time until the ticks are used up. 5000 ms is 78670 ticks: one alarm of
  // 65535, then one of 13135. Zero milliseconds sets no alarm and returns at once.
  while (ticks > 0) {
    uint32_t chunk = 0;
    if (ticks > kMaxAlarmTicks) {
      chunk = kMaxAlarmTicks;
      ticks -= kMaxAlarmTicks;
    } else {
      chunk = static_cast<uint32_t>(ticks);
      ticks = 0;
    }
    // The product is taken in 64 bits because 65535 * 1000000000 does not fit 32.
    alarm.After(std::chrono::nanoseconds(uint64_t{chunk} * 1000000000 / kTicksPerSecond),
                [self] { rt_sleep_alarm(self); });
    host::Sleep();
  }
  return 0;
}

int32_t RtTimeOfDayText(char* text) {
  if (!text) return 2;
  TimeOfDay& day = TheTimeOfDay();
  uint32_t now = 0;
  if (RtTimeSecSinceStart(&now) != 0) return 1;
  // The real-time clock is read until one reading succeeds; after that the text advances by the
  // library's own seconds. A failed reading leaves `read` false, so the next call tries again.
  if (!day.read) {
    const auto reading = host::ReadRealTimeClock();
    if (!reading) return 1;
    const host::ClockReading local = host::ToLocalTime(*reading);
    day.seconds = host::FromBcd(local.second);
    day.minutes = host::FromBcd(local.minute);
    day.hours = host::FromBcd(local.hour);
    day.day = host::FromBcd(local.day);
    day.month = host::FromBcd(local.month);
    day.year = host::FromBcd(local.year);
    day.librarySeconds = now;
    day.read = true;
  }
  // Seconds carry into minutes and minutes into hours. A reading of 23:59:50 taken 15 seconds ago
  // gives total 65, minutes 60 and hours 24, printed as 00:00:05.
  const uint32_t total = static_cast<uint32_t>(day.seconds) + (now - day.librarySeconds);
  const uint32_t minutes = static_cast<uint32_t>(day.minutes) + total / 60;
  const uint32_t hours = static_cast<uint32_t>(day.hours) + minutes / 60;
  std::snprintf(day.text, sizeof day.text, "%02u:%02u:%02u", hours % 24, minutes % 60, total % 60);
  day.valid = true;
  // The caller's buffer must hold nine bytes, the terminator included.
  std::memcpy(text, day.text, sizeof day.text);
  return 0;
}

// On success the pointer leads to the shared static text, which the next successful call
// overwrites.
const char* RtTimeOfDay() {
  char text[9];
  return RtTimeOfDayText(text) == 0 ? TheTimeOfDay().text : "00:00:00";
}

int32_t RtLockCreate(RtLock* lock) {
  if (!lock) return 2;
  lock->depth = 0;
  lock->owner = 0;
  // `initialised` is set only once the semaphore exists, so the other lock calls refuse a lock
  // whose creation failed.
  if (RtOsSemaCreate(&lock->os) != 0) return 1;
  lock->os.created = true;
  lock->initialised = true;
  return 0;
}

int32_t RtLockDestroy(RtLock* lock) {
  if (!lock || !lock->initialised) return 2;
  if (RtOsSemaDelete(&lock->os) != 0) return 1;
  lock->os.created = false;
  lock->initialised = false;
  return 0;
}

namespace {

// Common path of RtLockAcquire and RtLockTry. The semaphore is taken once per owning thread;
// nested calls by the owner only raise `depth`.
int32_t Take(RtLock* lock, uint32_t* depth, bool wait) {
  if (!lock || !lock->initialised) return 2;
  int32_t self = 0;
  if (RtOsThreadId(&self) != 0) return 1;
  if (lock->depth > 0 && lock->owner == self) {
    ++lock->depth;
  } else if (wait) {
    if (RtOsSemaWait(&lock->os) != 0) return 1;
    lock->owner = self;
    lock->depth = 1;
  } else {
    uint8_t taken = 0;
    if (RtOsSemaPoll(&lock->os, &taken) != 0) return 1;
    // Finding the lock busy is not an error: the result is 0 and only the depth of 0 tells the
    // caller that it does not hold the lock.
    if (!taken) {
      if (depth) *depth = 0;
      return 0;
    }
    lock->owner = self;
    lock->depth = 1;
  }
  if (depth) *depth = lock->depth;
  return 0;
}

}  // namespace

int32_t RtLockAcquire(RtLock* lock, uint32_t* depth) { return Take(lock, depth, true); }

int32_t RtLockTry(RtLock* lock, uint32_t* depth) {
  if (!depth) return 2;
  return Take(lock, depth, false);
}

int32_t RtLockRelease(RtLock* lock, uint32_t* depth) {
  if (!lock || !lock->initialised) return 2;
  int32_t self = 0;
  if (RtOsThreadId(&self) != 0) return 1;
  // The last release sets the owner to 0, so one release too many normally ends here with 4.
  if (lock->owner != self) return 4;
  if (lock->depth == 0) return 5;
  --lock->depth;
  if (depth) *depth = lock->depth;
  if (lock->depth == 0) {
    // The owner is cleared before the signal, since a woken waiter writes its own id there at
    // once.
    lock->owner = 0;
    if (RtOsSemaSignal(&lock->os) != 0) return 1;
  }
  return 0;
}

// `size` must be at least 1. Copying at most `size` - 1 bytes leaves the last zero of the memset
// as terminator.
void RtCopyField(char* target, const char* source, size_t size) {
  std::memset(target, 0, size);
  if (source) std::strncpy(target, source, size - 1);
}

int32_t RtPutU8(uint8_t* target, uint8_t value) {
  if (!target) return 2;
  *target = value;
  return 0;
}
int32_t RtGetU8(const uint8_t* source, uint8_t* value) {
  if (!source || !value) return 2;
  *value = *source;
  return 0;
}
// Only null is checked: two bytes must be available at `target`, and four for RtPutU32.
int32_t RtPutU16(uint8_t* target, uint16_t value) {
  if (!target) return 2;
  host::StoreScalar<uint16_t>(target, value);
  return 0;
}
int32_t RtGetU16(const uint8_t* source, uint16_t* value) {
  if (!source || !value) return 2;
  *value = host::LoadScalar<uint16_t>(source);
  return 0;
}
int32_t RtPutU32(uint8_t* target, uint32_t value) {
  if (!target) return 2;
  host::StoreScalar<uint32_t>(target, value);
  return 0;
}
int32_t RtGetU32(const uint8_t* source, uint32_t* value) {
  if (!source || !value) return 2;
  *value = host::LoadScalar<uint32_t>(source);
  return 0;
}
