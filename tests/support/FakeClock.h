// A fixed "now" and a fixed time zone for tests, installed through the clock seam and
// taken out again when the fixture goes out of scope.
//
//   FakeClock clock(2025, 6, 23, 21, 0, 0, 250);  // local time, UTC+3 without DST
//   rtl::Now();                                    // 23 June 2025 21:00:00.250
//   clock.Advance(1000);                           // one second later
//   clock.Sleep(40000);                            // 40 s asleep: the same, told apart
//   clock.Shift(-3600000);                         // the clock set back an hour
//   clock.SetLocal(2025, 6, 24);                   // local midnight of the next day
//   FakeClock berlin(2025, 10, 26, 1, 30, 0, 0, FakeClock::CentralEurope());
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>

#include "lib/rtl/Clock.h"
#include "lib/rtl/DateTime.h"
#include "tests/support/ScopedOverride.h"

// The UTC moment of the given UTC fields.
inline rtl::UtcMs UtcMoment(int year, int month, int day, int hour = 0, int minute = 0,
                            int second = 0, int msec = 0) {
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(year);
  t.wMonth = static_cast<WORD>(month);
  t.wDay = static_cast<WORD>(day);
  t.wHour = static_cast<WORD>(hour);
  t.wMinute = static_cast<WORD>(minute);
  t.wSecond = static_cast<WORD>(second);
  t.wMilliseconds = static_cast<WORD>(msec);
  rtl::UtcMs moment = 0;
  if (!rtl::SystemTimeToUtcMs(t, moment)) throw std::invalid_argument("UtcMoment: no such moment");
  return moment;
}

class FakeClock {
 public:
  FakeClock(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
            int msec = 0, const TIME_ZONE_INFORMATION& zone = UtcPlus3())
      : FakeClock(zone) {
    SetLocal(year, month, day, hour, minute, second, msec);
  }
  // Starts at a UTC moment.
  explicit FakeClock(rtl::UtcMs utc, const TIME_ZONE_INFORMATION& zone = UtcPlus3())
      : FakeClock(zone) {
    *now_ = utc;
  }

  // Local wall time under the fixture's zone; a time that the zone skips or repeats
  // takes what Windows makes of it.
  void SetLocal(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                int msec = 0) {
    *now_ = rtl::LocalToUtc(rtl::EncodeDate(year, month, day) +
                            rtl::EncodeTime(hour, minute, second, msec));
  }
  // The clock set to a moment: no time passes.
  void SetUtc(rtl::UtcMs utc) { *now_ = utc; }
  // Time passes: the clock and the elapsed time move together. A negative step sets the
  // clock back, as time itself does not go back.
  void Advance(std::int64_t msec) {
    *now_ += msec;
    if (msec > 0) *elapsed_ += msec;
  }
  // A sleep or a stall: for the clocks the same as time passing.
  void Sleep(std::int64_t msec) { Advance(msec); }
  // The clock set by `msec` either way, while no time passes.
  void Shift(std::int64_t msec) { *now_ += msec; }
  // Windows set to another zone.
  void SetZone(const TIME_ZONE_INFORMATION& zone) {
    zone_ = zone;
    Install();
  }

  rtl::UtcMs Utc() const { return *now_; }
  std::int64_t Elapsed() const { return *elapsed_; }
  rtl::TDateTime Local() const { return rtl::UtcToLocal(*now_); }
  const TIME_ZONE_INFORMATION& Zone() const { return zone_; }

  // Moscow: three hours ahead of UTC all year.
  static TIME_ZONE_INFORMATION UtcPlus3() {
    TIME_ZONE_INFORMATION zone{};
    zone.Bias = -180;
    return zone;
  }
  // Central Europe: UTC+1; UTC+2 from the last Sunday of March 02:00 to the last Sunday
  // of October 03:00 (local times).
  static TIME_ZONE_INFORMATION CentralEurope() {
    TIME_ZONE_INFORMATION zone{};
    zone.Bias = -60;
    zone.StandardDate.wMonth = 10;
    zone.StandardDate.wDayOfWeek = 0;
    zone.StandardDate.wDay = 5;  // the last one of the month
    zone.StandardDate.wHour = 3;
    zone.DaylightDate.wMonth = 3;
    zone.DaylightDate.wDayOfWeek = 0;
    zone.DaylightDate.wDay = 5;
    zone.DaylightDate.wHour = 2;
    zone.DaylightBias = -60;
    return zone;
  }

 private:
  explicit FakeClock(const TIME_ZONE_INFORMATION& zone)
      : zone_(zone),
        now_(std::make_shared<rtl::UtcMs>(0)),
        elapsed_(std::make_shared<std::int64_t>(1000000)),
        saved_(rtl::Clock()) {
    Install();
  }
  void Install() {
    std::shared_ptr<rtl::UtcMs> now = now_;
    std::shared_ptr<std::int64_t> elapsed = elapsed_;
    rtl::Clock() = rtl::ZoneClock(zone_, [now] { return *now; }, [elapsed] { return *elapsed; });
  }

  TIME_ZONE_INFORMATION zone_;
  std::shared_ptr<rtl::UtcMs> now_;
  std::shared_ptr<std::int64_t> elapsed_;
  ScopedOverride<rtl::ClockSeam> saved_;
};
