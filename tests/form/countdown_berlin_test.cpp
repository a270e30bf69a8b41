// Arming and the countdown under the zone Windows itself is set to, with only "now"
// fixed. CTest runs this with TZ=Europe/Berlin, which Wine takes as the Windows zone.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "lib/rtl/Clock.h"
#include "tests/form/countdown_support.h"
#include "tests/support/FormFixture.h"

namespace {

bool BerlinRequested() {
  const char* tz = std::getenv("TZ");
  return tz && std::string(tz) == "Europe/Berlin";
}

// The real zone rules of Windows; "now" and the elapsed time are the fixture's clock.
void UseTheSystemZone(FormFixture& f) {
  rtl::ClockSeam seam = rtl::SystemClock();
  FakeClock* clock = &f.clock;
  seam.utcNow = [clock] { return clock->Utc(); };
  seam.elapsedMs = [clock] { return clock->Elapsed(); };
  rtl::Clock() = seam;  // the fixture's clock puts the previous seam back
}

}  // namespace

TEST(SystemZone, WindowsFollowsTheZoneGivenToWine) {
  if (!BerlinRequested()) GTEST_SKIP() << "run with TZ=Europe/Berlin";
  TIME_ZONE_INFORMATION zone{};
  ASSERT_NE(GetTimeZoneInformation(&zone), TIME_ZONE_ID_INVALID);
  EXPECT_EQ(zone.Bias, -60);
  EXPECT_EQ(zone.DaylightBias, -60);
  EXPECT_EQ(zone.DaylightDate.wMonth, 3);
  EXPECT_EQ(zone.StandardDate.wMonth, 10);
}

// Arming converts the chosen local time with the zone's rules for that date: around the
// autumn change of 2025 (26 October, 03:00 CEST becomes 02:00 CET) and across both
// changes, the counts are the real seconds to the known UTC moments.
TEST(SystemZone, ArmingCountsRealSecondsAroundTheChanges) {
  if (!BerlinRequested()) GTEST_SKIP() << "run with TZ=Europe/Berlin";
  struct Row {
    const char* name;
    rtl::UtcMs now;
    int month, day, hour, minute;  // local, 2025
    rtl::UtcMs moment;             // what that local time is
    rtl::UtcMs otherMoment;        // the repeated hour: either reading
  } rows[] = {
      {"01:59, still summer time", UtcMoment(2025, 10, 25, 23, 0), 10, 26, 1, 59,
       UtcMoment(2025, 10, 25, 23, 59), 0},
      {"02:30, the repeated hour", UtcMoment(2025, 10, 25, 23, 0), 10, 26, 2, 30,
       UtcMoment(2025, 10, 26, 0, 30), UtcMoment(2025, 10, 26, 1, 30)},
      {"03:00, winter time", UtcMoment(2025, 10, 25, 23, 0), 10, 26, 3, 0,
       UtcMoment(2025, 10, 26, 2, 0), 0},
      {"noon to noon, autumn", UtcMoment(2025, 10, 25, 10, 0), 10, 26, 12, 0,
       UtcMoment(2025, 10, 26, 11, 0), 0},
      {"noon to noon, spring", UtcMoment(2025, 3, 29, 11, 0), 3, 30, 12, 0,
       UtcMoment(2025, 3, 30, 10, 0), 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    FormFixture f(2025, 1, 1, 12, 0);
    UseTheSystemZone(f);
    f.clock.SetUtc(r.now);
    Choose(f.form, 2025, r.month, r.day, r.hour, r.minute);
    f.form->btn_doit->Click();
    ASSERT_TRUE(f.boxes.empty());
    const std::wstring count = f.form->lbl_ostvr->Caption();
    const std::wstring expected = std::to_wstring((r.moment - r.now) / 1000 + 1);
    if (r.otherMoment == 0) {
      EXPECT_EQ(count, expected);
    } else {
      const std::wstring other = std::to_wstring((r.otherMoment - r.now) / 1000 + 1);
      EXPECT_TRUE(count == expected || count == other) << std::string(count.begin(), count.end());
    }
  }
}

// A wait across the autumn change, tick by tick: the action comes at the chosen moment.
TEST(SystemZone, TheWaitAcrossTheAutumnChangeEndsAtTheChosenMoment) {
  if (!BerlinRequested()) GTEST_SKIP() << "run with TZ=Europe/Berlin";
  FormFixture f(2025, 1, 1, 12, 0);
  UseTheSystemZone(f);
  f.clock.SetUtc(UtcMoment(2025, 10, 25, 23, 30));  // 01:30 CEST
  Choose(f.form, 2025, 10, 26, 3, 30);               // 03:30 CET
  const rtl::UtcMs moment = UtcMoment(2025, 10, 26, 2, 30);
  f.form->btn_doit->Click();
  ASSERT_EQ(f.form->lbl_ostvr->Caption(), L"10801");

  int ticks = 0;
  while (f.form->tm_act->Enabled() && ticks < 20000) {
    f.TickCountdown();
    ++ticks;
  }
  EXPECT_EQ(ticks, 10801);
  ASSERT_EQ(f.powerCalls.size(), 1u);
  EXPECT_EQ(f.clock.Utc() - moment, 1000);  // the count's one extra second
}
