// The clock and the time-zone rules, behind one replaceable seam so that tests can fix
// "now" to the millisecond and choose the zone. The program uses the real Windows calls.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>

#include "lib/rtl/DateTime.h"

namespace rtl {

// A moment on the absolute (UTC) time line: milliseconds since 1 January 1601 UTC,
// the epoch of FILETIME.
using UtcMs = std::int64_t;

// The fields of a UTC moment and back, with no zone applied. SystemTimeToUtcMs is false
// for fields that name no moment of the years 1 to 9999; UtcMsToSystemTime raises
// EConvertError outside those years.
bool SystemTimeToUtcMs(const SYSTEMTIME& utc, UtcMs& moment);
SYSTEMTIME UtcMsToSystemTime(UtcMs moment);

struct ClockSeam {
  // The current moment.
  std::function<UtcMs()> utcNow;
  // Local wall time to UTC and back under the zone's rules for that date
  // (TzSpecificLocalTimeToSystemTime / SystemTimeToTzSpecificLocalTime).
  std::function<bool(const SYSTEMTIME& local, SYSTEMTIME& utc)> localToUtc;
  std::function<bool(const SYSTEMTIME& utc, SYSTEMTIME& local)> utcToLocal;
};

// The seam in force; tests assign their own functions and restore it afterwards.
ClockSeam& Clock();
// The real clock and the current zone of Windows.
ClockSeam SystemClock();
// The real clock rules of a given zone (tests: e.g. Central Europe), now from `now`.
ClockSeam ZoneClock(const TIME_ZONE_INFORMATION& zone, std::function<UtcMs()> now);

// Current local date and time (milliseconds included) and current local date.
TDateTime Now();
TDateTime Date();

// Conversions through the seam. A local value that cannot be converted raises
// EConvertError.
UtcMs LocalToUtc(TDateTime local);
TDateTime UtcToLocal(UtcMs moment);
UtcMs UtcNow();

}  // namespace rtl
