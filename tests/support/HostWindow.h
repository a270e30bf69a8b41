// A plain visible top-level window to put one control on, a message pump for tests
// that need timers and posted messages delivered, and an off-screen render of a
// control (WM_PRINTCLIENT) whose pixels a test can read.
//
//   HostWindow host;
//   control->SetParentWindow(host.Handle());
//   control->HandleNeeded();
//   PumpMessages(500);
//   Pixels pixels = RenderClient(control->Handle());
#pragma once

#include <windows.h>

#include <stdexcept>

#include "tools/driver/Pixels.h"
#include "tools/driver/ProgramDriver.h"

class HostWindow {
 public:
  explicit HostWindow(int left = 100, int top = 100, int width = 480, int height = 360) {
    static const wchar_t kClass[] = L"TishannikTestHost";
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    if (!GetClassInfoExW(GetModuleHandleW(nullptr), kClass, &wc)) {
      wc.cbSize = sizeof(wc);
      wc.lpfnWndProc = DefWindowProcW;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
      wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
      wc.lpszClassName = kClass;
      RegisterClassExW(&wc);
    }
    hwnd_ = CreateWindowExW(0, kClass, L"test", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, left, top,
                            width, height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!hwnd_) throw std::runtime_error("HostWindow: CreateWindowExW failed");
  }
  ~HostWindow() { DestroyWindow(hwnd_); }
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;
  HWND Handle() const { return hwnd_; }

 private:
  HWND hwnd_ = nullptr;
};

// Top-level windows of `className` of this thread (Wine lists message-only ones too).
inline int ThreadWindowsOfClass(const wchar_t* className) {
  int n = 0;
  for (HWND w = FindWindowExW(nullptr, nullptr, className, nullptr); w;
       w = FindWindowExW(nullptr, w, className, nullptr)) {
    n += GetWindowThreadProcessId(w, nullptr) == GetCurrentThreadId();
  }
  return n;
}

// The client area of a window as drawn by its WM_PRINTCLIENT; a test cannot go on
// without it.
inline Pixels RenderClient(HWND hwnd) {
  Pixels pixels = PrintedPixelsOf(hwnd);
  if (pixels.Empty()) throw std::runtime_error("RenderClient: no bitmap");
  return pixels;
}
