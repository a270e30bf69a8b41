#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "lib/rtl/DateTime.h"
#include "lib/rtl/SysUtils.h"

using namespace rtl;

namespace {

std::string Ymd(int y, int m, int d) {
  return std::to_string(y) + "-" + std::to_string(m) + "-" + std::to_string(d);
}

template <typename F>
std::wstring ConvertErrorOf(F f) {
  try {
    f();
  } catch (const EConvertError& e) {
    return e.Message();
  }
  return L"(no error)";
}

}  // namespace

TEST(Date, KnownDaysEncodeDecodeAndWeekday) {
  struct Row {
    int y, m, d;
    double value;
    int dayOfWeek;  // 1 = Sunday
  } rows[] = {
      {1, 1, 1, -693593, 2},        // first day of the range, a Monday
      {1600, 2, 29, -109512, 3},    // divisible by 400: leap
      {1899, 12, 30, 0, 7},         // day 0
      {1899, 12, 31, 1, 1},
      {1900, 1, 1, 2, 2},
      {1970, 1, 1, 25569, 5},
      {2000, 2, 29, 36585, 3},      // century divisible by 400: leap
      {2000, 3, 1, 36586, 4},
      {2024, 2, 29, 45351, 5},
      {2025, 6, 23, 45831, 2},
      {2100, 2, 28, 73109, 1},      // century not divisible by 400: no 29th
      {2100, 3, 1, 73110, 2},
      {9999, 12, 31, 2958465, 6},   // last day of the range
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(Ymd(r.y, r.m, r.d));
    const TDateTime v = EncodeDate(r.y, r.m, r.d);
    EXPECT_EQ(v, r.value);
    int y = 0, m = 0, d = 0;
    DecodeDate(v, y, m, d);
    EXPECT_EQ(Ymd(y, m, d), Ymd(r.y, r.m, r.d));
    EXPECT_EQ(DayOfWeek(v), r.dayOfWeek);
    // The time of day belongs to the same day.
    DecodeDate(v >= 0 ? v + 0.75 : v - 0.75, y, m, d);
    EXPECT_EQ(Ymd(y, m, d), Ymd(r.y, r.m, r.d));
  }
}

TEST(Date, EveryDayOfTheRangeFollowsThePreviousOne) {
  TDateTime previous = EncodeDate(1, 1, 1) - 1;
  for (int y = 1; y <= 9999; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= DaysInMonth(y, m); ++d) {
        const TDateTime v = EncodeDate(y, m, d);
        int dy = 0, dm = 0, dd = 0;
        DecodeDate(v, dy, dm, dd);
        if (v != previous + 1 || dy != y || dm != m || dd != d)
          FAIL() << Ymd(y, m, d) << " encodes as " << v << " after " << previous
                 << " and decodes as " << Ymd(dy, dm, dd);
        previous = v;
      }
  EXPECT_EQ(previous, 2958465);
}

TEST(Date, LeapYearsAndMonthLengths) {
  struct Row {
    int year;
    bool leap;
  } rows[] = {{1, false}, {4, true}, {100, false}, {400, true}, {1600, true}, {1900, false},
              {2000, true}, {2023, false}, {2024, true}, {2100, false}, {2400, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.year);
    EXPECT_EQ(IsLeapYear(r.year), r.leap);
    EXPECT_EQ(DaysInMonth(r.year, 2), r.leap ? 29 : 28);
  }
  const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(DaysInMonth(2025, m), lengths[m - 1]) << m;
  EXPECT_EQ(DaysInMonth(2025, 0), 0);
  EXPECT_EQ(DaysInMonth(2025, 13), 0);
}

TEST(Date, DatesThatDoNotExistRaiseTheConversionError) {
  struct Row {
    int y, m, d;
  } rows[] = {{0, 1, 1},     {10000, 1, 1}, {-1, 1, 1},    {2025, 0, 1},  {2025, 13, 1},
              {2025, 1, 0},  {2025, 1, 32}, {2025, 4, 31}, {2025, 2, 29}, {2100, 2, 29},
              {1900, 2, 29}, {2024, 2, 30}, {9999, 12, 32}};
  for (const Row& r : rows) {
    SCOPED_TRACE(Ymd(r.y, r.m, r.d));
    EXPECT_EQ(ConvertErrorOf([&] { EncodeDate(r.y, r.m, r.d); }),
              L"Invalid argument to date encode");
    TDateTime untouched = 123;
    EXPECT_FALSE(TryEncodeDate(r.y, r.m, r.d, untouched));
    EXPECT_EQ(untouched, 123);
  }
}

TEST(Time, EncodeDecodeAndLimits) {
  struct Row {
    int h, m, s, ms;
    std::int32_t msOfDay;
  } rows[] = {{0, 0, 0, 0, 0},        {0, 0, 0, 1, 1},          {12, 0, 0, 0, 43200000},
              {21, 0, 0, 250, 75600250}, {23, 59, 59, 999, 86399999}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.msOfDay);
    const TDateTime t = EncodeTime(r.h, r.m, r.s, r.ms);
    EXPECT_EQ(DateTimeToTimeStamp(t).Time, r.msOfDay);
    int h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(EncodeDate(2025, 6, 23) + t, h, m, s, ms);
    EXPECT_EQ(h, r.h);
    EXPECT_EQ(m, r.m);
    EXPECT_EQ(s, r.s);
    EXPECT_EQ(ms, r.ms);
  }
  struct Bad {
    int h, m, s, ms;
  } bad[] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}};
  for (const Bad& b : bad)
    EXPECT_EQ(ConvertErrorOf([&] { EncodeTime(b.h, b.m, b.s, b.ms); }),
              L"Invalid argument to time encode");
}

TEST(TimeStamp, KnownValues) {
  const double ms = 1.0 / MSecsPerDay;
  struct Row {
    const char* what;
    TDateTime value;
    std::int32_t date, time;
  } rows[] = {
      {"1 Jan 0001", -693593.0, 1, 0},
      {"30 Dec 1899", 0.0, 693594, 0},
      {"30 Dec 1899 12:00", 0.5, 693594, 43200000},
      // Before 1899 the integer part is the day and the fraction's size the time.
      {"29 Dec 1899 12:00", -1.5, 693593, 43200000},
      {"29 Dec 1899 18:00", -1.75, 693593, 64800000},
      {"31 Dec 9999 23:59:59.999", 2958465 + 86399999 * ms, 3652059, 86399999},
      {"nearest ms, down", 45831 + 1000.4 * ms, 739425, 1000},
      {"nearest ms, up", 45831 + 1000.6 * ms, 739425, 1001},
      {"rounds up to the next midnight", 45831 + 86399999.6 * ms, 739426, 0},
      {"rounds up to the next midnight, before 1899", -1 - 86399999.6 * ms, 693594, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    const TTimeStamp s = DateTimeToTimeStamp(r.value);
    EXPECT_EQ(s.Date, r.date);
    EXPECT_EQ(s.Time, r.time);
    EXPECT_EQ(WholeDay(r.value), r.date);
  }
}

TEST(TimeStamp, RoundTripIsExactOverTheRange) {
  const std::int32_t dates[] = {1, 2, 693593, 693594, 693595, 730179, 739425, 767011, 3652059};
  const std::int32_t times[] = {0, 1, 999, 1000, 43200000, 75600250, 86399998, 86399999};
  for (std::int32_t date : dates)
    for (std::int32_t time : times) {
      SCOPED_TRACE(std::to_string(date) + "." + std::to_string(time));
      const TDateTime v = TimeStampToDateTime(TTimeStamp{time, date});
      const TTimeStamp back = DateTimeToTimeStamp(v);
      EXPECT_EQ(back.Date, date);
      EXPECT_EQ(back.Time, time);
    }
  // The last moment of the range decodes field by field.
  const TDateTime last = EncodeDate(9999, 12, 31) + EncodeTime(23, 59, 59, 999);
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
  DecodeDate(last, y, mo, d);
  DecodeTime(last, h, mi, s, ms);
  EXPECT_EQ(Ymd(y, mo, d), "9999-12-31");
  EXPECT_EQ(h * 10000000 + mi * 100000 + s * 1000 + ms, 235959999);
}

TEST(TimeStamp, WholeDaysCompareByCalendarDay) {
  const TDateTime today = EncodeDate(2025, 6, 23);
  EXPECT_EQ(WholeDay(today + EncodeTime(23, 59, 59, 999)), WholeDay(today));
  EXPECT_LT(WholeDay(today + EncodeTime(23, 59, 59, 999)), WholeDay(EncodeDate(2025, 6, 24)));
  EXPECT_EQ(WholeDay(EncodeDate(2025, 6, 24)) - WholeDay(today), 1);
  EXPECT_EQ(WholeDay(EncodeDate(2026, 6, 23)) - WholeDay(today), 365);
}

TEST(TimeStamp, InvalidValuesRaiseTheConversionError) {
  struct Row {
    TTimeStamp stamp;
    const wchar_t* message;
  } rows[] = {
      {{0, 0}, L"'0.0' is not a valid timestamp"},
      {{-1, 739425}, L"'739425.-1' is not a valid timestamp"},
      {{86400000, 739425}, L"'739425.86400000' is not a valid timestamp"},
      {{0, -5}, L"'-5.0' is not a valid timestamp"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(ConvertErrorOf([&] { TimeStampToDateTime(r.stamp); }), r.message);

  const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(), -1e10, 3e9};
  for (double v : bad) {
    SCOPED_TRACE(v);
    EXPECT_NE(ConvertErrorOf([&] { DateTimeToTimeStamp(v); }), L"(no error)");
  }
  // The day before 1 January of year 1 has no date.
  int y = 0, m = 0, d = 0;
  EXPECT_EQ(ConvertErrorOf([&] { DecodeDate(-693594.0, y, m, d); }),
            L"Invalid argument to date decode");
}
