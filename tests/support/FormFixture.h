// The real TForm1, created from the program's own form description, with the clock,
// the regional settings, message boxes, the power calls and the shell's tray calls
// replaced by recorders, and the buttons' input timing (tick, double-click time and
// rectangle) fixed. One per test.
//
//   FormFixture f(2025, 6, 23, 21, 0, 0, 250);   // local now; Russian settings
//   f.form->btn_doit->Click();
//   EXPECT_EQ(f.form->lbl_ostvr->Caption(), L"5400");
//   EXPECT_TRUE(f.boxes.empty());
//   f.inputTickMs += f.doubleClickMs;           // a person's pause before the next press
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lib/rtl/FormatSettings.h"
#include "lib/vcl/Controls.h"
#include "lib/vcl/Dialogs.h"
#include "lib/vcl/TrayIcon.h"
#include "src/Unit1.h"
#include "src/Unit1Power.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScopedFormatSettings.h"
#include "tests/support/Seams.h"
#include "tests/support/ScopedOverride.h"

struct RecordedBox {
  HWND owner;
  std::wstring text;
  std::wstring caption;
  UINT style;
};

struct RecordedPowerCall {
  std::string function;  // "ExitWindowsEx", "SetSystemPowerState", "SetSuspendState"
  unsigned flags;        // ExitWindowsEx flags; SetSystemPowerState: suspend flag
};

struct RecordedShellCall {
  DWORD message;  // NIM_ADD, NIM_MODIFY, NIM_DELETE, ...
  NOTIFYICONDATAW data;
};

// The clock of the user's input, in the 32 bits of a message time. It stands still until
// a test moves it, and every input message posted afterwards carries the new time however
// late the queue reaches it: moving it leaves a stamp in the queue, ahead of what follows,
// and the buttons are told the time of the last stamp the loop has passed.
class InputClock : public vcl::BaseWindow<InputClock> {
 public:
  explicit InputClock(std::uint32_t startMs);
  InputClock& operator+=(unsigned ms);
  // The time of the input the loop is handling now.
  std::uint32_t MessageTime() const { return handled_; }

 private:
  friend class vcl::BaseWindow<InputClock>;
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
  std::uint32_t posted_;
  std::uint32_t handled_;
};

class FormFixture {
 public:
  FormFixture(int year, int month, int day, int hour = 12, int minute = 0, int second = 0,
              int msec = 0, const TIME_ZONE_INFORMATION& zone = FakeClock::UtcPlus3(),
              const wchar_t* locale = L"ru-RU");
  ~FormFixture();
  FormFixture(const FormFixture&) = delete;
  FormFixture& operator=(const FormFixture&) = delete;

  // Handles the window messages waiting now (paints, posted clicks).
  void Pump();
  // Runs the message loop for about `ms` milliseconds (real timers tick).
  void PumpFor(int ms);
  // A user's click on a control: posted button-down and button-up at its centre.
  void ClickControl(vcl::TControl* control);
  // Whether the application asked to terminate since the fixture began.
  bool TerminateRequested() const;
  // One tick of the countdown `afterMs` after the last: the clock moves on and tm_act
  // fires, as its timer would.
  void TickCountdown(std::int64_t afterMs = 1000);
  // A power broadcast (PBT_...) as Windows sends it to the top-level windows: the
  // application's window surely receives it, while the form may be hidden in the tray.
  static void BroadcastPower(WPARAM event);

  FakeClock clock;
  ScopedFormatSettings settings;
  TForm1* form = nullptr;
  std::vector<RecordedBox> boxes;
  std::vector<RecordedPowerCall> powerCalls;
  std::vector<RecordedShellCall> shellCalls;
  // What the shell answers a balloon request, and what Windows says of the user's
  // notifications (accepted unless a test says otherwise).
  bool refuseBalloons = false;
  // No notification area to be had (no taskbar running): every request fails.
  bool trayRefused = false;
  QUERY_USER_NOTIFICATION_STATE notificationState = QUNS_ACCEPTS_NOTIFICATIONS;
  HRESULT notificationResult = S_OK;
  // What the next message box does before it returns (e.g. press cancel).
  std::function<void(const RecordedBox&)> onBox;
  // The buttons' clock for the user's presses: it stands still until a test moves it, so
  // a press right after a button was shown falls within the double-click time. It starts
  // just short of the 32-bit wrap, which the presses of a test then cross.
  InputClock inputTickMs{0xFFFFFF00u};
  unsigned doubleClickMs = 500;
  SIZE doubleClickSize{4, 4};  // Windows' own default

 private:
  ScopedOverride<vcl::InputTimingSeam> inputTiming_{vcl::InputTiming()};
  ScopedOverride<vcl::MessageBoxFn> box_{vcl::MessageBoxSeam()};
  ScopedOverride<PowerApi> power_{PowerSeam()};
  ScopedOverride<vcl::ShellNotifyFn> shell_{vcl::ShellNotifySeam()};
  ScopedOverride<vcl::NotificationStateFn> notificationState_{vcl::NotificationStateSeam()};
};

// Esc pressed on the control that has the keyboard focus (the form when the focus lies
// elsewhere), handled by the message loop.
void PressEscape(FormFixture& f);
