#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "lib/rtl/Clock.h"
#include "lib/rtl/DateFormat.h"
#include "lib/rtl/SysUtils.h"
#include "support/FakeClock.h"
#include "support/ScopedOverride.h"

using namespace rtl;

namespace {

TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, ms);
}

std::string Text(TDateTime v) {
  TFormatSettings s;
  s.DateSeparator = L"-";
  const std::wstring w = FormatDateTime(L"yyyy/mm/dd hh:nn:ss.zzz", v, s);
  return std::string(w.begin(), w.end());
}

std::string UtcText(UtcMs m) {
  const SYSTEMTIME t = UtcMsToSystemTime(m);
  return Text(At(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds));
}

constexpr std::int64_t kHour = 3600 * 1000;

// Central Europe around the two changes of 2025 (30 March, 26 October): local wall
// times and the UTC moments they are.
struct ZoneRow {
  TDateTime local;
  UtcMs utc;
};
const ZoneRow kCentralEurope2025[] = {
    {At(2025, 1, 15, 12, 0), UtcMoment(2025, 1, 15, 11, 0)},
    {At(2025, 3, 29, 12, 0), UtcMoment(2025, 3, 29, 11, 0)},
    {At(2025, 3, 30, 1, 59, 59, 999), UtcMoment(2025, 3, 30, 0, 59, 59, 999)},
    {At(2025, 3, 30, 3, 0), UtcMoment(2025, 3, 30, 1, 0)},
    {At(2025, 3, 30, 3, 30), UtcMoment(2025, 3, 30, 1, 30)},
    {At(2025, 7, 1, 12, 0), UtcMoment(2025, 7, 1, 10, 0)},
    {At(2025, 10, 26, 1, 59), UtcMoment(2025, 10, 25, 23, 59)},
    {At(2025, 10, 26, 3, 0), UtcMoment(2025, 10, 26, 2, 0)},
    {At(2025, 10, 26, 3, 30), UtcMoment(2025, 10, 26, 2, 30)},
    {At(2025, 12, 31, 23, 59, 59, 999), UtcMoment(2025, 12, 31, 22, 59, 59, 999)},
};

void ExpectCentralEurope2025(const char* clock) {
  SCOPED_TRACE(clock);
  for (const ZoneRow& r : kCentralEurope2025) {
    SCOPED_TRACE(Text(r.local));
    EXPECT_EQ(UtcText(LocalToUtc(r.local)), UtcText(r.utc));
    EXPECT_EQ(Text(UtcToLocal(r.utc)), Text(r.local));
  }
  // 02:30 on 26 October happens twice and 02:30 on 30 March not at all: the conversion
  // gives one of the two readings (Windows does not promise which).
  const UtcMs autumn = LocalToUtc(At(2025, 10, 26, 2, 30));
  EXPECT_TRUE(autumn == UtcMoment(2025, 10, 26, 0, 30) || autumn == UtcMoment(2025, 10, 26, 1, 30))
      << UtcText(autumn);
  const UtcMs spring = LocalToUtc(At(2025, 3, 30, 2, 30));
  EXPECT_TRUE(spring == UtcMoment(2025, 3, 30, 0, 30) || spring == UtcMoment(2025, 3, 30, 1, 30))
      << UtcText(spring);
  // Both UTC moments of the repeated hour show as 02:30.
  EXPECT_EQ(Text(UtcToLocal(UtcMoment(2025, 10, 26, 0, 30))), Text(At(2025, 10, 26, 2, 30)));
  EXPECT_EQ(Text(UtcToLocal(UtcMoment(2025, 10, 26, 1, 30))), Text(At(2025, 10, 26, 2, 30)));
  // Noon to noon across a change is 23 or 25 real hours.
  EXPECT_EQ(LocalToUtc(At(2025, 3, 30, 12, 0)) - LocalToUtc(At(2025, 3, 29, 12, 0)), 23 * kHour);
  EXPECT_EQ(LocalToUtc(At(2025, 10, 26, 12, 0)) - LocalToUtc(At(2025, 10, 25, 12, 0)), 25 * kHour);
  EXPECT_EQ(LocalToUtc(At(2025, 6, 24, 12, 0)) - LocalToUtc(At(2025, 6, 23, 12, 0)), 24 * kHour);
}

}  // namespace

TEST(UtcMoments, FieldsAndMillisecondsSince1601) {
  struct Row {
    int y, mo, d, h, mi, s, ms;
    UtcMs moment;
    int dayOfWeek;  // Sunday = 0
  } rows[] = {
      {1601, 1, 1, 0, 0, 0, 0, 0, 1},
      {1970, 1, 1, 0, 0, 0, 0, 11644473600000, 4},
      {2025, 6, 23, 18, 0, 0, 250, 13395175200250, 1},
      {1600, 12, 31, 23, 59, 59, 999, -1, 0},
      {1, 1, 1, 0, 0, 0, 0, -50491123200000, 1},
      {9999, 12, 31, 23, 59, 59, 999, 265046774399999, 5},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.moment);
    EXPECT_EQ(UtcMoment(r.y, r.mo, r.d, r.h, r.mi, r.s, r.ms), r.moment);
    const SYSTEMTIME t = UtcMsToSystemTime(r.moment);
    EXPECT_EQ(UtcText(r.moment), Text(At(r.y, r.mo, r.d, r.h, r.mi, r.s, r.ms)));
    EXPECT_EQ(t.wDayOfWeek, r.dayOfWeek);
    if (r.moment >= 0) {  // Windows agrees where FILETIME reaches
      ULARGE_INTEGER ticks{};
      ticks.QuadPart = static_cast<ULONGLONG>(r.moment) * 10000;
      FILETIME ft{ticks.LowPart, ticks.HighPart};
      SYSTEMTIME w{};
      ASSERT_TRUE(FileTimeToSystemTime(&ft, &w));
      EXPECT_EQ(w.wYear * 10000 + w.wMonth * 100 + w.wDay, t.wYear * 10000 + t.wMonth * 100 + t.wDay);
      EXPECT_EQ(w.wDayOfWeek, t.wDayOfWeek);
    }
  }
  SYSTEMTIME bad{};
  bad.wYear = 2025;
  bad.wMonth = 2;
  bad.wDay = 29;
  UtcMs untouched = 7;
  EXPECT_FALSE(SystemTimeToUtcMs(bad, untouched));
  bad.wDay = 28;
  bad.wHour = 24;
  EXPECT_FALSE(SystemTimeToUtcMs(bad, untouched));
  EXPECT_EQ(untouched, 7);
  EXPECT_THROW(UtcMsToSystemTime(UtcMoment(1, 1, 1) - 1), EConvertError);
  EXPECT_THROW(UtcMsToSystemTime(UtcMoment(9999, 12, 31, 23, 59, 59, 999) + 1), EConvertError);
}

TEST(ZoneClock, CentralEuropeAroundThe2025Changes) {
  FakeClock clock(UtcMoment(2025, 1, 1), FakeClock::CentralEurope());
  ExpectCentralEurope2025("zone given to Windows");
}

// Wine takes the zone from TZ; run with TZ=Europe/Berlin to check the system clock too.
TEST(SystemClock, CentralEuropeWhenWindowsIsSetToIt) {
  TIME_ZONE_INFORMATION zone{};
  GetTimeZoneInformation(&zone);
  if (zone.Bias != -60 || zone.DaylightBias != -60 || zone.DaylightDate.wMonth != 3)
    GTEST_SKIP() << "Windows is not set to Central European time";
  ScopedOverride system(Clock(), SystemClock());
  ExpectCentralEurope2025("current zone of Windows");
}

TEST(SystemClock, NowIsTheLocalTimeOfWindows) {
  // Two readings a moment apart; only the order of magnitude is at stake (epoch, zone,
  // units), so a generous margin keeps this independent of scheduling.
  SYSTEMTIME local{};
  GetLocalTime(&local);
  const TDateTime windows = At(local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute,
                               local.wSecond, local.wMilliseconds);
  const TDateTime ours = Now();
  EXPECT_NEAR((ours - windows) * SecsPerDay, 0.0, 5.0);
  // Today between the day of the reading before and of the one after: at midnight the
  // two may differ.
  const TDateTime today = Date();
  const TDateTime after = Now();
  EXPECT_GE(today, static_cast<TDateTime>(WholeDay(ours) - DateDelta));
  EXPECT_LE(today, static_cast<TDateTime>(WholeDay(after) - DateDelta));
  EXPECT_EQ(today, static_cast<TDateTime>(static_cast<std::int32_t>(today)));  // a whole day
}

TEST(FakeClock, NowAndDateFollowTheFixedMoment) {
  FakeClock clock(2025, 6, 23, 21, 0, 0, 250);
  EXPECT_EQ(Text(Now()), "2025-06-23 21:00:00.250");
  const TTimeStamp stamp = DateTimeToTimeStamp(Now());
  EXPECT_EQ(stamp.Time, 75600250);
  EXPECT_EQ(stamp.Date, WholeDay(EncodeDate(2025, 6, 23)));
  EXPECT_EQ(Date(), EncodeDate(2025, 6, 23));
  EXPECT_EQ(clock.Utc(), UtcMoment(2025, 6, 23, 18, 0, 0, 250));  // UTC+3

  clock.Advance(2 * kHour + 59 * 60 * 1000 + 59 * 1000 + 749);
  EXPECT_EQ(Text(Now()), "2025-06-23 23:59:59.999");
  EXPECT_EQ(Date(), EncodeDate(2025, 6, 23));
  clock.Advance(1);
  EXPECT_EQ(Text(Now()), "2025-06-24 00:00:00.000");
  EXPECT_EQ(Date(), EncodeDate(2025, 6, 24));

  clock.SetLocal(2024, 2, 29, 9, 5, 7);
  EXPECT_EQ(Text(Now()), "2024-02-29 09:05:07.000");
  EXPECT_EQ(Text(clock.Local()), "2024-02-29 09:05:07.000");
  clock.SetUtc(UtcMoment(2100, 2, 28, 22, 0));
  EXPECT_EQ(Text(Now()), "2100-03-01 01:00:00.000");
}

TEST(FakeClock, TicksAcrossTheAutumnChangeInRealTime) {
  FakeClock clock(2025, 10, 26, 1, 30, 0, 0, FakeClock::CentralEurope());
  EXPECT_EQ(clock.Utc(), UtcMoment(2025, 10, 25, 23, 30));
  clock.Advance(kHour);
  EXPECT_EQ(Text(Now()), "2025-10-26 02:30:00.000");
  clock.Advance(kHour);  // the repeated hour
  EXPECT_EQ(Text(Now()), "2025-10-26 02:30:00.000");
  clock.Advance(kHour);
  EXPECT_EQ(Text(Now()), "2025-10-26 03:30:00.000");
}

TEST(FakeClock, RestoresTheClockItReplaced) {
  {
    FakeClock outer(2025, 1, 1, 12, 0);
    {
      FakeClock inner(2030, 5, 5, 8, 0);
      EXPECT_EQ(Text(Now()), "2030-05-05 08:00:00.000");
    }
    EXPECT_EQ(Text(Now()), "2025-01-01 12:00:00.000");
  }
  SYSTEMTIME local{};
  GetLocalTime(&local);
  EXPECT_NEAR((Now() - At(local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute,
                          local.wSecond, local.wMilliseconds)) * SecsPerDay,
              0.0, 5.0);
}

TEST(Clock, ConversionsWindowsCannotMakeRaiseTheConversionError) {
  FakeClock clock(2025, 1, 1, 0, 0, 0, 0, FakeClock::CentralEurope());
  // Windows converts no local time before 1601.
  EXPECT_THROW(LocalToUtc(At(1000, 6, 1, 12, 0)), EConvertError);
  EXPECT_NO_THROW(LocalToUtc(At(9999, 12, 31, 23, 59, 59, 999)));

  ClockSeam refusing = Clock();
  refusing.localToUtc = [](const SYSTEMTIME&, SYSTEMTIME&) { return false; };
  refusing.utcToLocal = [](const SYSTEMTIME&, SYSTEMTIME&) { return false; };
  ScopedOverride refused(Clock(), refusing);
  try {
    LocalToUtc(At(2025, 1, 1));
    ADD_FAILURE() << "no error";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), L"Invalid argument to time zone conversion");
  }
  EXPECT_THROW(Now(), EConvertError);
}
