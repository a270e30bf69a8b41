// Functions of the system DLLs that are no KnownDLLs: the common controls and the themes.
// Windows takes a KnownDLL from the system folder always; any other DLL named in the import
// table it looks for first in the folder the program was started from (Downloads, say),
// where anyone may have left a file of that name, and the common controls, imported, load
// the themes the same way as they start. So the program imports neither: the first call
// of one of these loads its DLL from the system folder (the manifest still gives the
// common controls of version 6). Where a DLL or a function is missing, the call reports
// failure as the function itself would, and the caller goes on as it does then.
#pragma once

#include <windows.h>
#include <commctrl.h>
#include <uxtheme.h>

#include "lib/vcl/SystemLibrary.h"

namespace vcl {

namespace comctl32 {
// The first call of the common controls. They load the themes by name when they first
// draw (Wine's through a delayed import of its own, which no load flag reaches), and where
// Windows cannot be told to search the system folder only, a name is looked for in the
// program's folder first: the themes come first, from the system folder, and the name
// finds them in the process.
inline BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* classes) {
  SYSTEM_FUNCTION(L"uxtheme.dll", IsAppThemed);
  const auto fn = SYSTEM_FUNCTION(L"comctl32.dll", InitCommonControlsEx);
  return fn ? fn(classes) : FALSE;
}
inline BOOL SetWindowSubclass(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id, DWORD_PTR data) {
  const auto fn = SYSTEM_FUNCTION(L"comctl32.dll", SetWindowSubclass);
  return fn ? fn(hwnd, proc, id, data) : FALSE;
}
inline BOOL RemoveWindowSubclass(HWND hwnd, SUBCLASSPROC proc, UINT_PTR id) {
  const auto fn = SYSTEM_FUNCTION(L"comctl32.dll", RemoveWindowSubclass);
  return fn ? fn(hwnd, proc, id) : FALSE;
}
// Called only for a window that SetWindowSubclass subclassed, so it is there.
inline LRESULT DefSubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  const auto fn = SYSTEM_FUNCTION(L"comctl32.dll", DefSubclassProc);
  return fn ? fn(hwnd, msg, wp, lp) : ::DefWindowProcW(hwnd, msg, wp, lp);
}
}  // namespace comctl32

// Without a theme (no uxtheme, no theme function) the controls paint the classic way.
namespace uxtheme {
inline BOOL IsAppThemed() {
  const auto fn = SYSTEM_FUNCTION(L"uxtheme.dll", IsAppThemed);
  return fn ? fn() : FALSE;
}
inline HTHEME OpenThemeData(HWND hwnd, LPCWSTR classList) {
  const auto fn = SYSTEM_FUNCTION(L"uxtheme.dll", OpenThemeData);
  return fn ? fn(hwnd, classList) : nullptr;
}
inline HRESULT CloseThemeData(HTHEME theme) {
  const auto fn = SYSTEM_FUNCTION(L"uxtheme.dll", CloseThemeData);
  return fn ? fn(theme) : E_NOTIMPL;
}
inline HRESULT DrawThemeBackground(HTHEME theme, HDC dc, int part, int state, LPCRECT rect,
                                   LPCRECT clip) {
  const auto fn = SYSTEM_FUNCTION(L"uxtheme.dll", DrawThemeBackground);
  return fn ? fn(theme, dc, part, state, rect, clip) : E_NOTIMPL;
}
inline HRESULT GetThemeColor(HTHEME theme, int part, int state, int property, COLORREF* colour) {
  const auto fn = SYSTEM_FUNCTION(L"uxtheme.dll", GetThemeColor);
  return fn ? fn(theme, part, state, property, colour) : E_NOTIMPL;
}
inline BOOL IsThemeBackgroundPartiallyTransparent(HTHEME theme, int part, int state) {
  const auto fn = SYSTEM_FUNCTION(L"uxtheme.dll", IsThemeBackgroundPartiallyTransparent);
  return fn ? fn(theme, part, state) : FALSE;
}
inline HRESULT SetWindowTheme(HWND hwnd, LPCWSTR appName, LPCWSTR idList) {
  const auto fn = SYSTEM_FUNCTION(L"uxtheme.dll", SetWindowTheme);
  return fn ? fn(hwnd, appName, idList) : E_NOTIMPL;
}
}  // namespace uxtheme

}  // namespace vcl
