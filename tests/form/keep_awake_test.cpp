// The computer is kept awake from the arming until the countdown ends in any way: one
// request at a time, the system kind and never the display, a reason naming the action
// and the moment, released before the action, on cancel, close and session end; the
// older execution state where the power requests are missing or refused; and a
// countdown that runs as before when neither is granted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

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
  bool action = true;         // false: the power action is refused
};

const Answers kGranted;
const Answers kVista{false};
const Answers kCreateFails{true, false};
const Answers kSetRefused{true, true, false};
const Answers kNothingGranted{true, false, true, false};
const Answers kVistaStateRefused{false, true, true, false};
const Answers kActionRefused{true, true, true, true, false};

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

std::wstring Number(HANDLE h) {
  const INT_PTR v = reinterpret_cast<INT_PTR>(h);
  if (v > 0x7000 && v <= 0x7100 && v % 4 == 0) return std::to_wstring((v - 0x7000) / 4);
  return L"other";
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
    // The privilege step closes its token through the same function: only requests count.
    api.closeHandle = [this](HANDLE h) -> BOOL {
      if (Number(h) != L"other") {
        log.push_back(L"close " + Number(h));
        --open;
      }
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
  bool stateHeld = false;  // the thread's execution state keeps the system awake

  bool Held() const { return open > 0 || stateHeld; }

 private:
  Answers answers_;
  int created_ = 0;
};

enum class Step { Arm, Cancel, Escape, ToZero, ToTray, Close, SessionEndCancelled, SessionEnd };

// Esc on the control that has the focus, through the message loop.
void PressEscape(FormFixture& f) {
  HWND target = GetFocus();
  if (!target || !IsChild(f.form->Handle(), target)) target = f.form->Handle();
  const UINT scan = MapVirtualKeyW(VK_ESCAPE, MAPVK_VK_TO_VSC);
  PostMessageW(target, WM_KEYDOWN, VK_ESCAPE, 1 | (scan << 16));
  PostMessageW(target, WM_KEYUP, VK_ESCAPE, 1 | (scan << 16) | (1u << 30) | (1u << 31));
  f.Pump();
}

const wchar_t kMoment[] = L"23.06.2025 22:00:00";

std::wstring Create(const wchar_t* reason) {
  return std::wstring(L"create v0 flags 1 \"Тишанник: ") + reason + L" " + kMoment + L"\"";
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
  const Case cases[] = {
      {"arm then cancel", kGranted, 1, {S::Arm, S::Cancel},
       {Create(kPowerOff), L"set 1 system", L"clear 1 system", L"close 1"}},
      {"arm, Esc, arm again, cancel: one at a time", kGranted, 1,
       {S::Arm, S::Escape, S::Arm, S::Cancel},
       {Create(kPowerOff), L"set 1 system", L"clear 1 system", L"close 1", Create(kPowerOff),
        L"set 2 system", L"clear 2 system", L"close 2"}},
      {"the count reaches 0: released before the action", kGranted, 2, {S::Arm, S::ToZero},
       {Create(kRestart), L"set 1 system", L"clear 1 system", L"close 1",
        L"ExitWindowsEx 0x00000012"}},
      {"the window closed while armed", kGranted, 3, {S::Arm, S::Close},
       {Create(kHibernate), L"set 1 system", L"clear 1 system", L"close 1"}},
      // A session end that another program refused leaves the countdown running.
      {"the session ends", kGranted, 1, {S::Arm, S::SessionEndCancelled, S::SessionEnd},
       {Create(kPowerOff), L"set 1 system", L"clear 1 system", L"close 1"}},
      {"the session ends while the window is in the tray", kGranted, 2,
       {S::Arm, S::ToTray, S::SessionEnd},
       {Create(kRestart), L"set 1 system", L"clear 1 system", L"close 1"}},
      // The user is told of the refusal; the request is gone before the action all the same.
      {"the power action refused", kActionRefused, 1, {S::Arm, S::ToZero},
       {Create(kPowerOff), L"set 1 system", L"clear 1 system", L"close 1",
        L"ExitWindowsEx 0x00000018"}},
      {"Vista: no power requests", kVista, 1, {S::Arm, S::Cancel}, {kStateOn, kStateOff}},
      {"Vista: the count reaches 0", kVista, 3, {S::Arm, S::ToZero},
       {kStateOn, kStateOff, L"SetSystemPowerState 0"}},
      {"PowerCreateRequest fails", kCreateFails, 1, {S::Arm, S::ToZero},
       {Create(kPowerOff), kStateOn, kStateOff, L"ExitWindowsEx 0x00000018"}},
      {"PowerSetRequest refused: closed unset", kSetRefused, 2, {S::Arm, S::Close},
       {Create(kRestart), L"set 1 system", L"close 1", kStateOn, kStateOff}},
      {"nothing granted: the countdown runs as before", kNothingGranted, 1,
       {S::Arm, S::ToZero},
       {Create(kPowerOff), kStateOn, kStateOff, L"ExitWindowsEx 0x00000018"}},
      // A refusal is put back too: harmless, and no state can be left behind.
      {"Vista, nothing granted, cancel", kVistaStateRefused, 1, {S::Arm, S::Cancel},
       {kStateOn, kStateOff}},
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
          // Never a second request while one is held; the one held is owned.
          EXPECT_LE(calls.open, 1);
          EXPECT_EQ(vcl::LiveHandleCount() - handlesBefore, calls.open);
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
            f.clock.Advance(1000);
            f.form->tm_act->Tick();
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
    // Keeping awake is never the user's business; a refused action is.
    EXPECT_EQ(f.boxes.size(), c.answers.action ? 0u : 1u);
  }
}
