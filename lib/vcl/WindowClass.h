// Window classes of our own, one way for all: each is registered once by name, and each
// window is tied to its object as the Windows samples do it: the object's address is
// CreateWindowEx's last argument, WM_NCCREATE stores it in GWLP_USERDATA, every later
// message finds it there, and WM_NCDESTROY or the object's end lets the window go. No
// exception leaves a message handler: one boundary reports it.
#pragma once

#include <windows.h>

#include <exception>
#include <functional>

#include "lib/vcl/Handles.h"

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

// Where an exception goes that left a message handler or an event handler: the
// application sets its error box; tests may replace it. Without one, to the debugger.
using ExceptionHandlerFn = std::function<void(const std::exception& error)>;
inline ExceptionHandlerFn& ExceptionHandler() {
  static ExceptionHandlerFn handler;
  return handler;
}

inline void ReportException(const std::exception& error) {
  if (ExceptionHandler()) {
    ExceptionHandler()(error);
  } else {
    ::OutputDebugStringA(error.what());
  }
}

// Runs a message handler. Exceptions must not unwind through Windows' frames: one that
// leaves the handler is reported, and the message is answered with `onError`.
template <typename F>
LRESULT Guarded(F&& body, LRESULT onError = 0) {
  try {
    return body();
  } catch (const std::exception& error) {
    ReportException(error);
    return onError;
  }
}

// The base of an object with a window of an own class. T answers its messages in
// `LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp)` (private with this class a
// friend is enough), from WM_NCCREATE on, inside Guarded; what it does not handle it
// passes to DefWindowProcW. The window goes with the object, or earlier with its parent
// or owner (then hwnd_ is simply empty).
template <typename T>
class BaseWindow {
 public:
  BaseWindow(const BaseWindow&) = delete;
  BaseWindow& operator=(const BaseWindow&) = delete;

 protected:
  BaseWindow() = default;
  ~BaseWindow() { DestroyBoundWindow(); }

  // Registers the class on first use and creates the window tied to this object; null
  // when Windows refuses (GetLastError says why).
  HWND CreateBoundWindow(const wchar_t* className, UINT classStyle, HICON classIcon,
                         DWORD exStyle, const wchar_t* text, DWORD style, int x, int y,
                         int width, int height, HWND parent, HMENU menu) {
    RegisterWindowClass(className, &Proc, classStyle, classIcon);
    return ::CreateWindowExW(exStyle, className, text, style, x, y, width, height, parent, menu,
                             ::GetModuleHandleW(nullptr), static_cast<T*>(this));
  }

  // Lets the window go first, so that its last messages cannot reach an object being
  // destroyed, then destroys it.
  void DestroyBoundWindow() {
    if (!hwnd_) return;
    LetGo();
    hwnd_.reset();
  }

  // The window went without the object: Windows destroys windows with their parent or
  // owner, and the object must not destroy it again. An own window and a subclassed
  // system control end here at WM_NCDESTROY; a system control that is not subclassed,
  // when the control it sits in tells it its window goes with that control's.
  void WindowGone() {
    LetGo();
    hwnd_.release();
  }

  // The window, from WM_NCCREATE on: handlers see it before CreateWindowExW returns. A
  // system control's as soon as it is made.
  UniqueWindow hwnd_;

 private:
  void LetGo() {
    if (bound_) ::SetWindowLongPtrW(hwnd_.get(), GWLP_USERDATA, 0);
    bound_ = false;
  }

  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    T* self = nullptr;
    if (msg == WM_NCCREATE) {
      self = static_cast<T*>(reinterpret_cast<const CREATESTRUCTW*>(lp)->lpCreateParams);
      ::SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
      BaseWindow& base = *self;
      base.bound_ = true;
      base.hwnd_.reset(hwnd);
    } else {
      self = reinterpret_cast<T*>(::GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    }
    if (!self) return ::DefWindowProcW(hwnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
      static_cast<BaseWindow&>(*self).WindowGone();
      return ::DefWindowProcW(hwnd, msg, wp, lp);
    }
    return Guarded([&] { return self->HandleMessage(msg, wp, lp); });
  }

  bool bound_ = false;
};

}  // namespace vcl
