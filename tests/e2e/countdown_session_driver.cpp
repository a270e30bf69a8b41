// Drives the real program from the choice to the power request: finds its window, steps
// the minute (and hour) pickers to the next whole minute at least a few seconds ahead,
// presses the main button, minimises the window into the tray, and then watches the
// Wine session end with a hidden top-level window of its own. Run only in a Wine prefix
// of its own (countdown_session_end.sh): the request ends every process of the prefix.
//
// Writes one line per event to standard output, unbuffered, so that the lines survive
// the process being ended:
//   ready / target ... / armed <count> ... / minimised / count <n> /
//   WM_QUERYENDSESSION at <ms after the target> / program ended by itself with exit code
//   <n> / WM_ENDSESSION wParam=<n> / FAIL ...
// Exit codes of its own: 2 set-up failed, 3 nothing ended it in time, 5 a check failed.
#include <windows.h>

#include <cstdint>
#include <string>

#include "tools/driver/ControlIds.h"
#include "tools/driver/Output.h"
#include "tools/driver/ProgramDriver.h"

namespace {

constexpr UINT_PTR kPollTimer = 1;
constexpr UINT_PTR kGiveUpTimer = 2;
// Longer than any count armed here, shorter than the script's own limit.
constexpr UINT kGiveUpMs = 150000;
// The target is the first whole minute at least this far ahead when the button is pressed.
constexpr int kMinLeadMs = 5000;

ProgramDriver g_program;  // started by the script; its window and process
std::int64_t g_targetMs = 0;
std::wstring g_lastCount;


std::int64_t Count() { return ProgramDriver::Number(g_program.Text(ids::lbl_ostvr)); }

// Arms the first whole minute at least kMinLeadMs ahead and checks the count against it.
void ArmNextMinute() {
  const std::int64_t before = ProgramDriver::NowLocalMs();
  g_targetMs = g_program.ArmWholeMinuteAhead(kMinLeadMs);
  if (g_targetMs < 0) Fail(g_program.Problem());
  const std::int64_t count = Count();
  const std::int64_t after = ProgramDriver::NowLocalMs();
  Say("target in " + std::to_string(g_targetMs - before) + " ms");
  Say("armed " + std::to_string(count));
  // Seconds left when pressed (truncated, plus one), less what passed until the read:
  // the press came between `before` and `after`.
  if (count > (g_targetMs - before) / 1000 + 2 || count < (g_targetMs - after) / 1000 - 1)
    Fail("count " + std::to_string(count) + " does not match the target");
}

LRESULT CALLBACK WatchProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER:
      if (wp == kGiveUpTimer) {
        Say("gave up");
        ::ExitProcess(3);
      }
      if (wp == kPollTimer && ::IsWindow(g_program.MainWindow())) {
        const std::wstring count = g_program.Text(ids::lbl_ostvr);
        if (count != g_lastCount) {
          g_lastCount = count;
          Say("count " + Narrow(count));
        }
      }
      return 0;
    case WM_QUERYENDSESSION: {
      Say("WM_QUERYENDSESSION at " + std::to_string(ProgramDriver::NowLocalMs() - g_targetMs) +
          " ms after the target");
      // The program asks to terminate right after its request, so it ends by itself at
      // once; the session end would only kill it later (with exit code 0 as well).
      const DWORD code = g_program.WaitExit(3000);
      if (code != STILL_ACTIVE) {
        Say("program ended by itself with exit code " + std::to_string(code));
      } else {
        Say("program still running at the session end");
      }
      return TRUE;
    }
    case WM_ENDSESSION:
      // Keep running: the session end itself must end the process.
      Say("WM_ENDSESSION wParam=" + std::to_string(wp) + " lParam=" + std::to_string(lp));
      return 0;
    default:
      return ::DefWindowProcW(hwnd, msg, wp, lp);
  }
}

}  // namespace

int main() {
  HWND hwnd = ProgramDriver::CreateSessionWatchWindow(L"TishCountdownWatcher", WatchProc);
  if (!hwnd) return 2;
  ::SetTimer(hwnd, kGiveUpTimer, kGiveUpMs, nullptr);
  Say("ready");

  // The window shows its labels once it is visible.
  if (!g_program.AttachShown(L"TForm1", 60000)) Fail(g_program.Problem());
  ArmNextMinute();

  if (!g_program.MinimiseToTray()) Fail(g_program.Problem());
  Say("minimised");

  ::SetTimer(hwnd, kPollTimer, 200, nullptr);
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  Say("message loop ended");
  return 4;
}
