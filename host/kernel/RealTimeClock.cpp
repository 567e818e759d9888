/*
 * Converts between the clock's binary-coded record and plain seconds, on which the time zone is
 * applied so that day, month and year carry by themselves. The time comes from the machine or, for
 * a reproducible console, from a fixed start plus console time.
 */
#include "host/kernel/RealTimeClock.h"

#include <chrono>

#include "host/kernel/Clock.h"
#include "host/kernel/Faults.h"
#include "host/kernel/Settings.h"

namespace host {
namespace {

using namespace std::chrono;

constexpr int kFirstYear = 2000;
constexpr sys_seconds kReproducibleStart = sys_days(2002y / June / 15) + 12h;

// The year keeps two digits: 2002 is stored as 0x02, and FromReading adds 2000 again.
ClockReading ToReading(sys_seconds time, uint8_t status = 0) {
  const sys_days midnight = floor<days>(time);
  const year_month_day date(midnight);
  const hh_mm_ss clock(time - midnight);
  return {.status = status,
          .second = ToBcd(clock.seconds().count()),
          .minute = ToBcd(clock.minutes().count()),
          .hour = ToBcd(clock.hours().count()),
          .day = ToBcd(unsigned(date.day())),
          .month = ToBcd(unsigned(date.month())),
          .year = ToBcd(int(date.year()) % 100)};
}

sys_seconds FromReading(const ClockReading& reading) {
  return sys_days(year(kFirstYear + FromBcd(reading.year)) / FromBcd(reading.month) / FromBcd(reading.day)) +
         hours(FromBcd(reading.hour)) + minutes(FromBcd(reading.minute)) + seconds(FromBcd(reading.second));
}

}  // namespace

std::optional<ClockReading> ReadRealTimeClock() {
  // Comes before the fault check, so a failed reading takes time too.
  Poll();
  if (ShouldFail(FaultSite::RealTimeClock)) return std::nullopt;
  return ToReading(GetSettings().reproducible ? kReproducibleStart + floor<seconds>(Now())
                                              : floor<seconds>(system_clock::now()));
}

ClockReading ToLocalTime(const ClockReading& universal) {
  const Settings& settings = GetSettings();
  const minutes offset = minutes(settings.timeZoneMinutes) + (settings.summerTime ? 1h : 0h);
  // With an offset of 60 minutes, 23:30 on 31 December becomes 00:30 on 1 January of the next
  // year.
  return ToReading(FromReading(universal) + offset, universal.status);
}

}  // namespace host
