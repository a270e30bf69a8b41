// The countdown tick driven one tick at a time under a fixed clock: the tray hint, the
// balloons at 120 and 60, the action and the terminate request at 0, the count following
// the clock and the zone, sleeps and the user's return, daylight saving, and a cancel
// inside a power error box.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lib/rtl/Clock.h"
#include "lib/rtl/DateFormat.h"
#include "lib/vcl/Application.h"
#include "lib/vcl/Handles.h"
#include "tests/form/countdown_support.h"
#include "tests/support/FormFixture.h"

namespace {

constexpr std::int64_t kSecond = 1000;
constexpr std::int64_t kMinute = 60 * kSecond;
constexpr std::int64_t kHour = 60 * kMinute;

// The tray text of action `number`: its countdown text and one blank (each action's
// own words are checked in EachActionInItsOwnWordsFromTheChoiceToTheRequest).
std::wstring TrayText(int number) {
  return kActionChoices[number - 1].countdownText + std::wstring(L" ");
}

// The tray hint with `count` seconds left after the tray text of action `number`.
std::wstring Hint(int number, const std::wstring& count) {
  return TrayText(number) + L"\r     осталось " + count + L"сек.\r";
}

// What one tick did, read from the form and the recorders.
struct Tick {
  std::wstring count;
  std::wstring hint;
  std::vector<std::wstring> tips;          // tooltip updates, in order
  std::vector<NOTIFYICONDATAW> balloons;   // balloon requests (with a text)
  std::vector<RecordedPowerCall> actions;  // power requests
  bool terminate = false;                  // asked by the end of this tick
};

// What `step` did to the count, the tray and the power requests.
Tick Observe(FormFixture& f, const std::function<void()>& step) {
  const size_t shellBefore = f.shellCalls.size();
  const size_t powerBefore = f.powerCalls.size();
  step();
  Tick t;
  t.count = f.form->lbl_ostvr->Caption();
  t.hint = f.form->ctic->Hint();
  for (size_t i = shellBefore; i < f.shellCalls.size(); ++i) {
    const RecordedShellCall& call = f.shellCalls[i];
    if (call.message != NIM_MODIFY) continue;
    if (call.data.uFlags & NIF_TIP) t.tips.push_back(call.data.szTip);
    if ((call.data.uFlags & NIF_INFO) && call.data.szInfo[0] != L'\0') t.balloons.push_back(call.data);
  }
  t.actions.assign(f.powerCalls.begin() + static_cast<std::ptrdiff_t>(powerBefore),
                   f.powerCalls.end());
  t.terminate = f.TerminateRequested();
  return t;
}

// Runs one tick of tm_act `stepMs` after the previous one, as the timer would.
Tick RunTick(FormFixture& f, std::int64_t stepMs = kSecond) {
  return Observe(f, [&] {
    f.TickCountdown(stepMs);
  });
}

// Ticks while tm_act runs (at most `limit` ticks), one second apart.
std::vector<Tick> RunToTheEnd(FormFixture& f, int limit) {
  std::vector<Tick> ticks;
  while (f.form->tm_act->Enabled() && static_cast<int>(ticks.size()) < limit) {
    ticks.push_back(RunTick(f));
  }
  return ticks;
}

// Arms `count` seconds before 22:00 (a quarter second into the first of them), with the
// icon in the tray so that balloons are sent.
void ArmWithCount(FormFixture& f, std::int32_t count) {
  Choose(f.form, 2025, 6, 23, 22, 0);
  const rtl::UtcMs target = rtl::LocalToUtc(rtl::EncodeDate(2025, 6, 23) + rtl::EncodeTime(22, 0, 0, 0));
  f.clock.SetUtc(target - (count - 1) * kSecond - 250);
  f.form->ctic->SetIconVisible(true);
  f.form->btn_doit->Click();
  ASSERT_EQ(f.form->lbl_ostvr->Caption(), std::to_wstring(count));
}

void ExpectBalloon(const NOTIFYICONDATAW& b, DWORD icon, const std::wstring& hint) {
  EXPECT_EQ(std::wstring(b.szInfoTitle), L"Внимание!");
  EXPECT_EQ(std::wstring(b.szInfo), hint);
  EXPECT_EQ(b.uTimeout, 20000u);
  EXPECT_EQ(b.dwInfoFlags & NIIF_ICON_MASK, icon);
  // Nothing besides the icon: above all not the quiet-time flag, which has Windows drop
  // the warning unshown in a user's first hour.
  EXPECT_EQ(b.dwInfoFlags & ~NIIF_ICON_MASK, 0u);
}

}  // namespace

TEST(CountdownTick, FromEachArmedCountToTheAction) {
  struct Row {
    std::int32_t armed;
    int radio;
    const char* function;
    unsigned flags;
  } rows[] = {
      {121, 2, "ExitWindowsEx", 0x12},      {120, 1, "ExitWindowsEx", 0x18},
      {61, 3, "SetSystemPowerState", 0},    {60, 2, "ExitWindowsEx", 0x12},
      {1, 1, "ExitWindowsEx", 0x18},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "armed with " << r.armed);
    FormFixture f(2025, 6, 23, 21, 0);
    CheckAction(f.form, r.radio);
    ArmWithCount(f, r.armed);
    const std::vector<Tick> ticks = RunToTheEnd(f, r.armed + 5);
    ASSERT_EQ(ticks.size(), static_cast<size_t>(r.armed));

    int warnings = 0, errors = 0;
    for (size_t i = 0; i < ticks.size(); ++i) {
      const Tick& t = ticks[i];
      const std::wstring left = std::to_wstring(r.armed - 1 - static_cast<std::int32_t>(i));
      SCOPED_TRACE(testing::Message() << "tick " << i + 1);
      EXPECT_EQ(t.count, left);
      // The hint shows the same number; set in two updates, the tray text first.
      EXPECT_EQ(t.hint, Hint(r.radio, left));
      EXPECT_EQ(t.tips, (std::vector<std::wstring>{TrayText(r.radio), Hint(r.radio, left)}));
      if (left == L"120") {
        ASSERT_EQ(t.balloons.size(), 1u);
        ExpectBalloon(t.balloons[0], NIIF_WARNING, t.hint);
        ++warnings;
      } else if (left == L"60") {
        ASSERT_EQ(t.balloons.size(), 1u);
        ExpectBalloon(t.balloons[0], NIIF_ERROR, t.hint);
        ++errors;
      } else {
        EXPECT_TRUE(t.balloons.empty());
      }
      if (left == L"0") {
        ASSERT_EQ(t.actions.size(), 1u);
        EXPECT_EQ(t.actions[0].function, r.function);
        EXPECT_EQ(t.actions[0].flags, r.flags);  // SetSystemPowerState: FALSE, hibernate
        EXPECT_TRUE(t.terminate);
      } else {
        EXPECT_TRUE(t.actions.empty());
        EXPECT_FALSE(t.terminate);
      }
    }
    EXPECT_EQ(warnings, r.armed > 120 ? 1 : 0);
    EXPECT_EQ(errors, r.armed > 60 ? 1 : 0);
    // Finished: the countdown view stays with 0; no further tick.
    EXPECT_FALSE(f.form->tm_act->Enabled());
    EXPECT_EQ(f.form->lbl_ostvr->Caption(), L"0");
    EXPECT_EQ(ViewMismatches(f.form, View::Countdown), "");
    EXPECT_TRUE(f.boxes.empty());
  }
}

TEST(CountdownTick, TheHintOfRestartWith119SecondsIs50Characters) {
  FormFixture f(2025, 6, 23, 21, 0);
  CheckAction(f.form, 2);
  ArmWithCount(f, 120);
  const Tick t = RunTick(f);
  EXPECT_EQ(t.hint, L"До перезагрузки компьютера \r     осталось 119сек.\r");
  EXPECT_EQ(t.hint.size(), 50u);
}

// Each action in its own words, from its radio button to the request at 0: the main
// button, the label of the countdown view, the tray text (with one blank at its end, which
// the label has not) and the power request.
TEST(CountdownTick, EachActionInItsOwnWordsFromTheChoiceToTheRequest) {
  struct Row {
    vcl::TRadioButton* TForm1::*radio;
    const wchar_t* button;
    const wchar_t* label;
    const wchar_t* trayText;
    const char* function;
    unsigned flags;
  } rows[] = {
      {&TForm1::rb1, L"Выключить", L"До выключения компьютера",
       L"До выключения компьютера ", "ExitWindowsEx", 0x18},
      {&TForm1::rb2, L"Перезагрузить", L"До перезагрузки компьютера",
       L"До перезагрузки компьютера ", "ExitWindowsEx", 0x12},
      {&TForm1::rb3, L"В спячку", L"До входа в спячку компьютера",
       L"До входа в спячку компьютера ", "SetSystemPowerState", 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.button);
    FormFixture f(2025, 6, 23, 21, 0);
    // As the user chooses: a click on the radio button (the first one is checked already).
    f.ClickControl(f.form->*r.radio);
    EXPECT_EQ(f.form->btn_doit->Caption(), r.button);
    ArmWithCount(f, 1);
    EXPECT_EQ(f.form->lbl_ost1->Caption(), r.label);

    const Tick t = RunTick(f);
    const std::wstring hint = std::wstring(r.trayText) + L"\r     осталось 0сек.\r";
    EXPECT_EQ(t.tips, (std::vector<std::wstring>{r.trayText, hint}));
    ASSERT_EQ(t.actions.size(), 1u);
    EXPECT_EQ(t.actions[0].function, r.function);
    EXPECT_EQ(t.actions[0].flags, r.flags);
  }
}

// Above 120 the count follows the clock (late ticks do not delay the action); from 120
// down it goes one per tick, so both warnings come.
TEST(CountdownClock, TicksOneAndAHalfSecondsApart) {
  FormFixture f(2025, 6, 23, 21, 0);
  ArmWithCount(f, 300);
  const rtl::UtcMs target = f.clock.Utc() + 299 * kSecond + 250;

  // 299.25 s left at arming, then 297.75, 296.25, 294.75, 293.25, 291.75, 290.25.
  const wchar_t* firstCounts[] = {L"298", L"297", L"295", L"294", L"292", L"291"};
  std::int64_t previous = 300;
  int ticks = 0;
  bool warned = false;
  while (f.form->tm_act->Enabled() && ticks < 400) {
    const Tick t = RunTick(f, 1500);
    ++ticks;
    const std::int64_t count = std::stoll(t.count);
    if (ticks <= 6) {
      EXPECT_EQ(t.count, firstCounts[ticks - 1]) << "tick " << ticks;
    }
    EXPECT_LT(count, previous) << "tick " << ticks;
    if (previous > 120) {
      // The seconds left by the clock (truncated, plus one), but never below 120.
      const std::int64_t byClock = (target - f.clock.Utc()) / 1000 + 1;
      EXPECT_EQ(count, std::max<std::int64_t>(byClock, 120)) << "tick " << ticks;
    } else {
      EXPECT_EQ(count, previous - 1) << "tick " << ticks;
    }
    if (count == 120) warned = !t.balloons.empty();
    previous = count;
  }
  EXPECT_TRUE(warned);
  EXPECT_EQ(previous, 0);
  EXPECT_EQ(f.powerCalls.size(), 1u);
  EXPECT_TRUE(f.TerminateRequested());
}

TEST(CountdownClock, ClockMovedByTenMinutes) {
  struct Row {
    const char* name;
    std::int64_t jumpMs;
    const wchar_t* afterJump;
  } rows[] = {
      // 3594 left by the ticks; the clock now says 2994: it is followed.
      {"forward", 10 * kMinute, L"2994"},
      // The clock now says 4194: the count follows it up, so the action waits for the
      // chosen time on the corrected clock.
      {"back", -10 * kMinute, L"4194"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    FormFixture f(2025, 6, 23, 21, 0);
    ArmWithCount(f, 3600);
    for (int i = 0; i < 5; ++i) RunTick(f);
    ASSERT_EQ(f.form->lbl_ostvr->Caption(), L"3595");

    const Tick jumped = RunTick(f, r.jumpMs + kSecond);
    EXPECT_EQ(jumped.count, r.afterJump);
    EXPECT_EQ(jumped.hint, Hint(1, r.afterJump));
    const std::int64_t afterJump = std::stoll(jumped.count);
    for (int i = 1; i <= 3; ++i) {
      EXPECT_EQ(std::stoll(RunTick(f).count), afterJump - i);
    }
    EXPECT_TRUE(f.powerCalls.empty());
    EXPECT_FALSE(f.TerminateRequested());
  }
}

// The zone changed while armed, with no message at all: the action comes when the clock
// reads the chosen time in the new zone (UTC+1:30 after Berlin's summer UTC+2: half an
// hour later), not at the instant the old zone gave.
TEST(CountdownClock, AZoneChangedWhileArmedActsAtTheChosenTimeThere) {
  FormFixture f(2025, 6, 23, 11, 50, 0, 0, FakeClock::CentralEurope());
  Choose(f.form, 2025, 6, 23, 12, 0);
  f.form->btn_doit->Click();
  ASSERT_EQ(f.form->lbl_ostvr->Caption(), L"601");
  RunTick(f);
  TIME_ZONE_INFORMATION west{};
  west.Bias = -90;
  f.clock.SetZone(west);
  RunToTheEnd(f, 3000);
  ASSERT_EQ(f.powerCalls.size(), 1u);
  EXPECT_EQ(rtl::FormatDateTime(L"hh:nn:ss", f.clock.Local()), L"12:00:01");
}

// A computer that wakes (or a clock set) after the chosen moment: the count drops to 120,
// so both warnings come and the action follows 120 ticks later, never at once. The wake
// itself does it, before the next tick.
TEST(CountdownClock, JumpPastTheMomentStillWarnsTwice) {
  struct Row {
    const char* name;
    std::function<void(FormFixture&)> jump;
  } rows[] = {
      {"a tick two hours late", [](FormFixture& f) {
         f.TickCountdown(2 * kHour);
       }},
      {"a wake two hours later", [](FormFixture& f) {
         f.clock.Advance(2 * kHour);
         f.BroadcastPower(PBT_APMRESUMEAUTOMATIC);
       }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    FormFixture f(2025, 6, 23, 21, 0);
    ArmWithCount(f, 3600);
    RunTick(f);

    const Tick woke = Observe(f, [&] { r.jump(f); });
    EXPECT_EQ(woke.count, L"120");
    ASSERT_EQ(woke.balloons.size(), 1u);
    ExpectBalloon(woke.balloons[0], NIIF_WARNING, woke.hint);
    EXPECT_TRUE(woke.actions.empty());

    const std::vector<Tick> rest = RunToTheEnd(f, 200);
    ASSERT_EQ(rest.size(), 120u);
    int errors = 0;
    for (size_t i = 0; i < rest.size(); ++i) {
      if (!rest[i].balloons.empty()) {
        EXPECT_EQ(rest[i].count, L"60");
        ++errors;
      }
      EXPECT_EQ(rest[i].actions.size(), i + 1 == rest.size() ? 1u : 0u) << "tick " << i + 1;
    }
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(rest.back().count, L"0");
    EXPECT_TRUE(rest.back().terminate);
  }
}

// A sleep while armed, told by Windows' broadcast or found by the first tick after it (a
// tick more than 30 s late): with more than 120 s left the count follows the clock; with
// 120 or less, or the moment past, it starts again at 120, so that both warnings come
// again before the action. Windows' second notice of one wake gives no third warning.
TEST(CountdownWake, BothWarningsAfterEveryWake) {
  struct Row {
    const char* name;
    std::int32_t asleepAt;   // the count when the computer went to sleep
    std::int32_t leftAtWake; // seconds to the moment by the clock at the wake
    const wchar_t* count;    // right after the wake
    std::int64_t actsAfter;  // seconds from the wake to the action
  } rows[] = {
      {"woken with 130 s left", 300, 130, L"130", 130},
      {"woken with 98 s left", 200, 98, L"120", 120},
      {"asleep in the warnings, woken with 38 s left", 98, 38, L"120", 120},
      {"asleep at 38, woken 30 s after the moment", 38, -30, L"120", 120},
  };
  enum class Notice { TickOnly, Broadcast, TwoBroadcasts };
  for (const Row& r : rows) {
    for (Notice notice : {Notice::TickOnly, Notice::Broadcast, Notice::TwoBroadcasts}) {
      SCOPED_TRACE(testing::Message() << r.name << (notice == Notice::TickOnly    ? ", no broadcast"
                                                    : notice == Notice::Broadcast ? ", broadcast"
                                                                                  : ", two broadcasts"));
      FormFixture f(2025, 6, 23, 21, 0);
      ArmWithCount(f, r.asleepAt);
      const rtl::UtcMs target = f.clock.Utc() + (r.asleepAt - 1) * kSecond + 250;

      // The same fraction of a second as the ticks before the sleep.
      const rtl::UtcMs wake = target - (r.leftAtWake - 1) * kSecond - 250;
      const Tick woke = Observe(f, [&] {
        f.clock.Sleep(wake - f.clock.Utc());
        if (notice == Notice::TickOnly) {
          f.form->tm_act->Tick();
        } else {
          for (int i = 0; i < (notice == Notice::TwoBroadcasts ? 2 : 1); ++i) {
            f.BroadcastPower(PBT_APMRESUMEAUTOMATIC);
          }
        }
      });
      EXPECT_EQ(woke.count, r.count);
      EXPECT_TRUE(woke.actions.empty());

      std::vector<Tick> ticks{woke};
      const std::vector<Tick> rest = RunToTheEnd(f, 400);
      ticks.insert(ticks.end(), rest.begin(), rest.end());
      std::vector<std::wstring> warnings;
      for (const Tick& t : ticks) {
        for (const NOTIFYICONDATAW& b : t.balloons) {
          ExpectBalloon(b, t.count == L"120" ? NIIF_WARNING : NIIF_ERROR, t.hint);
          warnings.push_back(t.count);
        }
      }
      EXPECT_EQ(warnings, (std::vector<std::wstring>{L"120", L"60"}));
      ASSERT_EQ(f.powerCalls.size(), 1u);
      EXPECT_TRUE(f.TerminateRequested());
      // Within the second the count adds; never before the moment.
      const std::int64_t actedAfterMs = f.clock.Utc() - wake;
      EXPECT_GE(actedAfterMs, (r.actsAfter - 1) * kSecond);
      EXPECT_LE(actedAfterMs, r.actsAfter * kSecond);
      EXPECT_GE(f.clock.Utc(), target);
    }
  }
}

// The timer's wake 150 s before the moment, then the user back 50 s later: the warning
// of that part once more, the count untouched, the action at the moment. Broadcasts with
// no time lost, which any process may send, change nothing else.
TEST(CountdownWake, TheUserBackAfterTheTimersWakeHearsTheWarningOnce) {
  FormFixture f(2025, 6, 23, 21, 0);
  ArmWithCount(f, 3600);
  const rtl::UtcMs target = f.clock.Utc() + 3599 * kSecond + 250;
  std::vector<std::wstring> warnings;  // the count at each balloon
  auto note = [&](const Tick& t) {
    for (size_t i = 0; i < t.balloons.size(); ++i) warnings.push_back(t.count);
    return t;
  };
  note(Observe(f, [&] {
    f.clock.Sleep(target - 150 * kSecond - f.clock.Utc());
    FormFixture::BroadcastPower(PBT_APMRESUMEAUTOMATIC);
  }));
  ASSERT_EQ(f.form->lbl_ostvr->Caption(), L"151");
  for (int i = 0; i < 50; ++i) note(RunTick(f));
  const Tick back = note(Observe(f, [&] { FormFixture::BroadcastPower(PBT_APMRESUMESUSPEND); }));
  EXPECT_EQ(back.count, L"101");
  ASSERT_EQ(back.balloons.size(), 1u);
  ExpectBalloon(back.balloons[0], NIIF_WARNING, back.hint);
  for (int i = 0; i < 3; ++i) {
    note(Observe(f, [&] {
      FormFixture::BroadcastPower(PBT_APMRESUMEAUTOMATIC);
      FormFixture::BroadcastPower(PBT_APMRESUMESUSPEND);
    }));
    for (int j = 0; j < 11; ++j) note(RunTick(f));
  }
  for (const Tick& t : RunToTheEnd(f, 400)) note(t);
  EXPECT_EQ(warnings, (std::vector<std::wstring>{L"120", L"101", L"60"}));
  ASSERT_EQ(f.powerCalls.size(), 1u);
  EXPECT_GE(f.clock.Utc(), target);
  EXPECT_LE(f.clock.Utc(), target + 2 * kSecond);
}

// Without a broadcast only a tick more than 30 s late is taken for a wake: one a few
// seconds late under load leaves the count to the ticks, as before. A clock moved forward
// (a time sync) loses no time: no wake, however far.
TEST(CountdownWake, ATickLateUnderLoadIsNoWake) {
  struct Row {
    std::int64_t lateMs;  // after the second the tick was due
    bool clockOnly;       // the clock moved, no time passed
    const wchar_t* count;
  } rows[] = {{5 * kSecond, false, L"97"},
              {30 * kSecond, false, L"97"},
              {30 * kSecond + 1, false, L"120"},
              {40 * kSecond, true, L"97"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.lateMs << " ms late" << (r.clockOnly ? " by the clock" : ""));
    FormFixture f(2025, 6, 23, 21, 0);
    ArmWithCount(f, 98);
    if (r.clockOnly) f.clock.Shift(r.lateMs);
    const Tick late = RunTick(f, kSecond + (r.clockOnly ? 0 : r.lateMs));
    EXPECT_EQ(late.count, r.count);
    EXPECT_EQ(late.balloons.size(), std::wstring(r.count) == L"120" ? 1u : 0u);
  }
}

// At each warning, in the tray, Windows is asked whether it would show a balloon now.
// Where it would hold it back (a full-screen program, presentation settings, quiet
// time...), or refuses the balloon, the window comes back in its place: shown, topmost
// and with the countdown, but not activated, the keyboard left with the user's program,
// the icon out of the tray. Otherwise the balloon, as before.
TEST(CountdownWarning, WhereWindowsWouldHoldTheBalloonBackTheWindowShows) {
  struct Row {
    const char* name;
    QUERY_USER_NOTIFICATION_STATE state;
    HRESULT result;
    bool refused;      // the shell refuses the balloon
    bool windowShows;  // instead of a balloon
  } rows[] = {
      {"notifications accepted", QUNS_ACCEPTS_NOTIFICATIONS, S_OK, false, false},
      {"the user away (locked, screen saver)", QUNS_NOT_PRESENT, S_OK, false, false},
      {"the state unknown", QUNS_BUSY, E_FAIL, false, false},
      {"busy", QUNS_BUSY, S_OK, false, true},
      {"a full-screen Direct3D program", QUNS_RUNNING_D3D_FULL_SCREEN, S_OK, false, true},
      {"presentation settings", QUNS_PRESENTATION_MODE, S_OK, false, true},
      {"quiet time", QUNS_QUIET_TIME, S_OK, false, true},
      {"an application in its own mode", static_cast<QUERY_USER_NOTIFICATION_STATE>(7), S_OK,
       false, true},
      {"notifications accepted, the balloon refused", QUNS_ACCEPTS_NOTIFICATIONS, S_OK, true, true},
  };
  for (const Row& r : rows) {
    for (std::int32_t warning : {120, 60}) {
      SCOPED_TRACE(testing::Message() << r.name << ", the warning at " << warning);
      FormFixture f(2025, 6, 23, 21, 0);
      // Another program the user is busy in: here a window of the test's own, with the
      // focus; gone before the form, so that nothing of it is left to paint.
      vcl::UniqueWindow other(CreateWindowExW(0, L"EDIT", L"", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                              0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr));
      ASSERT_TRUE(other);
      f.notificationState = r.state;
      f.notificationResult = r.result;
      f.refuseBalloons = r.refused;
      ArmWithCount(f, warning + 1);
      f.form->ctic->SetIconVisible(false);
      vcl::Application()->Minimize();
      f.Pump();
      ASSERT_TRUE(f.form->ctic->IconVisible());
      ASSERT_FALSE(IsWindowVisible(f.form->Handle()));
      SetForegroundWindow(other.get());
      SetActiveWindow(other.get());
      SetFocus(other.get());
      f.Pump();
      ASSERT_EQ(GetFocus(), other.get());

      const Tick t = RunTick(f);
      f.Pump();
      ASSERT_EQ(t.count, std::to_wstring(warning));
      EXPECT_EQ(t.balloons.size(), r.windowShows && !r.refused ? 0u : 1u);
      EXPECT_EQ(IsWindowVisible(f.form->Handle()) != FALSE, r.windowShows);
      EXPECT_EQ(f.form->ctic->IconVisible(), !r.windowShows);
      if (r.windowShows) {
        EXPECT_EQ(ViewMismatches(f.form, View::Countdown), "");
        EXPECT_EQ(f.form->lbl_ostvr->Caption(), std::to_wstring(warning));
        EXPECT_TRUE(IsTopmost(f.form->Handle()));
        EXPECT_FALSE(vcl::Application()->IsMinimized());
        EXPECT_NE(GetActiveWindow(), f.form->Handle());
        EXPECT_EQ(GetFocus(), other.get()) << "the keyboard was taken from the user";
        EXPECT_EQ(f.shellCalls.back().message, static_cast<DWORD>(NIM_DELETE));
        // A click on the taskbar button later restores the program as usual.
        SendMessageW(vcl::Application()->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
        f.Pump();
        EXPECT_FALSE(IsIconic(vcl::Application()->Handle()));
      }
      // The countdown goes on either way.
      EXPECT_TRUE(f.form->tm_act->Enabled());
      if (vcl::Application()->IsMinimized()) vcl::Application()->Restore();
    }
  }
}

// A wait across a daylight-saving change acts at the chosen local moment in real time:
// never an hour early or late.
TEST(CountdownDaylightSaving, ActsAtTheChosenMomentAcrossEachChange) {
  struct Row {
    const char* name;
    rtl::UtcMs now;
    int month, day, hour, minute;  // the chosen local time, 2025
    rtl::UtcMs moment;              // what it is in UTC
  } rows[] = {
      // 01:30 CET to 03:30 CEST: one real hour.
      {"spring", UtcMoment(2025, 3, 30, 0, 30), 3, 30, 3, 30, UtcMoment(2025, 3, 30, 1, 30)},
      // 01:30 CEST to 03:30 CET: three real hours.
      {"autumn", UtcMoment(2025, 10, 25, 23, 30), 10, 26, 3, 30, UtcMoment(2025, 10, 26, 2, 30)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    FormFixture f(2025, 1, 1, 12, 0, 0, 0, FakeClock::CentralEurope());
    f.clock.SetUtc(r.now);
    Choose(f.form, 2025, r.month, r.day, r.hour, r.minute);
    f.form->btn_doit->Click();
    ASSERT_TRUE(f.form->tm_act->Enabled());
    const std::int64_t armed = std::stoll(f.form->lbl_ostvr->Caption());
    EXPECT_EQ(armed, (r.moment - r.now) / 1000 + 1);

    const std::vector<Tick> ticks = RunToTheEnd(f, 4 * 3600);
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(static_cast<std::int64_t>(ticks.size()), armed);
    ASSERT_EQ(f.powerCalls.size(), 1u);
    // The action comes on the tick just after the moment (the count's one extra second).
    const std::int64_t late = f.clock.Utc() - r.moment;
    EXPECT_GE(late, 0);
    EXPECT_LE(late, 1000);
  }
}

// The power request fails and its box is open: a cancel pressed there wins; without it
// the program still ends as after any request.
TEST(CountdownPowerError, CancelInsideTheErrorBoxWins) {
  for (bool cancelInBox : {true, false}) {
    SCOPED_TRACE(cancelInBox ? "cancel in the box" : "box only closed");
    FormFixture f(2025, 6, 23, 21, 0);
    PowerSeam().openProcessToken = [](HANDLE, DWORD, HANDLE*) { return FALSE; };
    f.onBox = [&f, cancelInBox](const RecordedBox& box) {
      if (cancelInBox && box.text == L"Exit Error") f.form->BitBtn_canc->Click();
    };
    ArmWithCount(f, 2);
    RunTick(f);
    const Tick last = RunTick(f);

    ASSERT_GE(f.boxes.size(), 1u);
    EXPECT_EQ(f.boxes[0].text, L"Exit Error");
    EXPECT_EQ(f.boxes[0].caption, L"OpenProcessToken() Failed");
    EXPECT_EQ(f.boxes.size(), 1u);  // no conversion error for the cancel's mark
    EXPECT_TRUE(f.powerCalls.empty());
    EXPECT_FALSE(f.form->tm_act->Enabled());
    if (cancelInBox) {
      EXPECT_FALSE(last.terminate);
      EXPECT_EQ(f.form->lbl_ostvr->Caption(), L"c");
      EXPECT_EQ(f.form->ctic->Hint(), L"");
      EXPECT_EQ(ViewMismatches(f.form, View::SetUp), "");
    } else {
      EXPECT_TRUE(last.terminate);
      EXPECT_EQ(last.count, L"0");
      EXPECT_EQ(last.hint, Hint(1, L"0"));
      EXPECT_EQ(ViewMismatches(f.form, View::Countdown), "");
    }
  }
}
