// The program's tray icon and taskbar button as another process sees them: whether the
// shell holds the icon, a click on it as the shell passes one on, and the button of
// Wine's taskbar for a window.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include "tools/driver/ProgramDriver.h"

namespace tray_from_outside {

constexpr UINT kCallbackMessage = WM_APP + 0x54;  // the program's tray notifications
constexpr UINT kIconId = 1;

// The hidden window that owns the icon; null before the icon first went to the tray.
inline HWND TrayWindow(const ProgramDriver& program) {
  return program.TopLevelWindow(L"TishTrayIconWindow");
}

// The shell accepts a change only for an icon it holds.
inline bool IconInTray(HWND trayWindow) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = trayWindow;
  data.uID = kIconId;
  return Shell_NotifyIconW(NIM_MODIFY, &data) != FALSE;
}

inline void ClickIcon(HWND trayWindow) {
  PostMessageW(trayWindow, kCallbackMessage, kIconId, WM_LBUTTONDOWN);
  PostMessageW(trayWindow, kCallbackMessage, kIconId, WM_LBUTTONUP);
}

// Wine's desktop makes each taskbar button a child button of its taskbar whose control
// ID is the handle of the window it stands for. Null where there is none (or no taskbar).
inline HWND TaskbarButton(HWND window) {
  HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
  if (!taskbar) return nullptr;
  for (HWND b = FindWindowExW(taskbar, nullptr, L"Button", nullptr); b;
       b = FindWindowExW(taskbar, b, L"Button", nullptr)) {
    if (GetWindowLongPtrW(b, GWLP_ID) == reinterpret_cast<LONG_PTR>(window)) return b;
  }
  return nullptr;
}

}  // namespace tray_from_outside
