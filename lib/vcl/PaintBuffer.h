// Painting helpers for the controls that draw themselves: BeginPaint/EndPaint as a scope,
// an off-screen bitmap so that a control reaches the screen whole (no flicker), and
// theme handles that close themselves.
#pragma once

#include <windows.h>
#include <uxtheme.h>

#include "lib/vcl/Handles.h"

namespace vcl {

namespace detail {
inline void CloseTheme(HTHEME h) { ::CloseThemeData(h); }
}  // namespace detail

// Null when visual styles are off (classic look, or Wine without a theme).
using UniqueTheme = UniqueHandle<HTHEME, detail::CloseTheme>;

inline UniqueTheme OpenTheme(HWND hwnd, const wchar_t* classList) {
  return UniqueTheme(IsAppThemed() ? ::OpenThemeData(hwnd, classList) : nullptr);
}

class ScopedPaint {
 public:
  explicit ScopedPaint(HWND hwnd) : hwnd_(hwnd), dc_(::BeginPaint(hwnd, &ps_)) {}
  ~ScopedPaint() { ::EndPaint(hwnd_, &ps_); }
  ScopedPaint(const ScopedPaint&) = delete;
  ScopedPaint& operator=(const ScopedPaint&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND hwnd_;
  PAINTSTRUCT ps_{};
  HDC dc_;
};

// The whole window including its frame, for drawing a themed border.
class ScopedWindowDC {
 public:
  explicit ScopedWindowDC(HWND hwnd) : hwnd_(hwnd), dc_(::GetWindowDC(hwnd)) {}
  ~ScopedWindowDC() {
    if (dc_) ::ReleaseDC(hwnd_, dc_);
  }
  ScopedWindowDC(const ScopedWindowDC&) = delete;
  ScopedWindowDC& operator=(const ScopedWindowDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
};

// Runs draw(dc) on an off-screen bitmap of the given size and copies the result to `dc`.
// Without memory for the bitmap it draws straight to `dc`: a flicker beats a blank control.
template <typename Draw>
void PaintBuffered(HDC dc, int width, int height, Draw&& draw) {
  if (width <= 0 || height <= 0) return;
  UniqueMemDC mem(::CreateCompatibleDC(dc));
  UniqueBitmap bitmap(mem ? ::CreateCompatibleBitmap(dc, width, height) : nullptr);
  if (!bitmap) {
    draw(dc);
    return;
  }
  ScopedSelect select(mem.get(), bitmap.get());
  draw(mem.get());
  ::BitBlt(dc, 0, 0, width, height, mem.get(), 0, 0, SRCCOPY);
}

}  // namespace vcl
