// Date-time values and time stamps.
//
// TDateTime: days since 30 December 1899 (the integer part), the time of day as the
// fraction. TTimeStamp: the day number (1 is 1 January of year 1) and the milliseconds
// since midnight (0 to 86,399,999), both signed 32-bit.
#pragma once

#include <cstdint>

namespace rtl {

using TDateTime = double;

struct TTimeStamp {
  std::int32_t Time = 0;  // milliseconds since midnight
  std::int32_t Date = 0;  // day number, 1 = 1 January of year 1
};

constexpr std::int32_t MSecsPerDay = 86400000;
constexpr std::int32_t SecsPerDay = 86400;
// Day number of 30 December 1899 minus one: TDateTime 0 is day number DateDelta.
constexpr std::int32_t DateDelta = 693594;

// Gregorian rule: divisible by 4, except century years not divisible by 400.
bool IsLeapYear(int year);
// 28 to 31; 0 for a month outside 1..12.
int DaysInMonth(int year, int month);

// Years 1 to 9999, months 1 to 12, days within the month; otherwise EConvertError
// "Invalid argument to date encode".
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeDate(int year, int month, int day, TDateTime& result);
// Hours 0-23, minutes and seconds 0-59, ms 0-999; otherwise EConvertError
// "Invalid argument to time encode".
TDateTime EncodeTime(int hour, int minute, int second, int msec);

// Both decode the value's time stamp (milliseconds rounded to the nearest, so a value
// within half a millisecond of midnight decodes as the following day). DecodeDate
// raises EConvertError for a value before 1 January of year 1.
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& minute, int& second, int& msec);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime value);

// Milliseconds rounded to the nearest. A value that is not finite or whose day number
// would not fit in 32 bits raises EConvertError.
TTimeStamp DateTimeToTimeStamp(TDateTime value);
// A stamp with a day number below 1 or milliseconds outside 0..86,399,999 raises
// EConvertError "'<date>.<time>' is not a valid timestamp".
TDateTime TimeStampToDateTime(const TTimeStamp& stamp);

// The whole day of a value (time of day dropped), for whole-day comparisons: the day
// number of its time stamp (1 = 1 January of year 1).
std::int32_t WholeDay(TDateTime value);

}  // namespace rtl
