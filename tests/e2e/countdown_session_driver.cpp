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
#include <utility>

#include "tools/driver/ControlIds.h"
#include "tools/driver/Output.h"
#include "tools/driver/ProgramDriver.h"
#include "tools/driver/SessionWatch.h"

namespace {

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

// The count, each time it changes.
void Poll() {
  if (!::IsWindow(g_program.MainWindow())) return;
  const std::wstring count = g_program.Text(ids::lbl_ostvr);
  if (count != g_lastCount) {
    g_lastCount = count;
    Say("count " + Narrow(count));
  }
}

void SessionEnds(LPARAM) {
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
}

}  // namespace

int main() {
  SessionWatch watch;
  watch.poll = Poll;
  watch.queryEndSession = SessionEnds;
  HWND hwnd = StartSessionWatch(L"TishCountdownWatcher", kGiveUpMs, std::move(watch));
  if (!hwnd) return 2;
  Say("ready");

  // The window shows its labels once it is visible.
  if (!g_program.AttachShown(L"TForm1", 60000)) Fail(g_program.Problem());
  ArmNextMinute();

  if (!g_program.MinimiseToTray()) Fail(g_program.Problem());
  Say("minimised");

  StartPolling(hwnd, 200);
  return RunSessionWatch();
}
