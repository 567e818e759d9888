#pragma once

#include <cstdint>
#include <optional>

namespace host {

/// A reading of the battery clock, laid out as the clock's record. Every field but the status is binary-coded
/// decimal; the year counts from 2000. A status other than 0 means the clock's time is not to be trusted.
struct ClockReading {
  uint8_t status = 0;
  uint8_t second = 0, minute = 0, hour = 0;
  uint8_t padding = 0;
  uint8_t day = 0, month = 0, year = 0;
};

constexpr int FromBcd(uint8_t value) { return (value >> 4) * 10 + (value & 0xF); }
constexpr uint8_t ToBcd(int value) { return static_cast<uint8_t>(value / 10 << 4 | value % 10); }

/// Universal time, or nothing when the clock fails. A reproducible console is switched on at noon on 15 June 2002.
std::optional<ClockReading> ReadRealTimeClock();

/// The reading moved into the configured time zone, an hour further on in summer time.
ClockReading ToLocalTime(const ClockReading& universal);

}  // namespace host
