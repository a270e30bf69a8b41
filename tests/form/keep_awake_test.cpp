// The computer is kept awake from the arming until the countdown ends in any way: one
// request at a time, the system kind and never the display, a reason naming the action
// and the moment, released before the action, on cancel, close and session end; the
// older execution state where the power requests are missing or refused; and a
// countdown that runs as before when neither is granted. For power off and hibernation a
// wake timer (absolute UTC) lives exactly as long, due two and a half minutes before the
// moment so that the warnings come before it; never for a restart. A wake while armed
// takes the request again, follows the clock at once and sets the timer again; so does a
// change of the clock or the zone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "lib/rtl/Clock.h"
#include "lib/vcl/Application.h"
#include "lib/vcl/Handles.h"
#include "tests/form/countdown_support.h"
#include "tests/support/FormFixture.h"

namespace {

// How the stand-in Windows answers.
struct Answers {
  bool powerRequests = true;  // false: Vista, the three functions are missing
  bool create = true;         // false: PowerCreateRequest gives INVALID_HANDLE_VALUE
  bool set = true;            // false: PowerSetRequest gives FALSE
  bool executionState = true; // false: SetThreadExecutionState gives 0
  bool timerEx = true;        // false: Vista, SetWaitableTimerEx is missing
  bool timerCreate = true;    // false: CreateWaitableTimerW gives null
  bool timerSet = true;       // false: setting the timer is refused, either way
  bool timerReason = true;    // false: SetWaitableTimerEx refuses
  bool action = true;         // false: the power action is refused
};

const Answers kGranted;
const Answers kVista{false, true, true, true, false};
const Answers kCreateFails{true, false};
const Answers kSetRefused{true, true, false};
const Answers kNothingGranted{true, false, true, false, true, false};
const Answers kVistaStateRefused{false, true, true, false, false};
const Answers kTimerRefused{true, true, true, true, true, true, false};
const Answers kReasonRefused{true, true, true, true, true, true, true, false};
const Answers kActionRefused{true, true, true, true, true, true, true, true, false};

// Request handles are numbered in the order they are created: 1, 2, ...
HANDLE RequestHandle(int number) {
  return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0x7000 + 4 * number));
}

std::wstring Kind(POWER_REQUEST_TYPE type) {
  switch (type) {
    case PowerRequestDisplayRequired: return L"display";
    case PowerRequestSystemRequired: return L"system";
    case PowerRequestAwayModeRequired: return L"away";
    default: return L"type " + std::to_wstring(static_cast<int>(type));
  }
}

// Wake timers likewise, shown as T1, T2, ...
HANDLE TimerHandle(int number) {
  return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0x7200 + 4 * number));
}

std::wstring Number(HANDLE h) {
  const INT_PTR v = reinterpret_cast<INT_PTR>(h);
  if (v > 0x7000 && v <= 0x7100 && v % 4 == 0) return std::to_wstring((v - 0x7000) / 4);
  if (v > 0x7200 && v <= 0x7300 && v % 4 == 0) return L"T" + std::to_wstring((v - 0x7200) / 4);
  return L"other";
}

// A due time as the timer takes it: an absolute one as its UTC fields, or "relative".
std::wstring Due(const LARGE_INTEGER* due) {
  if (due->QuadPart < 0) return L"relative " + std::to_wstring(due->QuadPart);
  FILETIME ft{static_cast<DWORD>(due->QuadPart), static_cast<DWORD>(due->QuadPart >> 32)};
  SYSTEMTIME t{};
  if (!FileTimeToSystemTime(&ft, &t)) return L"invalid";
  wchar_t text[40];
  swprintf(text, 40, L"%04u-%02u-%02u %02u:%02u:%02u.%03u UTC", t.wYear, t.wMonth, t.wDay,
           t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
  return text;
}

std::wstring HexOf(DWORD v) {
  wchar_t text[16];
  swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(v));
  return text;
}

// Records the calls that keep the computer awake and the action, in one list, in order.
// Made before the form and gone after it: the form may still release a request as it goes.
class Recorder {
 public:
  explicit Recorder(const Answers& answers) : answers_(answers) {}

  // Puts the recording functions into the power table (after the fixture's own).
  void Install() {
    PowerApi& api = PowerSeam();
    if (answers_.powerRequests) {
      api.powerCreateRequest = [this](REASON_CONTEXT* context) {
        log.push_back(L"create v" + std::to_wstring(context->Version) + L" flags " +
                      std::to_wstring(context->Flags) + L" \"" +
                      context->Reason.SimpleReasonString + L"\"");
        if (!answers_.create) return INVALID_HANDLE_VALUE;
        ++open;
        return RequestHandle(++created_);
      };
      api.powerSetRequest = [this](HANDLE h, POWER_REQUEST_TYPE type) -> BOOL {
        log.push_back(L"set " + Number(h) + L" " + Kind(type));
        return answers_.set;
      };
      api.powerClearRequest = [this](HANDLE h, POWER_REQUEST_TYPE type) -> BOOL {
        log.push_back(L"clear " + Number(h) + L" " + Kind(type));
        return TRUE;
      };
    } else {
      api.powerCreateRequest = nullptr;
      api.powerSetRequest = nullptr;
      api.powerClearRequest = nullptr;
    }
    // The privilege step closes its token through the same function: only requests and
    // timers count.
    api.closeHandle = [this](HANDLE h) -> BOOL {
      const std::wstring number = Number(h);
      if (number != L"other") {
        log.push_back(L"close " + number);
        --(number[0] == L'T' ? timers : open);
      }
      return TRUE;
    };
    api.createWaitableTimerW = [this](SECURITY_ATTRIBUTES* attributes, BOOL,
                                      const wchar_t* name) -> HANDLE {
      if (attributes || name) log.push_back(L"timer with attributes or a name");
      if (!answers_.timerCreate) {
        log.push_back(L"timer refused");
        return nullptr;
      }
      ++timers;
      log.push_back(L"timer " + Number(TimerHandle(timersCreated_ + 1)));
      return TimerHandle(++timersCreated_);
    };
    // The due time, and what else would matter: a period, a completion routine.
    auto setting = [](HANDLE h, const LARGE_INTEGER* due, LONG period, PTIMERAPCROUTINE routine) {
      std::wstring line = L"wake " + Number(h) + L" at " + Due(due);
      if (period != 0) line += L" period " + std::to_wstring(period);
      if (routine) line += L" with a routine";
      return line;
    };
    api.setWaitableTimer = [this, setting](HANDLE h, const LARGE_INTEGER* due, LONG period,
                                           PTIMERAPCROUTINE routine, void*, BOOL resume) -> BOOL {
      log.push_back(setting(h, due, period, routine) + L" resume " + std::to_wstring(resume));
      return answers_.timerSet;
    };
    if (answers_.timerEx) {
      api.setWaitableTimerEx = [this, setting](HANDLE h, const LARGE_INTEGER* due, LONG period,
                                               PTIMERAPCROUTINE routine, void*,
                                               REASON_CONTEXT* context, ULONG) -> BOOL {
        std::wstring line = setting(h, due, period, routine);
        if (!context) {
          line += L" no context";
        } else {
          line += L" context v" + std::to_wstring(context->Version) + L" flags " +
                  std::to_wstring(context->Flags) + L" \"" +
                  context->Reason.SimpleReasonString + L"\"";
        }
        log.push_back(line);
        return answers_.timerSet && answers_.timerReason;
      };
    } else {
      api.setWaitableTimerEx = nullptr;
    }
    api.cancelWaitableTimer = [this](HANDLE h) -> BOOL {
      log.push_back(L"cancel " + Number(h));
      return TRUE;
    };
    api.setThreadExecutionState = [this](EXECUTION_STATE flags) -> EXECUTION_STATE {
      log.push_back(L"state " + HexOf(flags));
      if (!answers_.executionState) return 0;
      stateHeld = (flags & ES_SYSTEM_REQUIRED) != 0;
      return ES_CONTINUOUS;
    };
    api.exitWindowsEx = [this](UINT flags, DWORD) -> BOOL {
      log.push_back(L"ExitWindowsEx " + HexOf(flags));
      return answers_.action;
    };
    api.setSystemPowerState = [this](BOOL suspend, BOOL) -> BOOL {
      log.push_back(L"SetSystemPowerState " + std::to_wstring(suspend));
      return TRUE;
    };
  }

  std::vector<std::wstring> log;
  int open = 0;            // requests created and not closed
  int timers = 0;          // wake timers created and not closed
  bool stateHeld = false;  // the thread's execution state keeps the system awake

  bool Held() const { return open > 0 || stateHeld; }

 private:
  Answers answers_;
  int created_ = 0;
  int timersCreated_ = 0;
};

enum class Step { Arm, Cancel, Escape, ToZero, ToTray, Close, SessionEndCancelled, SessionEnd };

const wchar_t kMoment[] = L"23.06.2025 22:00:00";

std::wstring Create(const wchar_t* reason) {
  return std::wstring(L"create v0 flags 1 \"Тишанник: ") + reason + L" " + kMoment + L"\"";
}
// 22:00 at UTC+3.
const wchar_t kDue[] = L"2025-06-23 19:00:00.000 UTC";
std::wstring Wake(const wchar_t* timer, const wchar_t* reason, const wchar_t* due = kDue) {
  return std::wstring(L"wake ") + timer + L" at " + due + L" context v0 flags 1 \"Тишанник: " +
         reason + L" " + kMoment + L"\"";
}
const wchar_t kPowerOff[] = L"выключение компьютера";
const wchar_t kRestart[] = L"перезагрузка компьютера";
const wchar_t kHibernate[] = L"переход в спячку";
const wchar_t kStateOn[] = L"state 0x80000001";
const wchar_t kStateOff[] = L"state 0x80000000";

struct Case {
  const char* name;
  Answers answers;
  int radio;
  std::vector<Step> steps;
  std::vector<std::wstring> expected;
};

}  // namespace

TEST(KeepAwake, EachWayFromTheArmingToTheEndOfTheCountdown) {
  using S = Step;
  const std::wstring wakeOff1 = Wake(L"T1", kPowerOff), wakeOff2 = Wake(L"T2", kPowerOff);
  const std::wstring wakeHibernate1 = Wake(L"T1", kHibernate);
  const std::wstring vistaWake1 = std::wstring(L"wake T1 at ") + kDue + L" resume 1";
  const Case cases[] = {
      {"arm then cancel", kGranted, 1, {S::Arm, S::Cancel},
       {Create(kPowerOff), L"set 1 system", L"timer T1", wakeOff1, L"clear 1 system", L"close 1",
        L"cancel T1", L"close T1"}},
      {"arm, Esc, arm again, cancel: one at a time", kGranted, 1,
       {S::Arm, S::Escape, S::Arm, S::Cancel},
       {Create(kPowerOff), L"set 1 system", L"timer T1", wakeOff1, L"clear 1 system", L"close 1",
        L"cancel T1", L"close T1", Create(kPowerOff), L"set 2 system", L"timer T2", wakeOff2,
        L"clear 2 system", L"close 2", L"cancel T2", L"close T2"}},
      {"a restart wakes nothing; the count reaches 0: released before the action", kGranted, 2,
       {S::Arm, S::ToZero},
       {Create(kRestart), L"set 1 system", L"clear 1 system", L"close 1",
        L"ExitWindowsEx 0x00000012"}},
      {"power off: the count reaches 0", kGranted, 1, {S::Arm, S::ToZero},
       {Create(kPowerOff), L"set 1 system", L"timer T1", wakeOff1, L"clear 1 system", L"close 1",
        L"cancel T1", L"close T1", L"ExitWindowsEx 0x00000018"}},
      {"the window closed while armed", kGranted, 3, {S::Arm, S::Close},
       {Create(kHibernate), L"set 1 system", L"timer T1", wakeHibernate1, L"clear 1 system",
        L"close 1", L"cancel T1", L"close T1"}},
      // A session end that another program refused leaves the countdown running.
      {"the session ends", kGranted, 1, {S::Arm, S::SessionEndCancelled, S::SessionEnd},
       {Create(kPowerOff), L"set 1 system", L"timer T1", wakeOff1, L"clear 1 system", L"close 1",
        L"cancel T1", L"close T1"}},
      {"Vista: no power requests, a timer that resumes", kVista, 1, {S::Arm, S::Cancel},
       {kStateOn, L"timer T1", vistaWake1, kStateOff, L"cancel T1", L"close T1"}},
      {"the session ends while the window is in the tray", kGranted, 2,
       {S::Arm, S::ToTray, S::SessionEnd},
       {Create(kRestart), L"set 1 system", L"clear 1 system", L"close 1"}},
      // The user is told of the refusal; the request and the wake are gone before the
      // action all the same.
      {"the power action refused", kActionRefused, 1, {S::Arm, S::ToZero},
       {Create(kPowerOff), L"set 1 system", L"timer T1", wakeOff1, L"clear 1 system", L"close 1",
        L"cancel T1", L"close T1", L"ExitWindowsEx 0x00000018"}},
      {"Vista: the count reaches 0", kVista, 3, {S::Arm, S::ToZero},
       {kStateOn, L"timer T1", vistaWake1, kStateOff, L"cancel T1", L"close T1",
        L"SetSystemPowerState 0"}},
      {"PowerCreateRequest fails", kCreateFails, 1, {S::Arm, S::ToZero},
       {Create(kPowerOff), kStateOn, L"timer T1", wakeOff1, kStateOff, L"cancel T1", L"close T1",
        L"ExitWindowsEx 0x00000018"}},
      {"PowerSetRequest refused: closed unset", kSetRefused, 2, {S::Arm, S::Close},
       {Create(kRestart), L"set 1 system", L"close 1", kStateOn, kStateOff}},
      // The countdown runs as before: no timer to wake for it, and nothing to cancel.
      {"nothing granted", kNothingGranted, 1, {S::Arm, S::ToZero},
       {Create(kPowerOff), kStateOn, L"timer refused", kStateOff, L"ExitWindowsEx 0x00000018"}},
      {"the reason refused: the older call", kReasonRefused, 1, {S::Arm, S::Cancel},
       {Create(kPowerOff), L"set 1 system", L"timer T1", wakeOff1, vistaWake1,
        L"clear 1 system", L"close 1", L"cancel T1", L"close T1"}},
      {"the timer refused both ways: closed unset", kTimerRefused, 3, {S::Arm, S::Cancel},
       {Create(kHibernate), L"set 1 system", L"timer T1", wakeHibernate1, vistaWake1,
        L"close T1", L"clear 1 system", L"close 1"}},
      // A refusal is put back too: harmless, and no state can be left behind.
      {"Vista, nothing granted, cancel", kVistaStateRefused, 1, {S::Arm, S::Cancel},
       {kStateOn, L"timer T1", vistaWake1, kStateOff, L"cancel T1", L"close T1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two seconds and a bit before 22:00: the count starts at 2.
    Recorder calls(c.answers);
    FormFixture f(2025, 6, 23, 21, 59, 58, 250);
    calls.Install();
    CheckAction(f.form, c.radio);
    Choose(f.form, 2025, 6, 23, 22, 0);
    SetForegroundWindow(f.form->Handle());
    f.Pump();
    const long handlesBefore = vcl::LiveHandleCount();

    for (Step step : c.steps) {
      switch (step) {
        case Step::Arm:
          f.clock.SetLocal(2025, 6, 23, 21, 59, 58, 250);
          f.form->btn_doit->Click();
          ASSERT_EQ(ViewMismatches(f.form, View::Countdown), "");
          ASSERT_EQ(f.form->lbl_ostvr->Caption(), L"2");
          EXPECT_EQ(f.form->Label1->Caption(), kMoment);
          EXPECT_EQ(calls.Held(), (c.answers.powerRequests && c.answers.create && c.answers.set) ||
                                      c.answers.executionState);
          // Never a second request or timer while one is held; those held are owned.
          EXPECT_LE(calls.open, 1);
          EXPECT_LE(calls.timers, 1);
          EXPECT_EQ(vcl::LiveHandleCount() - handlesBefore, calls.open + calls.timers);
          break;
        case Step::Cancel:
          f.form->BitBtn_canc->Click();
          ASSERT_EQ(ViewMismatches(f.form, View::SetUp), "");
          EXPECT_FALSE(calls.Held()) << "still held after the cancel";
          break;
        case Step::Escape:
          PressEscape(f);
          ASSERT_EQ(ViewMismatches(f.form, View::SetUp), "");
          EXPECT_FALSE(calls.Held()) << "still held after Esc";
          break;
        case Step::ToZero:
          for (int i = 0; i < 5 && f.form->tm_act->Enabled(); ++i) {
            f.TickCountdown();
          }
          EXPECT_EQ(f.form->lbl_ostvr->Caption(), L"0");
          EXPECT_TRUE(f.TerminateRequested());
          EXPECT_FALSE(calls.Held()) << "still held after the action";
          break;
        case Step::ToTray:
          vcl::Application()->Minimize();
          f.Pump();
          ASSERT_FALSE(IsWindowVisible(f.form->Handle())) << "not in the tray";
          EXPECT_TRUE(calls.Held()) << "let go when the window went into the tray";
          break;
        case Step::Close:
          // As the program ends: the close request ends the loop, then the form goes.
          PostMessageW(f.form->Handle(), WM_CLOSE, 0, 0);
          f.Pump();
          EXPECT_TRUE(f.TerminateRequested());
          delete f.form;
          f.form = nullptr;
          EXPECT_FALSE(calls.Held()) << "still held after the window closed";
          break;
        case Step::SessionEndCancelled:
        case Step::SessionEnd: {
          const size_t before = calls.log.size();
          SendMessageW(f.form->Handle(), WM_ENDSESSION, step == Step::SessionEnd, 0);
          if (step == Step::SessionEndCancelled) {
            EXPECT_EQ(calls.log.size(), before) << "released though the session goes on";
            EXPECT_TRUE(f.form->tm_act->Enabled());
          } else {
            EXPECT_FALSE(calls.Held()) << "still held after the session ended";
          }
          break;
        }
      }
    }

    if (vcl::Application()->IsMinimized()) vcl::Application()->Restore();
    // The tray keeps its window for the rest of the form's life.
    const bool tray = std::find(c.steps.begin(), c.steps.end(), Step::ToTray) != c.steps.end();
    if (f.form && !tray) {
      EXPECT_EQ(vcl::LiveHandleCount(), handlesBefore);
    }
    // Nothing is left for the form to release when it goes.
    delete f.form;
    f.form = nullptr;
    EXPECT_EQ(calls.log, c.expected);
    EXPECT_EQ(calls.open, 0) << "a request was left open";
    EXPECT_EQ(calls.timers, 0) << "a wake timer was left open";
    // Keeping awake is never the user's business; a refused action is.
    EXPECT_EQ(f.boxes.size(), c.answers.action ? 0u : 1u);
  }
}

namespace {

constexpr std::int64_t kMinuteMs = 60 * 1000;

}  // namespace

// The timer is due 150 s (the warnings and a margin for the wake) before the chosen local
// moment as UTC under the zone's rule for that day, not under today's offset, and not a
// count of seconds that a change in between would make an hour wrong; at the moment
// itself where that instant has passed at the arming.
TEST(WakeTimer, DueTwoAndAHalfMinutesBeforeTheMomentInUtcAcrossDaylightSaving) {
  struct Row {
    const char* name;
    int nowMonth, nowDay, nowHour, nowMinute, nowSecond;
    int month, day, hour;  // chosen, 2025, minute 0
    const wchar_t* due;
  } rows[] = {
      {"the clocks go forward between", 3, 30, 1, 30, 0, 3, 30, 3, L"2025-03-30 00:57:30.000 UTC"},
      {"the clocks go back between", 10, 26, 1, 30, 0, 10, 26, 4, L"2025-10-26 02:57:30.000 UTC"},
      {"armed in winter time for summer time", 3, 29, 12, 0, 0, 3, 31, 12,
       L"2025-03-31 09:57:30.000 UTC"},
      {"armed 151 s before", 6, 23, 21, 57, 29, 6, 23, 22, L"2025-06-23 19:57:30.000 UTC"},
      {"armed 149 s before: at the moment", 6, 23, 21, 57, 31, 6, 23, 22,
       L"2025-06-23 20:00:00.000 UTC"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Recorder calls(kGranted);
    FormFixture f(2025, r.nowMonth, r.nowDay, r.nowHour, r.nowMinute, r.nowSecond, 0,
                  FakeClock::CentralEurope());
    calls.Install();
    CheckAction(f.form, 3);
    Choose(f.form, 2025, r.month, r.day, r.hour, 0);
    f.form->btn_doit->Click();
    ASSERT_TRUE(f.form->tm_act->Enabled());
    ASSERT_EQ(calls.log.size(), 4u);
    EXPECT_EQ(calls.log[3].rfind(std::wstring(L"wake T1 at ") + r.due + L" context", 0), 0u)
        << std::string(calls.log[3].begin(), calls.log[3].end());
    f.form->BitBtn_canc->Click();
    EXPECT_EQ(calls.timers, 0);
  }
}

// The power off held again after a wake, the request `number` going for the next.
std::vector<std::wstring> HeldAgain(int number) {
  return {L"clear " + std::to_wstring(number) + L" system", L"close " + std::to_wstring(number),
          Create(kPowerOff), L"set " + std::to_wstring(number + 1) + L" system"};
}
// The wake timer `number` replaced by the next, due at `due`.
std::vector<std::wstring> TimerAgain(int number, const wchar_t* due) {
  const std::wstring old = L"T" + std::to_wstring(number);
  const std::wstring next = L"T" + std::to_wstring(number + 1);
  return {L"cancel " + old, L"close " + old, L"timer " + next,
          Wake(next.c_str(), kPowerOff, due)};
}
std::vector<std::wstring> Concatenated(std::initializer_list<std::vector<std::wstring>> parts) {
  std::vector<std::wstring> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Sleep ends the request (and a computer woken by the timer has no user to keep it up):
// every wake while armed takes it again, the count follows the clock at once, not a tick
// later, and the wake timer is set again for the moment the count now sees. Windows'
// second notice of one wake is no second wake. The form waits hidden in the tray.
TEST(KeepAwake, AWakeWhileArmedHoldsAgainAndFollowsTheClockAtOnce) {
  struct Row {
    const char* name;
    Answers answers;
    std::vector<WPARAM> events;
    std::int64_t sleptMs;
    const wchar_t* count;
    std::vector<std::wstring> calls;  // after the arming
  } rows[] = {
      {"woken by the timer", kGranted, {PBT_APMRESUMEAUTOMATIC}, 30 * kMinuteMs, L"1800",
       Concatenated({HeldAgain(1), TimerAgain(1, L"2025-06-23 18:57:30.000 UTC")})},
      // Windows tells of a wake by a person twice: each notice takes the hold and the
      // timer again, one of each at a time; the second is no second wake.
      {"woken by a person", kGranted, {PBT_APMRESUMEAUTOMATIC, PBT_APMRESUMESUSPEND},
       30 * kMinuteMs, L"1800",
       Concatenated({HeldAgain(1), TimerAgain(1, L"2025-06-23 18:57:30.000 UTC"), HeldAgain(2),
               TimerAgain(2, L"2025-06-23 18:57:30.000 UTC")})},
      {"the older way (and Wine)", kCreateFails, {PBT_APMRESUMESUSPEND}, 30 * kMinuteMs,
       L"1800",
       Concatenated({{kStateOff, Create(kPowerOff), kStateOn},
               TimerAgain(1, L"2025-06-23 18:57:30.000 UTC")})},
      // The warnings' two minutes from the wake: the timer at their end.
      {"after the moment: both warnings again", kGranted, {PBT_APMRESUMEAUTOMATIC},
       120 * kMinuteMs, L"120",
       Concatenated({HeldAgain(1), TimerAgain(1, L"2025-06-23 20:01:59.250 UTC")})},
      {"going to sleep: left to Windows", kGranted, {PBT_APMSUSPEND}, 0, L"3600", {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Recorder calls(r.answers);
    FormFixture f(2025, 6, 23, 21, 0, 0, 250);
    calls.Install();
    CheckAction(f.form, 1);
    Choose(f.form, 2025, 6, 23, 22, 0);
    f.form->btn_doit->Click();
    ASSERT_EQ(f.form->lbl_ostvr->Caption(), L"3600");
    ASSERT_EQ(calls.log.back(), Wake(L"T1", kPowerOff, L"2025-06-23 18:57:30.000 UTC"));
    vcl::Application()->Minimize();
    ASSERT_FALSE(IsWindowVisible(f.form->Handle()));
    const size_t armedCalls = calls.log.size();

    f.clock.Advance(r.sleptMs);
    for (WPARAM event : r.events) FormFixture::BroadcastPower(event);

    EXPECT_EQ(f.form->lbl_ostvr->Caption(), r.count);
    if (std::wstring(r.count) != L"3600") {
      EXPECT_NE(f.form->ctic->Hint().find(std::wstring(L"осталось ") + r.count + L"сек."),
                std::wstring::npos)
          << "the tray still tells the old count";
    }
    EXPECT_EQ(std::vector<std::wstring>(calls.log.begin() + armedCalls, calls.log.end()),
              r.calls);
    EXPECT_TRUE(calls.Held());
    EXPECT_EQ(calls.timers, 1) << "one wake timer at a time";
    EXPECT_TRUE(f.form->tm_act->Enabled());
    EXPECT_TRUE(f.powerCalls.empty());

    f.form->cticClick(nullptr);
    f.form->BitBtn_canc->Click();
    EXPECT_FALSE(calls.Held());
    EXPECT_EQ(calls.timers, 0);
  }
}

// The wake timer follows the moment: a second sleep after the timer's wake (the lid
// closed again during the warnings) is woken from at the warnings' end; a zone change
// moves it either way, told by WM_TIMECHANGE or found by the next tick; a clock set moves
// the absolute timer by itself. A restart has no timer to move. Armed at 21:00:00.250
// for 22:00 (19:00 UTC).
TEST(WakeTimer, SetAgainAfterEachWakeAndEachChangeOfTheClockOrZone) {
  auto timeChange = [] { SendMessageW(vcl::Application()->Handle(), WM_TIMECHANGE, 0, 0); };
  auto zone = [](FormFixture& f, LONG bias) {
    TIME_ZONE_INFORMATION z{};
    z.Bias = bias;
    f.clock.SetZone(z);
  };
  auto tick = [](FormFixture& f) {
    f.TickCountdown();
  };
  // Woken by the timer 150 s before the moment, then 30 ticks, then the second sleep.
  auto twoSleeps = [tick](FormFixture& f, bool broadcast) {
    f.clock.Advance(57 * kMinuteMs + 30 * 1000);
    FormFixture::BroadcastPower(PBT_APMRESUMEAUTOMATIC);
    EXPECT_EQ(f.form->lbl_ostvr->Caption(), L"150");
    for (int i = 0; i < 30; ++i) tick(f);
    EXPECT_EQ(f.form->lbl_ostvr->Caption(), L"120");
    f.clock.Advance(10 * kMinuteMs);
    if (broadcast) {
      FormFixture::BroadcastPower(PBT_APMRESUMEAUTOMATIC);
    } else {
      tick(f);
    }
    EXPECT_EQ(f.form->lbl_ostvr->Caption(), L"120");
  };
  struct Row {
    const char* name;
    int radio;
    std::function<void(FormFixture&)> step;
    std::vector<std::wstring> calls;  // after the arming
  } rows[] = {
      {"a second sleep after the timer's wake", 1, [&](FormFixture& f) { twoSleeps(f, true); },
       Concatenated({HeldAgain(1), TimerAgain(1, L"2025-06-23 19:00:00.000 UTC"), HeldAgain(2),
               TimerAgain(2, L"2025-06-23 19:09:59.250 UTC")})},
      {"a second sleep, found by the tick", 1, [&](FormFixture& f) { twoSleeps(f, false); },
       Concatenated({HeldAgain(1), TimerAgain(1, L"2025-06-23 19:00:00.000 UTC"), HeldAgain(2),
               TimerAgain(2, L"2025-06-23 19:10:00.250 UTC")})},
      {"the zone half an hour east, told", 1,
       [&](FormFixture& f) {
         zone(f, -210);
         timeChange();
       },
       TimerAgain(1, L"2025-06-23 18:27:30.000 UTC")},
      {"the zone half an hour east, found by the tick", 1,
       [&](FormFixture& f) {
         zone(f, -210);
         tick(f);
       },
       TimerAgain(1, L"2025-06-23 18:27:30.000 UTC")},
      // 22:00 there is half an hour later: the count and the timer wait for it.
      {"the zone half an hour west", 1,
       [&](FormFixture& f) {
         zone(f, -150);
         tick(f);
         timeChange();
         tick(f);
       },
       TimerAgain(1, L"2025-06-23 19:27:30.000 UTC")},
      // A timer due at an absolute moment moves with the clock itself: nothing to set.
      {"the clock set back ten minutes, told", 1,
       [&](FormFixture& f) {
         f.clock.Shift(-10 * kMinuteMs);
         timeChange();
       },
       {}},
      {"a restart has no timer", 2,
       [&](FormFixture& f) {
         f.clock.Advance(-10 * kMinuteMs);
         timeChange();
         tick(f);
       },
       {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Recorder calls(kGranted);
    FormFixture f(2025, 6, 23, 21, 0, 0, 250);
    calls.Install();
    CheckAction(f.form, r.radio);
    Choose(f.form, 2025, 6, 23, 22, 0);
    f.form->btn_doit->Click();
    ASSERT_EQ(f.form->lbl_ostvr->Caption(), L"3600");
    vcl::Application()->Minimize();
    const size_t armedCalls = calls.log.size();

    r.step(f);

    EXPECT_EQ(std::vector<std::wstring>(calls.log.begin() + armedCalls, calls.log.end()),
              r.calls);
    EXPECT_EQ(calls.timers, r.radio == 2 ? 0 : 1) << "one wake timer at a time";
    EXPECT_TRUE(f.form->tm_act->Enabled());
    f.form->cticClick(nullptr);
    f.form->BitBtn_canc->Click();
    EXPECT_EQ(calls.timers, 0);
  }
}

// Nothing is armed: a wake takes nothing and changes nothing on the form.
TEST(KeepAwake, AWakeInTheSetUpViewDoesNothing) {
  for (bool armedBefore : {false, true}) {
    SCOPED_TRACE(armedBefore ? "armed and cancelled before" : "never armed");
    Recorder calls(kGranted);
    FormFixture f(2025, 6, 23, 21, 0, 0, 250);
    calls.Install();
    CheckAction(f.form, 1);
    Choose(f.form, 2025, 6, 23, 22, 0);
    if (armedBefore) {
      f.form->btn_doit->Click();
      f.form->BitBtn_canc->Click();
    }
    const std::wstring count = f.form->lbl_ostvr->Caption();
    const size_t callsBefore = calls.log.size();
    const size_t shellBefore = f.shellCalls.size();

    f.clock.Advance(120 * kMinuteMs);
    FormFixture::BroadcastPower(PBT_APMRESUMEAUTOMATIC);
    FormFixture::BroadcastPower(PBT_APMRESUMESUSPEND);
    f.Pump();

    EXPECT_EQ(calls.log.size(), callsBefore);
    EXPECT_FALSE(calls.Held());
    EXPECT_EQ(f.form->lbl_ostvr->Caption(), count);
    EXPECT_EQ(ViewMismatches(f.form, View::SetUp), "");
    EXPECT_FALSE(f.form->tm_act->Enabled());
    EXPECT_EQ(f.shellCalls.size(), shellBefore);
    EXPECT_TRUE(f.powerCalls.empty());
    EXPECT_FALSE(f.TerminateRequested());
  }
}
