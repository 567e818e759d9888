#pragma once

#include "host/kernel/RealTimeClock.h"
#include "vorn/core/ZuStr.h"

/// The local date and time, as in "12/21/02  10:55". False, with `result` unchanged, when the clock cannot be read.
bool DateTimeString(ZuStr& result);
/// The text of a local reading, each field as its two digits. False, with `result` unchanged, when the reading's
/// status is not 0.
bool DateTimeText(const host::ClockReading& local, ZuStr& result);

inline ZuStr VersionString() { return "Vorn version:62"; }
