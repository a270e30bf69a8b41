// Pressing btn_doit: the count of seconds to the chosen moment, or the refusal box; the
// labels of the countdown view and the recorded target.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "lib/rtl/Clock.h"
#include "lib/rtl/DateFormat.h"
#include "lib/vcl/Application.h"
#include "tests/form/countdown_support.h"
#include "tests/support/FormFixture.h"

namespace {

const wchar_t kPast[] = L"Выбранная дата раньше текущей!";
const wchar_t kTooFar[] = L"Выбранная дата слишком далека!";

struct Moment {
  int year, month, day, hour, minute, second, msec;
};
struct Target {
  int year, month, day, hour, minute;
};

// What the application's modal box does to the stay-on-top form while it is open.
struct FormDuringBox {
  bool seen = false;
  bool enabled = true;
  bool topmost = true;
};

void WatchFormDuringBox(FormFixture& f, FormDuringBox& during) {
  f.onBox = [&f, &during](const RecordedBox&) {
    during.seen = true;
    during.enabled = IsWindowEnabled(f.form->Handle()) != FALSE;
    during.topmost = IsTopmost(f.form->Handle());
  };
}

void ExpectRefusalBox(const FormFixture& f, const wchar_t* text, const FormDuringBox& during) {
  ASSERT_EQ(f.boxes.size(), 1u);
  const RecordedBox& box = f.boxes[0];
  EXPECT_EQ(box.text, text);
  EXPECT_EQ(box.caption, L"Ошибка!");
  EXPECT_EQ(box.style, static_cast<UINT>(MB_ICONWARNING));
  // Owned by the application window, which carries the taskbar button; not the form.
  EXPECT_EQ(box.owner, vcl::Application()->Handle());
  EXPECT_NE(box.owner, f.form->Handle());
  // The box would be covered by the stay-on-top form: it is neither enabled nor
  // topmost while the box is open, and both again afterwards.
  EXPECT_TRUE(during.seen);
  EXPECT_FALSE(during.enabled);
  EXPECT_FALSE(during.topmost);
  EXPECT_TRUE(IsWindowEnabled(f.form->Handle()));
  EXPECT_TRUE(IsTopmost(f.form->Handle()));
}

struct ArmRow {
  const char* name;
  Moment now;  // local, UTC+3 all year
  Target target;
  int radio;
  const wchar_t* count;  // nullptr: refused
  const wchar_t* box;    // the refusal's text
  const wchar_t* label1;
};

const ArmRow kArmRows[] = {
    {"same day, now 21:00:00.250", {2025, 6, 23, 21, 0, 0, 250}, {2025, 6, 23, 22, 30}, 1,
     L"5400", nullptr, L"23.06.2025 22:30:00"},
    {"same day, now exactly 21:00:00.000", {2025, 6, 23, 21, 0, 0, 0}, {2025, 6, 23, 22, 30}, 2,
     L"5401", nullptr, L"23.06.2025 22:30:00"},
    {"next day 06:00 from 22:00:00.400", {2025, 6, 23, 22, 0, 0, 400}, {2025, 6, 24, 6, 0}, 3,
     L"28801", nullptr, L"24.06.2025 06:00:00"},
    {"next midnight from 23:59:59.999", {2025, 6, 23, 23, 59, 59, 999}, {2025, 6, 24, 0, 0}, 1,
     L"2", nullptr, L"24.06.2025"},
    {"a later day, earlier time of day", {2025, 6, 23, 21, 0, 0, 250}, {2025, 6, 25, 20, 0}, 1,
     L"169201", nullptr, L"25.06.2025 20:00:00"},
    {"across the year's end", {2024, 12, 31, 23, 0, 0, 0}, {2025, 1, 1, 0, 30}, 1, L"5401",
     nullptr, L"01.01.2025 00:30:00"},
    {"the current minute at .000", {2025, 6, 23, 21, 0, 0, 0}, {2025, 6, 23, 21, 0}, 1, L"1",
     nullptr, L"23.06.2025 21:00:00"},
    {"the current minute at .999", {2025, 6, 23, 21, 0, 0, 999}, {2025, 6, 23, 21, 0}, 2, L"1",
     nullptr, L"23.06.2025 21:00:00"},
    {"the current minute at second 1", {2025, 6, 23, 21, 0, 1, 0}, {2025, 6, 23, 21, 0}, 2,
     nullptr, kPast, L"23.06.2025 21:00:00"},
    {"the current minute at 59.999", {2025, 6, 23, 21, 0, 59, 999}, {2025, 6, 23, 21, 0}, 1,
     nullptr, kPast, L"23.06.2025 21:00:00"},
    {"a minute earlier", {2025, 6, 23, 21, 0, 30, 0}, {2025, 6, 23, 20, 59}, 3, nullptr, kPast,
     L"23.06.2025 20:59:00"},
    {"midnight of today", {2025, 6, 23, 0, 0, 1, 0}, {2025, 6, 23, 0, 0}, 1, nullptr, kPast,
     L"23.06.2025"},
    {"yesterday, last minute, now midnight", {2025, 6, 24, 0, 0, 0, 0}, {2025, 6, 23, 23, 59}, 1,
     nullptr, kPast, L"23.06.2025 23:59:00"},
    {"yesterday, a later hour than now", {2025, 6, 24, 10, 0, 0, 0}, {2025, 6, 23, 23, 0}, 3,
     nullptr, kPast, L"23.06.2025 23:00:00"},
    {"seventy years ahead", {2025, 6, 23, 21, 0, 0, 0}, {2095, 6, 23, 22, 30}, 1, nullptr,
     kTooFar, L"23.06.2095 22:30:00"},
    {"the calendar's last minute", {2025, 6, 23, 21, 0, 0, 0}, {9999, 12, 31, 23, 59}, 2,
     nullptr, kTooFar, L"31.12.9999 23:59:00"},
};

BOOL CALLBACK FindBox(HWND hwnd, LPARAM lp) {
  wchar_t cls[16] = {};
  GetClassNameW(hwnd, cls, 16);
  if (std::wstring(cls) != L"#32770" || !IsWindowVisible(hwnd)) return TRUE;
  *reinterpret_cast<HWND*>(lp) = hwnd;
  return FALSE;
}

// Closes this thread's message box with its OK button, as the user's Enter would.
void CALLBACK CloseTheBox(HWND, UINT, UINT_PTR id, DWORD) {
  HWND box = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&box));
  if (!box) return;  // not open yet: the next tick
  KillTimer(nullptr, id);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
}

}  // namespace

TEST(Arming, CountOrRefusalForEachChoice) {
  for (const ArmRow& r : kArmRows) {
    SCOPED_TRACE(r.name);
    const Moment& n = r.now;
    const Target& t = r.target;
    FormFixture f(n.year, n.month, n.day, n.hour, n.minute, n.second, n.msec);
    FormDuringBox during;
    WatchFormDuringBox(f, during);
    const ActionChoice& action = CheckAction(f.form, r.radio);
    Choose(f.form, t.year, t.month, t.day, t.hour, t.minute);

    f.form->btn_doit->Click();

    if (r.count) {
      EXPECT_EQ(f.form->lbl_ostvr->Caption(), r.count);
      EXPECT_EQ(ViewMismatches(f.form, View::Countdown), "");
      EXPECT_TRUE(f.form->tm_act->Enabled());
      EXPECT_FALSE(f.form->tm_dvtch->Enabled());
      EXPECT_TRUE(f.boxes.empty());
    } else {
      EXPECT_EQ(f.form->lbl_ostvr->Caption(), L"");  // as before the first arming
      EXPECT_EQ(ViewMismatches(f.form, View::SetUp), "");
      EXPECT_FALSE(f.form->tm_act->Enabled());
      EXPECT_TRUE(f.form->tm_dvtch->Enabled());
      ExpectRefusalBox(f, r.box, during);
    }
    // Written whatever the outcome.
    EXPECT_EQ(f.form->Label1->Caption(), r.label1);
    EXPECT_EQ(f.form->lbl_ost1->Caption(), action.countdownText);
    const rtl::TTimeStamp stamp = StampOf(t.year, t.month, t.day, t.hour, t.minute);
    EXPECT_EQ(TargetStamp.Date, stamp.Date);
    EXPECT_EQ(TargetStamp.Time, stamp.Time);
    EXPECT_TRUE(f.powerCalls.empty());
  }
}

// The count is a signed 32-bit number: the last second that fits is armed, the next one
// is refused, and nothing wraps around.
TEST(Arming, TheLargestCountThatFitsAndTheFirstThatDoesNot) {
  FormFixture f(2025, 6, 23, 12, 0);
  Choose(f.form, 2093, 7, 1, 12, 0);
  const rtl::UtcMs target = rtl::LocalToUtc(rtl::EncodeDate(2093, 7, 1) + rtl::EncodeTime(12, 0, 0, 0));

  f.clock.SetUtc(target - 2147483646500LL);  // 2,147,483,646.5 s: truncated, plus one
  f.form->btn_doit->Click();
  EXPECT_EQ(f.form->lbl_ostvr->Caption(), L"2147483647");
  EXPECT_TRUE(f.form->tm_act->Enabled());
  EXPECT_TRUE(f.boxes.empty());

  f.form->BitBtn_canc->Click();
  f.clock.SetUtc(target - 2147483647000LL);  // one more: 2,147,483,648
  f.form->btn_doit->Click();
  ASSERT_EQ(f.boxes.size(), 1u);
  EXPECT_EQ(f.boxes[0].text, kTooFar);
  EXPECT_EQ(f.form->lbl_ostvr->Caption(), L"c");
  EXPECT_FALSE(f.form->tm_act->Enabled());
  EXPECT_EQ(ViewMismatches(f.form, View::SetUp), "");
}

// A refusal after a cancel leaves the cancel's mark, so a later arming still starts clean.
TEST(Arming, RefusalAfterCancelKeepsTheMarkAndTheNextArmingStarts) {
  FormFixture f(2025, 6, 23, 21, 0, 0, 250);
  Choose(f.form, 2025, 6, 23, 22, 30);
  f.form->btn_doit->Click();
  f.form->BitBtn_canc->Click();

  Choose(f.form, 2025, 6, 23, 20, 0);
  f.form->btn_doit->Click();
  EXPECT_EQ(f.boxes.size(), 1u);
  EXPECT_EQ(f.form->lbl_ostvr->Caption(), L"c");
  EXPECT_FALSE(f.form->tm_act->Enabled());
  EXPECT_EQ(f.form->Label1->Caption(), L"23.06.2025 20:00:00");

  Choose(f.form, 2025, 6, 23, 21, 1);
  f.form->btn_doit->Click();
  EXPECT_EQ(f.form->lbl_ostvr->Caption(), L"60");
  EXPECT_TRUE(f.form->tm_act->Enabled());
  EXPECT_EQ(ViewMismatches(f.form, View::Countdown), "");
}

// After either refusal box the focus is back on the main button, where it was when Enter
// pressed it: a real box, which takes the activation from the form and gives it back.
TEST(Arming, AfterEitherRefusalTheFocusIsBackOnTheMainButton) {
  const struct {
    const char* name;
    Target target;
    const wchar_t* box;
  } rows[] = {
      {"in the past", {2025, 6, 23, 20, 0}, kPast},
      {"too far", {2095, 6, 23, 22, 30}, kTooFar},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    FormFixture f(2025, 6, 23, 21, 0, 0, 0);
    Choose(f.form, r.target.year, r.target.month, r.target.day, r.target.hour,
           r.target.minute);
    SetForegroundWindow(f.form->Handle());
    f.form->btn_doit->SetFocus();
    f.Pump();
    ASSERT_EQ(GetFocus(), f.form->btn_doit->Handle());
    std::wstring shown;
    vcl::MessageBoxSeam() = [&shown](HWND owner, const std::wstring& text,
                                     const std::wstring& caption, UINT style) {
      shown = text;
      SetTimer(nullptr, 0, 200, CloseTheBox);
      return MessageBoxW(owner, text.c_str(), caption.c_str(), style);
    };

    const UINT scan = MapVirtualKeyW(VK_RETURN, MAPVK_VK_TO_VSC);
    PostMessageW(f.form->btn_doit->Handle(), WM_KEYDOWN, VK_RETURN, 1 | (scan << 16));
    f.Pump();
    EXPECT_EQ(shown, r.box);
    EXPECT_EQ(GetFocus(), f.form->btn_doit->Handle());
    f.PumpFor(300);
    EXPECT_EQ(GetFocus(), f.form->btn_doit->Handle());
    EXPECT_EQ(ViewMismatches(f.form, View::SetUp), "");
  }
}

// The target comes from the calendar and the pickers, not from a text read back under
// the regional settings: every locale arms the same moment.
TEST(Arming, SameCountUnderEveryRegionalSetting) {
  struct Row {
    const wchar_t* locale;
    const wchar_t* evening;   // Label1 for 23 June 22:30 (where checked)
    const wchar_t* midnight;  // Label1 for 24 June 00:00
  } rows[] = {
      {L"ru-RU", L"23.06.2025 22:30:00", L"24.06.2025"},
      {L"en-US", L"6/23/2025 10:30:00 PM", L"6/24/2025"},
      {L"de-DE", nullptr, nullptr},
      {L"ja-JP", nullptr, nullptr},
  };
  struct Case {
    Moment now;
    Target target;
    const wchar_t* count;
    bool evening;
  } cases[] = {
      {{2025, 6, 23, 21, 0, 0, 250}, {2025, 6, 23, 22, 30}, L"5400", true},
      {{2025, 6, 23, 22, 0, 0, 400}, {2025, 6, 24, 6, 0}, L"28801", false},
      {{2025, 6, 23, 23, 59, 59, 999}, {2025, 6, 24, 0, 0}, L"2", false},
      // Day 13 and above cannot be a month: a day-month mix-up would show here.
      {{2025, 6, 13, 9, 5, 0, 0}, {2025, 6, 14, 9, 5}, L"86401", false},
  };
  for (const Row& row : rows) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << std::string(row.locale, row.locale + 5) << " "
                                      << c.count);
      const Moment& n = c.now;
      FormFixture f(n.year, n.month, n.day, n.hour, n.minute, n.second, n.msec,
                    FakeClock::UtcPlus3(), row.locale);
      Choose(f.form, c.target.year, c.target.month, c.target.day, c.target.hour, c.target.minute);
      f.form->btn_doit->Click();
      EXPECT_EQ(f.form->lbl_ostvr->Caption(), c.count);
      EXPECT_TRUE(f.boxes.empty());
      EXPECT_TRUE(f.form->tm_act->Enabled());
      const bool atMidnight = c.target.hour == 0 && c.target.minute == 0;
      if (row.evening && c.evening) {
        EXPECT_EQ(f.form->Label1->Caption(), row.evening);
      }
      if (row.midnight && atMidnight) {
        EXPECT_EQ(f.form->Label1->Caption(), row.midnight);
      }
    }
  }
}

// ---------------------------------------------------------------- daylight saving

namespace {

// Central Europe: clocks forward on 30 March 2025 02:00, back on 26 October 2025 03:00.
struct ZoneRow {
  const char* name;
  rtl::UtcMs now;  // UTC: the repeated hour of October can only be told apart so
  Target target;   // local
  const wchar_t* count;
};

const ZoneRow kCentralEuropeRows[] = {
    // 29 March 12:00 CET (11:00Z) to 30 March 12:00 CEST (10:00Z): 23 real hours.
    {"noon to noon across spring", UtcMoment(2025, 3, 29, 11, 0), {2025, 3, 30, 12, 0}, L"82801"},
    // 01:30 CET (00:30Z) to 03:30 CEST (01:30Z): one real hour.
    {"over the spring gap", UtcMoment(2025, 3, 30, 0, 30), {2025, 3, 30, 3, 30}, L"3601"},
    // 25 October 12:00 CEST (10:00Z) to 26 October 12:00 CET (11:00Z): 25 real hours.
    {"noon to noon across autumn", UtcMoment(2025, 10, 25, 10, 0), {2025, 10, 26, 12, 0},
     L"90001"},
    // 01:30 CEST (23:30Z) to 03:30 CET (02:30Z): three real hours.
    {"over the repeated hour", UtcMoment(2025, 10, 25, 23, 30), {2025, 10, 26, 3, 30}, L"10801"},
    // 02:30 for the second time (01:30Z) to 03:00 CET (02:00Z): half an hour.
    {"inside the repeated hour", UtcMoment(2025, 10, 26, 1, 30), {2025, 10, 26, 3, 0}, L"1801"},
    // 02:10 on the second pass of 31 October 2027 (01:10Z) to 02:20 on it (01:20Z).
    {"the repeated hour, its second pass", UtcMoment(2027, 10, 31, 1, 10), {2027, 10, 31, 2, 20},
     L"601"},
    // 02:10 on the first pass (00:10Z): 02:05 is past there, its second pass (01:05Z) not.
    {"the repeated hour, the second pass ahead", UtcMoment(2027, 10, 31, 0, 10),
     {2027, 10, 31, 2, 5}, L"3301"},
    // 01:58 CET on 28 March 2027 (00:58Z): 02:30 does not exist, 03:00 CEST (01:00Z) does.
    {"the skipped hour", UtcMoment(2027, 3, 28, 0, 58), {2027, 3, 28, 2, 30}, L"121"},
    // Days without a change: exactly the plain counts.
    {"summer day", UtcMoment(2025, 6, 23, 19, 0, 0, 250), {2025, 6, 23, 22, 30}, L"5400"},
    {"summer night", UtcMoment(2025, 7, 1, 20, 0, 0, 400), {2025, 7, 2, 6, 0}, L"28801"},
    {"winter midnight", UtcMoment(2025, 1, 15, 22, 59, 59, 999), {2025, 1, 16, 0, 0}, L"2"},
};

}  // namespace

TEST(ArmingDaylightSaving, CountsRealSecondsAcrossTheChanges) {
  for (const ZoneRow& r : kCentralEuropeRows) {
    SCOPED_TRACE(r.name);
    FormFixture f(2025, 1, 1, 12, 0, 0, 0, FakeClock::CentralEurope());
    f.clock.SetUtc(r.now);
    Choose(f.form, r.target.year, r.target.month, r.target.day, r.target.hour, r.target.minute);
    f.form->btn_doit->Click();
    EXPECT_EQ(f.form->lbl_ostvr->Caption(), r.count);
    EXPECT_TRUE(f.boxes.empty());
    EXPECT_TRUE(f.form->tm_act->Enabled());
    // The target keeps its local meaning.
    const rtl::TTimeStamp stamp =
        StampOf(r.target.year, r.target.month, r.target.day, r.target.hour, r.target.minute);
    EXPECT_EQ(TargetStamp.Date, stamp.Date);
    EXPECT_EQ(TargetStamp.Time, stamp.Time);
  }
}

// Where the clocks go forward at midnight (as in Cuba), the next day's first hour does
// not exist: a time in it runs at the first moment after the gap, 01:00, which the
// countdown view names; never a count that cannot reach 0.
TEST(ArmingDaylightSaving, ASkippedTimeRunsAtTheFirstMomentAfterTheGap) {
  TIME_ZONE_INFORMATION midnightChange{};
  midnightChange.Bias = 300;  // UTC-5
  midnightChange.DaylightBias = -60;
  midnightChange.DaylightDate.wMonth = 3;  // second Sunday of March, 00:00
  midnightChange.DaylightDate.wDay = 2;
  midnightChange.StandardDate.wMonth = 11;  // first Sunday of November, 01:00
  midnightChange.StandardDate.wDay = 1;
  midnightChange.StandardDate.wHour = 1;

  for (int minute : {0, 30}) {
    SCOPED_TRACE(minute);
    FormFixture f(2025, 3, 8, 23, 59, 59, 999, midnightChange);
    Choose(f.form, 2025, 3, 9, 0, minute);
    f.form->btn_doit->Click();
    EXPECT_TRUE(f.boxes.empty());
    // 1 ms to 05:00 UTC, plus the arming's one second.
    EXPECT_EQ(f.form->lbl_ostvr->Caption(), L"2");
    EXPECT_EQ(f.form->Label1->Caption(),
              rtl::DateTimeToStr(rtl::EncodeDate(2025, 3, 9) + rtl::EncodeTime(1, 0, 0, 0)));
    EXPECT_EQ(TargetStamp.Time, minute * 60 * 1000) << "the choice itself is kept";
  }
}
