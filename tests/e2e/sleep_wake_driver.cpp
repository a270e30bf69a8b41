// Drives the real program through a sleep that Wine cannot have: arms power off for a
// whole minute ahead, minimises the window into the tray and says "freeze" once the count
// is at or below the given number; sleep_wake_session_end.sh then stops every process of
// the prefix (this one too) with SIGSTOP and lets them go later. This driver sees the gap
// in its own clock as a computer sees a wake, and sends the resume broadcast, as Windows
// does. It then watches the count, the balloons of Wine's notification area and the
// session end. Run only in a Wine prefix of its own: the power off ends every process of it.
//
// Usage: sleep_wake_driver <minimum lead in s> <freeze at count>
// Writes one line per event, unbuffered:
//   ready / target <unix ms> / armed <count> / minimised / freeze at <count> /
//   woke <ms after the target> after <frozen ms> / count <n> /
//   balloon at count <n> / WM_QUERYENDSESSION at <ms after the target> <ms after the wake>
//   / WM_ENDSESSION ... / FAIL ...
// Exit codes of its own: 2 set-up failed, 3 nothing ended it in time.
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

#include "tools/driver/ControlIds.h"
#include "tools/driver/Output.h"
#include "tools/driver/ProgramDriver.h"
#include "tools/driver/SessionWatch.h"

namespace {

constexpr UINT kPollMs = 100;
constexpr UINT kGiveUpMs = 600000;
// A poll this late means that this process was stopped: the stand-in for a sleep.
constexpr ULONGLONG kFrozenMs = 5000;

ProgramDriver g_program;
std::int64_t g_targetMs = 0;  // local
std::int64_t g_freezeAt = 0;
bool g_frozenSaid = false;
ULONGLONG g_lastPoll = 0;
std::int64_t g_wokeMs = -1;  // local
std::wstring g_lastCount;
bool g_balloonShown = false;

std::int64_t Count() { return ProgramDriver::Number(g_program.Text(ids::lbl_ostvr)); }

// Milliseconds since 1970 UTC, for the script's own clock.
std::int64_t UnixMsOf(std::int64_t localMs) {
  constexpr std::int64_t k1970Ms = 11644473600000LL;  // since 1601, as NowUtcMs counts
  return ProgramDriver::NowUtcMs() - k1970Ms + (localMs - ProgramDriver::NowLocalMs());
}

BOOL CALLBACK FindBalloon(HWND hwnd, LPARAM found) {
  wchar_t cls[64] = {};
  ::GetClassNameW(hwnd, cls, 64);
  if (std::wstring(cls) == TOOLTIPS_CLASSW && ::IsWindowVisible(hwnd) &&
      (::GetWindowLongW(hwnd, GWL_STYLE) & TTS_BALLOON)) {
    *reinterpret_cast<bool*>(found) = true;
    return FALSE;
  }
  return TRUE;
}

// A balloon of Wine's notification area on screen: its tooltip window in balloon style.
bool BalloonShown() {
  bool shown = false;
  ::EnumWindows(FindBalloon, reinterpret_cast<LPARAM>(&shown));
  return shown;
}

void Poll() {
  const ULONGLONG now = ::GetTickCount64();
  if (g_frozenSaid && g_wokeMs < 0 && now - g_lastPoll > kFrozenMs) {
    g_wokeMs = ProgramDriver::NowLocalMs();
    Say("woke " + std::to_string(g_wokeMs - g_targetMs) + " after " +
        std::to_string(now - g_lastPoll));
    ProgramDriver::BroadcastResume();
  }
  g_lastPoll = now;
  if (!::IsWindow(g_program.MainWindow())) return;
  const std::wstring count = g_program.Text(ids::lbl_ostvr);
  if (count != g_lastCount) {
    g_lastCount = count;
    Say("count " + Narrow(count));
  }
  if (!g_frozenSaid && Count() >= 0 && Count() <= g_freezeAt) {
    g_frozenSaid = true;
    Say("freeze at " + Narrow(count));
  }
  const bool balloon = BalloonShown();
  if (balloon && !g_balloonShown) Say("balloon at count " + Narrow(count));
  g_balloonShown = balloon;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) Fail("usage: sleep_wake_driver <minimum lead in s> <freeze at count>");
  const int leadSeconds = std::atoi(argv[1]);
  g_freezeAt = std::atoi(argv[2]);
  SessionWatch watch;
  watch.poll = Poll;
  watch.queryEndSession = [](LPARAM) {
    const std::int64_t now = ProgramDriver::NowLocalMs();
    Say("WM_QUERYENDSESSION at " + std::to_string(now - g_targetMs) + " " +
        std::to_string(g_wokeMs < 0 ? -1 : now - g_wokeMs));
  };
  HWND hwnd = StartSessionWatch(L"TishSleepWakeWatcher", kGiveUpMs, std::move(watch));
  if (!hwnd) return 2;
  Say("ready");
  if (!g_program.AttachShown(L"TForm1", 60000)) Fail(g_program.Problem());
  g_targetMs = g_program.ArmWholeMinuteAhead(leadSeconds * 1000);
  if (g_targetMs < 0) Fail(g_program.Problem());
  Say("target " + std::to_string(UnixMsOf(g_targetMs)));
  Say("armed " + std::to_string(Count()));
  if (!g_program.MinimiseToTray()) Fail(g_program.Problem());
  Say("minimised");
  g_lastPoll = ::GetTickCount64();
  StartPolling(hwnd, kPollMs);
  return RunSessionWatch();
}
