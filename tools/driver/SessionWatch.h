// How the session drivers watch the Wine session end: a hidden top-level window of their
// own (Windows tells top-level windows that the session ends), a time limit after which
// nothing has ended them, a poll of the program, and the message loop.
#pragma once

#include <windows.h>

#include <functional>

// What a driver does at each event; any may be empty. WM_ENDSESSION is said as
// "WM_ENDSESSION wParam=<n> lParam=<n>", and the driver keeps running after it: the
// session end itself must end it.
struct SessionWatch {
  std::function<void()> poll;                   // each poll (StartPolling)
  std::function<void()> inLoop;                 // once, from the loop (RunInLoop)
  std::function<void(LPARAM)> queryEndSession;  // before the answer TRUE
};

// The watch window of `className`, the events going to `watch` (one watch a process), and
// the time limit: when `giveUpMs` pass, the driver says "gave up" and exits with code 3.
// Null, said with the error, on failure.
HWND StartSessionWatch(const wchar_t* className, UINT giveUpMs, SessionWatch watch);
// Polls every `ms` from now on.
void StartPolling(HWND watch, UINT ms);
// Runs the watch's `inLoop` from inside the message loop, as the program's tick runs.
void RunInLoop(HWND watch);
// The message loop, until nothing is left to watch; then "message loop ended", code 4.
int RunSessionWatch();
