// Window classes of our own, one way for all: each is registered once by name with a
// static window procedure, and each window is tied to its object as the Windows samples
// do it: the object's address is CreateWindowEx's last argument, WM_NCCREATE stores it
// in GWLP_USERDATA, and every later message finds it there.
#pragma once

#include <windows.h>

namespace vcl {

// Registers the class unless it is registered already (with the arrow cursor and no
// background brush: the windows paint themselves). Should Windows refuse it, creating a
// window of the class fails, and every caller reports that.
inline void RegisterWindowClass(const wchar_t* name, WNDPROC proc, UINT style = 0,
                                HICON icon = nullptr) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.hIcon = icon;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  ::RegisterClassExW(&wc);
}

// The object of a window of such a class; null before WM_NCCREATE and after the object
// let the window go (SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0)).
template <typename T>
T* WindowObject(HWND hwnd) {
  return reinterpret_cast<T*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// The same for the window procedure, which first stores the object at WM_NCCREATE.
template <typename T>
T* WindowObject(HWND hwnd, UINT msg, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    void* object = reinterpret_cast<const CREATESTRUCTW*>(lp)->lpCreateParams;
    ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
    return static_cast<T*>(object);
  }
  return WindowObject<T>(hwnd);
}

}  // namespace vcl
