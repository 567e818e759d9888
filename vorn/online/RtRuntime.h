#pragma once

// The online library's own time, sleep, lock and byte order. The clock runs on the processor's cycle counter, which
// wraps every 14.56 seconds: a clock read less often than that loses whole periods. All calls return 0 on success and
// 2 for a null argument.

#include <cstddef>
#include <cstdint>

#include "host/kernel/Thread.h"
#include "vorn/online/PsSocketLayer.h"

struct RtTimeValue {
  uint32_t seconds = 0;
  uint32_t microseconds = 0;  ///< below 1000000
};

inline constexpr uint32_t kRtCyclesPerSecond = 294912000;

int32_t RtClockRead(RtTimeValue* now);
int32_t RtTimeNow(RtTimeValue* now);
/// Since the first call of any of the three.
int32_t RtTimeSinceStart(RtTimeValue* elapsed);
int32_t RtTimeMsSinceStart(uint32_t* ms);
int32_t RtTimeSecSinceStart(uint32_t* seconds);
int32_t RtTimeElapsed(const RtTimeValue* start, RtTimeValue* elapsed);
int32_t RtTimeElapsedMs(const RtTimeValue* start, uint32_t* ms);
int32_t RtTimeElapsedSec(const RtTimeValue* start, uint32_t* seconds);
int32_t RtTimeElapsedUs(const RtTimeValue* start, uint32_t* us);
/// 1 when `end` is earlier than `start`.
int32_t RtTimeDiff(const RtTimeValue* start, const RtTimeValue* end, RtTimeValue* difference);
int32_t RtTimeToSec(const RtTimeValue* value, float* seconds);
/// 3 when the result does not fit 32 bits.
int32_t RtTimeToMs(const RtTimeValue* value, uint32_t* ms);
int32_t RtTimeToUs(const RtTimeValue* value, uint32_t* us);
/// Busy-waits on the clock.
int32_t RtTimeWaitMs(uint32_t ms);
/// Sleeps the calling thread on alarms counted in horizontal blanks.
int32_t rt_sleep_ms(uint32_t ms);
/// The alarm handler of rt_sleep_ms: wakes the sleeping thread.
void rt_sleep_alarm(host::ThreadId thread);
/// "hh:mm:ss" of the local time; 1 when a clock fails.
int32_t RtTimeOfDayText(char* text);
/// The text of the last RtTimeOfDayText, or "00:00:00" when it failed.
const char* RtTimeOfDay();

/// Recursive per thread.
struct RtLock {
  bool initialised = false;
  uint32_t depth = 0;
  int32_t owner = 0;
  RtOsLockRecord os;
};
int32_t RtLockCreate(RtLock* lock);
int32_t RtLockDestroy(RtLock* lock);
int32_t RtLockAcquire(RtLock* lock, uint32_t* depth = nullptr);
/// As Acquire, but gives depth 0 instead of waiting.
int32_t RtLockTry(RtLock* lock, uint32_t* depth);
/// 4 when the caller does not own it, 5 when it is not held.
int32_t RtLockRelease(RtLock* lock, uint32_t* depth = nullptr);

/// Writes `source` into a text field of `size` bytes: cut to `size` - 1 characters and zero to its end, so that no
/// stale byte travels with it. A null source leaves the field empty.
void RtCopyField(char* target, const char* source, size_t size);

int32_t RtPutU8(uint8_t* target, uint8_t value);
int32_t RtGetU8(const uint8_t* source, uint8_t* value);
int32_t RtPutU16(uint8_t* target, uint16_t value);
int32_t RtGetU16(const uint8_t* source, uint16_t* value);
int32_t RtPutU32(uint8_t* target, uint32_t value);
int32_t RtGetU32(const uint8_t* source, uint32_t* value);

/// For tests: what the cycle counter reads now.
uint32_t RtCycleCounter();
