// One owning type for every kind of Windows resource: released exactly once, never copied.
// Plain handles are stored as they are; resources that need more to be released (the
// window a DC belongs to, the object a selection replaced, the paint record) are stored
// as a small record that converts to the handle it stands for.
#pragma once

#include <windows.h>

#include <atomic>
#include <utility>

namespace vcl {

// Live count of every resource owned through UniqueHandle, for leak checks in tests.
inline std::atomic<long>& LiveHandleCount() {
  static std::atomic<long> count{0};
  return count;
}

// H is a handle, or a record converting to one; a null handle means nothing is owned.
template <typename H, auto Close>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(H h) : h_(h) {
    if (h_) ++LiveHandleCount();
  }
  ~UniqueHandle() { reset(); }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : h_(std::exchange(other.h_, H{})) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      reset();
      h_ = std::exchange(other.h_, H{});
    }
    return *this;
  }
  const H& get() const { return h_; }
  explicit operator bool() const { return static_cast<bool>(h_); }
  void reset(H h = H{}) {
    if (h_) {
      Close(h_);
      --LiveHandleCount();
    }
    h_ = h;
    if (h_) ++LiveHandleCount();
  }
  H release() {
    if (h_) --LiveHandleCount();
    return std::exchange(h_, H{});
  }

 private:
  H h_{};
};

namespace detail {
inline void CloseKernel(HANDLE h) { ::CloseHandle(h); }
inline void DeleteGdi(HGDIOBJ h) { ::DeleteObject(h); }
inline void DestroyIconHandle(HICON h) { ::DestroyIcon(h); }
inline void DestroyWindowHandle(HWND h) { ::DestroyWindow(h); }
inline void DeleteMemDC(HDC h) { ::DeleteDC(h); }
inline void FreeLibraryHandle(HMODULE h) { ::FreeLibrary(h); }

// A DC of GetDC or GetWindowDC, with the window it goes back to.
struct WindowDC {
  HWND hwnd;
  HDC dc;
  operator HDC() const { return dc; }
};
inline void ReleaseWindowDC(const WindowDC& d) { ::ReleaseDC(d.hwnd, d.dc); }

// An object selected into a DC, remembered by the object it replaced.
struct Selection {
  HDC dc;
  HGDIOBJ previous;
  operator HGDIOBJ() const { return previous; }
};
inline void RestoreSelection(const Selection& s) { ::SelectObject(s.dc, s.previous); }
}  // namespace detail

using UniqueKernelHandle = UniqueHandle<HANDLE, detail::CloseKernel>;
using UniqueFont = UniqueHandle<HFONT, detail::DeleteGdi>;
using UniqueBitmap = UniqueHandle<HBITMAP, detail::DeleteGdi>;
using UniquePen = UniqueHandle<HPEN, detail::DeleteGdi>;
using UniqueBrush = UniqueHandle<HBRUSH, detail::DeleteGdi>;
using UniqueIcon = UniqueHandle<HICON, detail::DestroyIconHandle>;
using UniqueWindow = UniqueHandle<HWND, detail::DestroyWindowHandle>;
using UniqueMemDC = UniqueHandle<HDC, detail::DeleteMemDC>;
using UniqueModule = UniqueHandle<HMODULE, detail::FreeLibraryHandle>;
using UniqueWindowDC = UniqueHandle<detail::WindowDC, detail::ReleaseWindowDC>;
using UniqueSelection = UniqueHandle<detail::Selection, detail::RestoreSelection>;

// The client-area DC of a window (of the screen for null), released at scope end.
inline UniqueWindowDC GetDCScoped(HWND hwnd) {
  return UniqueWindowDC(detail::WindowDC{hwnd, ::GetDC(hwnd)});
}
// The DC of the whole window including its frame, released at scope end.
inline UniqueWindowDC GetWindowDCScoped(HWND hwnd) {
  return UniqueWindowDC(detail::WindowDC{hwnd, ::GetWindowDC(hwnd)});
}
// Selects an object into a DC for the scope and puts the old one back.
inline UniqueSelection SelectScoped(HDC dc, HGDIOBJ obj) {
  return UniqueSelection(detail::Selection{dc, ::SelectObject(dc, obj)});
}

}  // namespace vcl
