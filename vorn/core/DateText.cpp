/*
 * Reads the host's clock, converts the reading to local time and joins its fields into one line of
 * text.
 */
#include "vorn/core/DateText.h"

#include "vorn/core/Console.h"

namespace {
// Each half of the byte holds one decimal digit, so 0x09 gives "09" with its leading zero.
ZuStr Digits(uint8_t bcd) { return FormatZuStr("%d%d", bcd >> 4, bcd & 0xF); }
}  // namespace

bool DateTimeString(ZuStr& result) {
  const std::optional<host::ClockReading> reading = host::ReadRealTimeClock();
  if (!reading) return false;
  return DateTimeText(host::ToLocalTime(*reading), result);
}

bool DateTimeText(const host::ClockReading& now, ZuStr& result) {
  if (now.status != 0) return false;
  result = Digits(now.month) + '/' + Digits(now.day) + '/' + Digits(now.year) + "  " + Digits(now.hour) + ':' +
           Digits(now.minute);
  return true;
}
