#include "lib/rtl/DateTime.h"

#include <cmath>
#include <string>

#include "lib/rtl/SysUtils.h"

namespace rtl {

namespace {

// Days before the first of each month, in a common year and in a leap year.
constexpr int kDaysBefore[2][13] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366},
};

// Day numbers of a Gregorian cycle of 400, 100 and 4 years.
constexpr std::int32_t kDays400 = 146097;
constexpr std::int32_t kDays100 = 36524;
constexpr std::int32_t kDays4 = 1461;

// Beyond this the day number would not fit its signed 32-bit field.
constexpr double kMaxMagnitude = 2.0e9;

struct Ymd {
  int year, month, day;
};

Ymd DecodeDayNumber(std::int32_t dayNumber) {
  std::int32_t n = dayNumber - 1;
  const std::int32_t n400 = n / kDays400;
  n %= kDays400;
  std::int32_t n100 = n / kDays100;
  n %= kDays100;
  if (n100 == 4) {  // 31 December of the last year of a 400-year cycle
    n100 = 3;
    n += kDays100;
  }
  const std::int32_t n4 = n / kDays4;
  n %= kDays4;
  std::int32_t n1 = n / 365;
  n %= 365;
  if (n1 == 4) {  // 31 December of a leap year
    n1 = 3;
    n += 365;
  }
  Ymd r{};
  r.year = static_cast<int>(n400 * 400 + n100 * 100 + n4 * 4 + n1 + 1);
  const int* before = kDaysBefore[IsLeapYear(r.year) ? 1 : 0];
  r.month = 1;
  while (n >= before[r.month]) ++r.month;
  r.day = static_cast<int>(n - before[r.month - 1] + 1);
  return r;
}

}  // namespace

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int DaysInMonth(int year, int month) {
  if (month < 1 || month > 12) return 0;
  const int* before = kDaysBefore[IsLeapYear(year) ? 1 : 0];
  return before[month] - before[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month))
    return false;
  const std::int32_t y = year - 1;
  const std::int32_t dayNumber = y * 365 + y / 4 - y / 100 + y / 400 +
                                 kDaysBefore[IsLeapYear(year) ? 1 : 0][month - 1] + day;
  result = static_cast<TDateTime>(dayNumber - DateDelta);
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime result = 0;
  if (!TryEncodeDate(year, month, day, result))
    throw EConvertError(L"Invalid argument to date encode");
  return result;
}

TDateTime EncodeTime(int hour, int minute, int second, int msec) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
      msec < 0 || msec > 999)
    throw EConvertError(L"Invalid argument to time encode");
  const std::int32_t ms = ((hour * 60 + minute) * 60 + second) * 1000 + msec;
  return static_cast<TDateTime>(ms) / MSecsPerDay;
}

TTimeStamp DateTimeToTimeStamp(TDateTime value) {
  if (!(std::fabs(value) < kMaxMagnitude))  // also refuses NaN
    throw EConvertError(L"Invalid argument to time stamp conversion");
  // The integer part is the day, also for negative values; the magnitude of the
  // fraction is the time of day.
  const double day = std::trunc(value);
  std::int64_t ms = std::llround(std::fabs(value - day) * MSecsPerDay);
  std::int64_t dayNumber = DateDelta + static_cast<std::int64_t>(day);
  if (ms >= MSecsPerDay) {  // rounded up to midnight: the following day
    ms -= MSecsPerDay;
    ++dayNumber;
  }
  TTimeStamp stamp;
  stamp.Time = static_cast<std::int32_t>(ms);
  stamp.Date = static_cast<std::int32_t>(dayNumber);
  return stamp;
}

TDateTime TimeStampToDateTime(const TTimeStamp& stamp) {
  if (stamp.Time < 0 || stamp.Time >= MSecsPerDay || stamp.Date <= 0)
    throw EConvertError(L"'" + IntToStr(stamp.Date) + L"." + IntToStr(stamp.Time) +
                        L"' is not a valid timestamp");
  const double day = static_cast<double>(stamp.Date) - DateDelta;
  const double time = static_cast<double>(stamp.Time) / MSecsPerDay;
  return day < 0 ? day - time : day + time;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day) {
  const TTimeStamp stamp = DateTimeToTimeStamp(value);
  if (stamp.Date <= 0) throw EConvertError(L"Invalid argument to date decode");
  const Ymd ymd = DecodeDayNumber(stamp.Date);
  year = ymd.year;
  month = ymd.month;
  day = ymd.day;
}

void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec) {
  std::int32_t ms = DateTimeToTimeStamp(value).Time;
  msec = ms % 1000;
  ms /= 1000;
  second = ms % 60;
  ms /= 60;
  minute = ms % 60;
  hour = ms / 60;
}

int DayOfWeek(TDateTime value) {
  // Day number 1, 1 January of year 1, was a Monday.
  const std::int32_t r = DateTimeToTimeStamp(value).Date % 7;
  return (r < 0 ? r + 7 : r) + 1;
}

std::int32_t WholeDay(TDateTime value) { return DateTimeToTimeStamp(value).Date; }

}  // namespace rtl
