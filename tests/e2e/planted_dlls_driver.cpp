// Works the real program the way people and screen readers do, for planted_dlls.sh, which
// started it beside DLLs planted under the names of system DLLs: each step below makes
// the program load what it loads only then (the accessibility objects, the shell's tray,
// the power functions), so that every load has happened by the end.
//   the calendar and the hour's spin button read as a screen reader reads them, the hour
//   stepped by its default action
//   minimised into the tray, and back by a click on the icon
//   armed a month ahead, cancelled, and the window closed
//
// Writes one line per step and "FAIL ..." on the first thing that does not work.
// Exit codes: 0 every step worked, 1 one did not.
#include <windows.h>
#include <oleacc.h>

#include <string>

#include "tools/driver/AccessibleReader.h"
#include "tools/driver/ControlIds.h"
#include "tools/driver/Output.h"
#include "tools/driver/ProgramDriver.h"

namespace {

ProgramDriver g_program;

constexpr UINT kTrayCallback = WM_APP + 0x54;  // the program's tray notifications
constexpr UINT kIconId = 1;

void ReadAsAScreenReader() {
  AccessibleReader calendar(g_program.Control(ids::Calendar1));
  if (FAILED(calendar.Status())) Fail("the calendar has no accessible object");
  const AccessibleItem whole = calendar.Item(0);
  if (FAILED(whole.result) || whole.role != ROLE_SYSTEM_LIST || whole.name.empty()) {
    Fail("the calendar does not read as a named list");
  }
  const long days = calendar.ChildCount();
  if (days < 28 || days > 31) Fail("the calendar has " + std::to_string(days) + " days");
  Say("calendar: " + std::to_string(days) + " days, chosen " + Narrow(whole.value));

  AccessibleReader hour(g_program.Control(ids::SpinButton3));
  const AccessibleItem spin = hour.Item(0);
  if (FAILED(spin.result) || spin.role != ROLE_SYSTEM_SPINBUTTON) {
    Fail("the hour's spin button does not read as one");
  }
  if (spin.value != g_program.Text(ids::lbl_hour)) Fail("the hour's spin button says another hour");
  const std::int64_t before = ProgramDriver::Number(spin.value);
  if (FAILED(hour.DoDefaultAction(1))) Fail("the hour's \"more\" did not act");
  const std::int64_t after = ProgramDriver::Number(g_program.Text(ids::lbl_hour));
  if (after != (before + 1) % 24) Fail("the hour did not step up");
  if (FAILED(hour.DoDefaultAction(2))) Fail("the hour's \"less\" did not act");
  Say("hour's spin button: " + Narrow(spin.value) + ", stepped up and back");
}

void ToTheTrayAndBack() {
  ::PostMessageW(g_program.MainWindow(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
  HWND tray = nullptr;
  if (!ProgramDriver::WaitFor(
          [&] {
            tray = g_program.TopLevelWindow(L"TishTrayIconWindow");
            return tray && !::IsWindowVisible(g_program.MainWindow());
          },
          10000)) {
    Fail("minimising did not put the program into the tray");
  }
  ::PostMessageW(tray, kTrayCallback, kIconId, WM_LBUTTONDOWN);
  ::PostMessageW(tray, kTrayCallback, kIconId, WM_LBUTTONUP);
  if (!ProgramDriver::WaitFor([] { return ::IsWindowVisible(g_program.MainWindow()) != FALSE; },
                              10000)) {
    Fail("a click on the tray icon did not bring the window back");
  }
  Say("tray and back");
}

void ArmAndCancel() {
  // A month ahead: nothing acts while the steps run, at any time of day.
  if (!g_program.Step(ids::SpinButton1, ids::lbl_Date, true)) Fail("the month did not step");
  g_program.Click(ids::btn_doit);
  if (!ProgramDriver::WaitFor([] { return g_program.InCountdownView(); }, 10000)) {
    Fail("arming showed no countdown");
  }
  g_program.Click(ids::BitBtn_canc);
  if (!ProgramDriver::WaitFor([] { return g_program.InSetUpView(); }, 10000)) {
    Fail("the cancel did not come back to the set-up view");
  }
  Say("armed and cancelled");
}

}  // namespace

int main() {
  ComApartment com;
  OnFail() = [] {
    if (::IsWindow(g_program.MainWindow())) ::PostMessageW(g_program.MainWindow(), WM_CLOSE, 0, 0);
  };
  Say("ready");
  if (!g_program.AttachShown(L"TForm1", 60000)) Fail(g_program.Problem());
  Say("started");
  ReadAsAScreenReader();
  ToTheTrayAndBack();
  ArmAndCancel();
  ::PostMessageW(g_program.MainWindow(), WM_CLOSE, 0, 0);
  const DWORD code = g_program.WaitExit(20000);
  if (code != 0) Fail("the program did not end with exit code 0 (" + std::to_string(code) + ")");
  Say("PASS");
  return 0;
}
