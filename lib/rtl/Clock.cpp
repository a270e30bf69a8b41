#include "lib/rtl/Clock.h"

#include <utility>

#include "lib/rtl/SysUtils.h"

namespace rtl {

namespace {

constexpr UtcMs kMsPerDay = MSecsPerDay;

// Day number (1 = 1 January of year 1) of 1 January 1601, the FILETIME epoch.
std::int32_t EpochDayNumber() { return WholeDay(EncodeDate(1601, 1, 1)); }

UtcMs FloorDiv(UtcMs a, UtcMs b) { return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0); }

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
  if (!seam.utcNow || !seam.localToUtc || !seam.utcToLocal)
    throw Exception(L"The clock has no function for every operation");
  return seam;
}

[[noreturn]] void ConversionFailed() {
  throw EConvertError(L"Invalid argument to time zone conversion");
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
  // A null zone means the zone Windows is set to at the moment of the call.
  seam.localToUtc = [](const SYSTEMTIME& local, SYSTEMTIME& utc) {
    return TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc) != FALSE;
  };
  seam.utcToLocal = [](const SYSTEMTIME& utc, SYSTEMTIME& local) {
    return SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local) != FALSE;
  };
  return seam;
}

ClockSeam ZoneClock(const TIME_ZONE_INFORMATION& zone, std::function<UtcMs()> now) {
  ClockSeam seam;
  seam.utcNow = std::move(now);
  seam.localToUtc = [zone](const SYSTEMTIME& local, SYSTEMTIME& utc) {
    return TzSpecificLocalTimeToSystemTime(&zone, &local, &utc) != FALSE;
  };
  seam.utcToLocal = [zone](const SYSTEMTIME& utc, SYSTEMTIME& local) {
    return SystemTimeToTzSpecificLocalTime(&zone, &utc, &local) != FALSE;
  };
  return seam;
}

UtcMs UtcNow() { return Seam().utcNow(); }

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
