// Drives the real program where the notification area refuses its icon (the script
// starts it with Wine's shell32 switched off, so Shell_NotifyIcon is not to be had, as
// while Windows' taskbar is not running): armed and minimised, it must wait on the
// taskbar with its button, still counting; a click on that button brings the window back,
// cancel works there, and closing ends it.
//
// Says READY once Wine's desktop with its taskbar is up (the script then starts the
// program, so that the desktop itself keeps its shell32), one line per step, then PASS.
// Exit codes: 0 passed, 1 a check failed, 77 skipped (the hour a clock change repeats).
#include <windows.h>

#include <cstdint>
#include <string>

#include "tests/support/TrayFromOutside.h"
#include "tools/driver/ControlIds.h"
#include "tools/driver/Output.h"
#include "tools/driver/ProgramDriver.h"

namespace {

ProgramDriver g_program;

std::int64_t Count() { return ProgramDriver::Number(g_program.Text(ids::lbl_ostvr)); }

}  // namespace

int main() {
  using namespace tray_from_outside;
  // Stepping the pickers must stay within the day and clear of a clock change.
  ProgramDriver::WaitOutsideOfDay(23 * 3600 + 54 * 60, 24 * 3600);
  ProgramDriver::WaitOutsideOfClockChange(6);
  if (ProgramDriver::InARepeatedHour(6)) {
    Say("SKIP the hour a clock change repeats");
    return 77;
  }
  if (!ProgramDriver::WaitFor([] { return FindWindowW(L"Shell_TrayWnd", nullptr) != nullptr; }, 30000)) {
    Fail("no taskbar on this desktop");
  }
  Say("READY");

  if (!g_program.AttachShown(L"TForm1", 60000)) Fail(g_program.Problem());
  OnFail() = [] { PostMessageW(g_program.MainWindow(), WM_CLOSE, 0, 0); };
  HWND main = g_program.MainWindow();
  HWND app = g_program.ApplicationWindow();
  if (!g_program.ArmMinutesAhead(5)) Fail(g_program.Problem());
  Say("armed: " + std::to_string(Count()));

  PostMessageW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  if (!ProgramDriver::WaitFor([&] { return !IsWindowVisible(main) && IsIconic(app); }, 10000)) {
    Fail("minimising did not minimise the window");
  }
  PumpMessages(500);
  if (HWND tray = TrayWindow(g_program); tray && IconInTray(tray)) {
    Fail("the shell took the icon: shell32 was not switched off for the program");
  }
  if (!IsWindowVisible(app)) Fail("minimised with no icon and no taskbar button: out of reach");
  HWND button = nullptr;
  if (!ProgramDriver::WaitFor([&] { return (button = TaskbarButton(app)) != nullptr; }, 5000)) {
    Fail("no button of the program on the taskbar");
  }
  const std::int64_t before = Count();
  if (before <= 0) Fail("no count");
  if (!ProgramDriver::WaitFor([&] { return Count() < before; }, 5000)) {
    Fail("the count stopped on the taskbar");
  }
  Say("minimised: on the taskbar with its button, no icon, counting " + std::to_string(Count()));

  RECT rc{};
  GetClientRect(button, &rc);
  ProgramDriver::ClickAt(button, rc.right / 2, rc.bottom / 2);
  if (!ProgramDriver::WaitFor([&] { return IsWindowVisible(main) != FALSE; }, 10000)) {
    Fail("the taskbar button did not bring the window back");
  }
  if (IsIconic(app)) Fail("the taskbar button stayed minimised");
  if (!(GetWindowLongPtrW(main, GWL_EXSTYLE) & WS_EX_TOPMOST)) Fail("not on top");
  if (!g_program.InCountdownView()) Fail("the countdown view was lost");
  Say("restored from the taskbar: counting " + std::to_string(Count()));

  g_program.Click(ids::BitBtn_canc);
  if (!ProgramDriver::WaitFor([] { return g_program.InSetUpView(); }, 10000)) {
    Fail("no set-up view after the cancel");
  }
  Say("cancelled");
  PostMessageW(main, WM_CLOSE, 0, 0);
  if (g_program.WaitExit(10000) != 0) Fail("the program did not end with exit code 0");
  Say("PASS");
  return 0;
}
