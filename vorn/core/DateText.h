#pragma once

#include "vorn/core/ZuStr.h"

/// The local date and time, as in "12/21/02  10:55". False, with `result` unchanged, when the clock cannot be read.
bool DateTimeString(ZuStr& result);

inline ZuStr VersionString() { return "Vorn version:62"; }
