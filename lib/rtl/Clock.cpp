#include "lib/rtl/Clock.h"

#include <algorithm>
#include <utility>

#include "lib/rtl/SysUtils.h"

namespace rtl {

namespace {

constexpr UtcMs kMsPerDay = MSecsPerDay;

// Day number (1 = 1 January of year 1) of 1 January 1601, the FILETIME epoch.
std::int32_t EpochDayNumber() { return WholeDay(EncodeDate(1601, 1, 1)); }

SYSTEMTIME ToSystemTime(const TTimeStamp& stamp) {
  int year = 0, month = 0, day = 0;
  DecodeDate(TimeStampToDateTime(TTimeStamp{0, stamp.Date}), year, month, day);
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(year);
  t.wMonth = static_cast<WORD>(month);
  t.wDay = static_cast<WORD>(day);
  // Day number 1 was a Monday; SYSTEMTIME counts from Sunday = 0.
  t.wDayOfWeek = static_cast<WORD>(stamp.Date % 7);
  std::int32_t ms = stamp.Time;
  t.wMilliseconds = static_cast<WORD>(ms % 1000);
  ms /= 1000;
  t.wSecond = static_cast<WORD>(ms % 60);
  ms /= 60;
  t.wMinute = static_cast<WORD>(ms % 60);
  t.wHour = static_cast<WORD>(ms / 60);
  return t;
}

bool ToTimeStamp(const SYSTEMTIME& t, TTimeStamp& stamp) {
  TDateTime date = 0;
  if (!TryEncodeDate(t.wYear, t.wMonth, t.wDay, date) || t.wHour > 23 || t.wMinute > 59 ||
      t.wSecond > 59 || t.wMilliseconds > 999)
    return false;
  stamp.Date = WholeDay(date);
  stamp.Time = ((t.wHour * 60 + t.wMinute) * 60 + t.wSecond) * 1000 + t.wMilliseconds;
  return true;
}

const ClockSeam& Seam() {
  const ClockSeam& seam = Clock();
  if (!seam.utcNow || !seam.elapsedMs || !seam.zoneRule || !seam.localToUtc ||
      !seam.utcToLocal)
    throw Exception(L"The clock has no function for every operation");
  return seam;
}

[[noreturn]] void ConversionFailed() {
  throw EConvertError(L"Invalid argument to time zone conversion");
}

constexpr UtcMs kMsPerMinute = 60 * 1000;

// Local = UTC + offset; Windows keeps the biases the other way round, in minutes.
UtcMs StandardOffsetMs(const TIME_ZONE_INFORMATION& rule) {
  return -static_cast<UtcMs>(rule.Bias + rule.StandardBias) * kMsPerMinute;
}
UtcMs DaylightOffsetMs(const TIME_ZONE_INFORMATION& rule) {
  return -static_cast<UtcMs>(rule.Bias + rule.DaylightBias) * kMsPerMinute;
}

bool HasDaylight(const TIME_ZONE_INFORMATION& rule) {
  return rule.StandardDate.wMonth != 0 && rule.DaylightDate.wMonth != 0 &&
         rule.StandardBias != rule.DaylightBias;
}

// The wall time of a change in `year`: an absolute date, or the n-th weekday of its month
// (5 standing for the last), at the rule's time of day.
UtcMs ChangeWall(const SYSTEMTIME& change, int year) {
  TDateTime date = 0;
  if (change.wYear != 0) {
    if (!TryEncodeDate(change.wYear, change.wMonth, change.wDay, date)) ConversionFailed();
  } else {
    TDateTime first = 0;
    if (!TryEncodeDate(year, change.wMonth, 1, first)) ConversionFailed();
    // Day number 1 was a Monday; SYSTEMTIME counts from Sunday = 0.
    const int firstWeekday = WholeDay(first) % 7;
    int day = 1 + (change.wDayOfWeek - firstWeekday + 7) % 7 + (change.wDay - 1) * 7;
    while (!TryEncodeDate(year, change.wMonth, day, date)) day -= 7;
  }
  const UtcMs time =
      ((change.wHour * 60 + change.wMinute) * 60 + change.wSecond) * 1000 + change.wMilliseconds;
  return WallMsOf(TTimeStamp{0, WholeDay(date)}) + time;
}

// The two changes of `year` as moments: into daylight time (read on the standard wall)
// and back (read on the daylight wall).
struct Changes {
  UtcMs toDaylight;
  UtcMs toStandard;
};
Changes ChangesOf(const TIME_ZONE_INFORMATION& rule, int year) {
  return {ChangeWall(rule.DaylightDate, year) - StandardOffsetMs(rule),
          ChangeWall(rule.StandardDate, year) - DaylightOffsetMs(rule)};
}

// Southern zones keep daylight time across the new year: their change back comes first.
bool InDaylight(const Changes& c, UtcMs moment) {
  if (c.toDaylight < c.toStandard) return moment >= c.toDaylight && moment < c.toStandard;
  return moment >= c.toDaylight || moment < c.toStandard;
}

int YearOfWall(UtcMs wall) {
  int year = 0, month = 0, day = 0;
  DecodeDate(TimeStampToDateTime(StampOfWallMs(wall)), year, month, day);
  return year;
}

}  // namespace

bool SystemTimeToUtcMs(const SYSTEMTIME& utc, UtcMs& moment) {
  TTimeStamp stamp;
  if (!ToTimeStamp(utc, stamp)) return false;
  moment = (static_cast<UtcMs>(stamp.Date) - EpochDayNumber()) * kMsPerDay + stamp.Time;
  return true;
}

SYSTEMTIME UtcMsToSystemTime(UtcMs moment) {
  const UtcMs days = FloorDiv(moment, kMsPerDay);
  const UtcMs dayNumber = days + EpochDayNumber();
  if (dayNumber < 1 || dayNumber > WholeDay(EncodeDate(9999, 12, 31)))
    throw EConvertError(L"Invalid argument to time zone conversion");
  TTimeStamp stamp;
  stamp.Date = static_cast<std::int32_t>(dayNumber);
  stamp.Time = static_cast<std::int32_t>(moment - days * kMsPerDay);
  return ToSystemTime(stamp);
}

UtcMs WallMsOf(const TTimeStamp& stamp) {
  return (static_cast<UtcMs>(stamp.Date) - EpochDayNumber()) * kMsPerDay + stamp.Time;
}

TTimeStamp StampOfWallMs(UtcMs wall) {
  const UtcMs days = FloorDiv(wall, kMsPerDay);
  TTimeStamp stamp;
  stamp.Date = static_cast<std::int32_t>(days + EpochDayNumber());
  stamp.Time = static_cast<std::int32_t>(wall - days * kMsPerDay);
  return stamp;
}

LocalReadings ReadLocalWall(UtcMs wall, const TIME_ZONE_INFORMATION& rule) {
  LocalReadings r;
  const UtcMs asStandard = wall - StandardOffsetMs(rule);
  if (!HasDaylight(rule)) {
    r.earlier = r.later = asStandard;
    return r;
  }
  const UtcMs asDaylight = wall - DaylightOffsetMs(rule);
  const Changes c = ChangesOf(rule, YearOfWall(wall));
  const bool standardHolds = !InDaylight(c, asStandard);
  const bool daylightHolds = InDaylight(c, asDaylight);
  if (standardHolds && daylightHolds) {
    r.count = 2;
    r.earlier = std::min(asStandard, asDaylight);
    r.later = std::max(asStandard, asDaylight);
  } else if (standardHolds || daylightHolds) {
    r.earlier = r.later = standardHolds ? asStandard : asDaylight;
  } else {
    // In the gap: the change whose walls before and after enclose it.
    r.count = 0;
    const UtcMs daylightGapStart = c.toDaylight + StandardOffsetMs(rule);
    const UtcMs daylightGapEnd = c.toDaylight + DaylightOffsetMs(rule);
    r.earlier = r.later =
        wall >= daylightGapStart && wall < daylightGapEnd ? c.toDaylight : c.toStandard;
  }
  return r;
}

UtcMs LocalWallOf(UtcMs moment, const TIME_ZONE_INFORMATION& rule) {
  if (!HasDaylight(rule)) return moment + StandardOffsetMs(rule);
  const Changes c = ChangesOf(rule, YearOfWall(moment + StandardOffsetMs(rule)));
  return moment + (InDaylight(c, moment) ? DaylightOffsetMs(rule) : StandardOffsetMs(rule));
}

ClockSeam& Clock() {
  static ClockSeam seam = SystemClock();
  return seam;
}

ClockSeam SystemClock() {
  ClockSeam seam;
  seam.utcNow = [] {
    FILETIME ft{};
    GetSystemTimeAsFileTime(&ft);
    ULARGE_INTEGER ticks{};  // 100 ns since 1601
    ticks.LowPart = ft.dwLowDateTime;
    ticks.HighPart = ft.dwHighDateTime;
    return static_cast<UtcMs>(ticks.QuadPart / 10000);
  };
  seam.elapsedMs = [] { return static_cast<std::int64_t>(GetTickCount64()); };
  // Vista before its first service pack lacks the rule for a given year: there the rule
  // in force now stands for every year.
  seam.zoneRule = [](int year, TIME_ZONE_INFORMATION& rule) {
    using ForYearFn = BOOL(WINAPI*)(USHORT, PDYNAMIC_TIME_ZONE_INFORMATION,
                                    LPTIME_ZONE_INFORMATION);
    static const ForYearFn forYear = [] {
      const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
      return kernel32 ? reinterpret_cast<ForYearFn>(reinterpret_cast<void (*)()>(
                            GetProcAddress(kernel32, "GetTimeZoneInformationForYear")))
                      : nullptr;
    }();
    if (forYear && year > 0 && year < 65536 &&
        forYear(static_cast<USHORT>(year), nullptr, &rule)) {
      return true;
    }
    return GetTimeZoneInformation(&rule) != TIME_ZONE_ID_INVALID;
  };
  // A null zone means the zone Windows is set to at the moment of the call.
  seam.localToUtc = [](const SYSTEMTIME& local, SYSTEMTIME& utc) {
    return TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc) != FALSE;
  };
  seam.utcToLocal = [](const SYSTEMTIME& utc, SYSTEMTIME& local) {
    return SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local) != FALSE;
  };
  return seam;
}

ClockSeam ZoneClock(const TIME_ZONE_INFORMATION& zone, std::function<UtcMs()> now,
                    std::function<std::int64_t()> elapsed) {
  ClockSeam seam;
  seam.utcNow = std::move(now);
  seam.elapsedMs = elapsed ? std::move(elapsed) : SystemClock().elapsedMs;
  seam.zoneRule = [zone](int, TIME_ZONE_INFORMATION& rule) {
    rule = zone;
    return true;
  };
  seam.localToUtc = [zone](const SYSTEMTIME& local, SYSTEMTIME& utc) {
    return TzSpecificLocalTimeToSystemTime(&zone, &local, &utc) != FALSE;
  };
  seam.utcToLocal = [zone](const SYSTEMTIME& utc, SYSTEMTIME& local) {
    return SystemTimeToTzSpecificLocalTime(&zone, &utc, &local) != FALSE;
  };
  return seam;
}

UtcMs UtcNow() { return Seam().utcNow(); }

std::int64_t ElapsedMs() { return Seam().elapsedMs(); }

bool ZoneRuleFor(int year, TIME_ZONE_INFORMATION& rule) { return Seam().zoneRule(year, rule); }

UtcMs LocalToUtc(TDateTime local) {
  const SYSTEMTIME localTime = ToSystemTime(DateTimeToTimeStamp(local));
  SYSTEMTIME utc{};
  UtcMs moment = 0;
  if (!Seam().localToUtc(localTime, utc) || !SystemTimeToUtcMs(utc, moment)) ConversionFailed();
  return moment;
}

TDateTime UtcToLocal(UtcMs moment) {
  const SYSTEMTIME utc = UtcMsToSystemTime(moment);
  SYSTEMTIME local{};
  TTimeStamp stamp;
  if (!Seam().utcToLocal(utc, local) || !ToTimeStamp(local, stamp)) ConversionFailed();
  return TimeStampToDateTime(stamp);
}

TDateTime Now() { return UtcToLocal(UtcNow()); }

TDateTime Date() {
  return TimeStampToDateTime(TTimeStamp{0, WholeDay(Now())});
}

}  // namespace rtl
