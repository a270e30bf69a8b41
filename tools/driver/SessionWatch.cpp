/*
 * Routes a window's messages to callbacks held in one process-wide SessionWatch. StartSessionWatch
 * must come first, as it fills that object and makes the window; timers and posted messages then
 * reach WatchProc only while RunSessionWatch pumps the same thread's queue.
 */
#include "tools/driver/SessionWatch.h"

#include <string>
#include <utility>

#include "tools/driver/Output.h"
#include "tools/driver/ProgramDriver.h"

namespace {

constexpr UINT_PTR kPollTimer = 1;
constexpr UINT_PTR kGiveUpTimer = 2;
constexpr UINT kRunInLoop = WM_APP + 1;

SessionWatch g_watch;

LRESULT CALLBACK WatchProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER:
      if (wp == kGiveUpTimer) {
        Say("gave up");
        ::ExitProcess(3);
      }
      if (wp == kPollTimer && g_watch.poll) g_watch.poll();
      return 0;
    case kRunInLoop:
      if (g_watch.inLoop) g_watch.inLoop();
      return 0;
    case WM_QUERYENDSESSION:
      if (g_watch.queryEndSession) g_watch.queryEndSession(lp);
      // TRUE agrees to the session end; WM_ENDSESSION follows with the outcome, its wParam zero if
      // the end was called off.
      return TRUE;
    case WM_ENDSESSION:
      Say("WM_ENDSESSION wParam=" + std::to_string(wp) + " lParam=" + std::to_string(lp));
      return 0;
    default:
      return ::DefWindowProcW(hwnd, msg, wp, lp);
  }
}

}  // namespace

HWND StartSessionWatch(const wchar_t* className, UINT giveUpMs, SessionWatch watch) {
  // Set before the window exists, so WatchProc finds the callbacks from its first message.
  g_watch = std::move(watch);
  HWND hwnd = ProgramDriver::CreateSessionWatchWindow(className, WatchProc);
  if (!hwnd) {
    Say("no watch window, error " + std::to_string(::GetLastError()));
    return nullptr;
  }
  ::SetTimer(hwnd, kGiveUpTimer, giveUpMs, nullptr);
  return hwnd;
}

// A repeated call resets the same timer to the new interval instead of adding a second.
void StartPolling(HWND watch, UINT ms) { ::SetTimer(watch, kPollTimer, ms, nullptr); }

// Posting returns at once; inLoop runs later, when the loop dispatches the message.
void RunInLoop(HWND watch) { ::PostMessageW(watch, kRunInLoop, 0, 0); }

int RunSessionWatch() {
  MSG msg;
  // GetMessageW gives 0 for WM_QUIT and -1 on error; both end the loop.
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  Say("message loop ended");
  return 4;
}
