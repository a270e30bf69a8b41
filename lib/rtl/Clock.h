// The clock, the elapsed time and the time-zone rules, behind one replaceable seam so that
// tests can fix "now" to the millisecond and choose the zone. The program uses the real
// Windows calls.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "lib/rtl/DateTime.h"

namespace rtl {

// A moment on the absolute (UTC) time line: milliseconds since 1 January 1601 UTC,
// the epoch of FILETIME.
using UtcMs = std::int64_t;

// a / b rounded toward minus infinity, as the days and seconds of moments before an epoch
// need (the language's division rounds toward zero).
inline std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

// The fields of a UTC moment and back, with no zone applied. SystemTimeToUtcMs is false
// for fields that name no moment of the years 1 to 9999; UtcMsToSystemTime raises
// EConvertError outside those years.
bool SystemTimeToUtcMs(const SYSTEMTIME& utc, UtcMs& moment);
SYSTEMTIME UtcMsToSystemTime(UtcMs moment);

// The local wall time of a moment as milliseconds counted like UtcMs (since 1 January
// 1601, as if that wall were UTC), and a time stamp's the same way.
UtcMs WallMsOf(const TTimeStamp& stamp);
TTimeStamp StampOfWallMs(UtcMs wall);

// What a local wall time is on the absolute time line under a zone's rule for its year,
// worked out from the rule itself (the standard and daylight biases, the two changes),
// since Windows and Wine read a repeated or skipped time each their own way.
struct LocalReadings {
  // 1; 2 for a time the change back repeats; 0 for a time the change forward skips.
  int count = 1;
  // The only reading, the earlier of two, or for a skipped time the first moment after
  // the gap (the change itself).
  UtcMs earlier = 0;
  // The later of two readings; otherwise the same as earlier.
  UtcMs later = 0;
};
LocalReadings ReadLocalWall(UtcMs wall, const TIME_ZONE_INFORMATION& rule);
// The local wall time of a moment under the rule.
UtcMs LocalWallOf(UtcMs moment, const TIME_ZONE_INFORMATION& rule);

struct ClockSeam {
  // The current moment.
  std::function<UtcMs()> utcNow;
  // Milliseconds since some start, counting a sleep, unmoved by any clock or zone change
  // (GetTickCount64).
  std::function<std::int64_t()> elapsedMs;
  // The rule of the zone Windows is set to, for a year; false when none can be had.
  std::function<bool(int year, TIME_ZONE_INFORMATION& rule)> zoneRule;
  // Local wall time to UTC and back under the zone's rules for that date
  // (TzSpecificLocalTimeToSystemTime / SystemTimeToTzSpecificLocalTime).
  std::function<bool(const SYSTEMTIME& local, SYSTEMTIME& utc)> localToUtc;
  std::function<bool(const SYSTEMTIME& utc, SYSTEMTIME& local)> utcToLocal;
};

// The seam in force; tests assign their own functions and restore it afterwards.
ClockSeam& Clock();
// The real clock and the current zone of Windows.
ClockSeam SystemClock();
// The real clock rules of a given zone (tests: e.g. Central Europe), now from `now`, the
// elapsed time from `elapsed` (the real one where empty).
ClockSeam ZoneClock(const TIME_ZONE_INFORMATION& zone, std::function<UtcMs()> now,
                    std::function<std::int64_t()> elapsed = {});

// Current local date and time (milliseconds included) and current local date.
TDateTime Now();
TDateTime Date();

// Conversions through the seam. A local value that cannot be converted raises
// EConvertError.
UtcMs LocalToUtc(TDateTime local);
TDateTime UtcToLocal(UtcMs moment);
UtcMs UtcNow();
std::int64_t ElapsedMs();
// The zone's rule for a year, through the seam.
bool ZoneRuleFor(int year, TIME_ZONE_INFORMATION& rule);

}  // namespace rtl
