// Painting helpers for the controls that draw themselves: BeginPaint/EndPaint as a scope,
// an off-screen bitmap so that a control reaches the screen whole (no flicker), the
// painting messages of such a control, and theme handles that close themselves.
#pragma once

#include <windows.h>
#include <uxtheme.h>

#include "lib/vcl/Handles.h"

namespace vcl {

namespace detail {
inline void CloseTheme(HTHEME h) { ::CloseThemeData(h); }

// BeginPaint's record, with the window that EndPaint gives it back to.
struct Paint {
  HWND hwnd;
  PAINTSTRUCT ps;
  operator HDC() const { return ps.hdc; }
};
inline void EndPaintRecord(const Paint& p) { ::EndPaint(p.hwnd, &p.ps); }
}  // namespace detail

// Null when visual styles are off (classic look, or Wine without a theme).
using UniqueTheme = UniqueHandle<HTHEME, detail::CloseTheme>;
using UniquePaint = UniqueHandle<detail::Paint, detail::EndPaintRecord>;

inline UniqueTheme OpenTheme(HWND hwnd, const wchar_t* classList) {
  return UniqueTheme(IsAppThemed() ? ::OpenThemeData(hwnd, classList) : nullptr);
}

inline UniquePaint BeginPaintScoped(HWND hwnd) {
  detail::Paint paint{hwnd, {}};
  ::BeginPaint(hwnd, &paint.ps);
  return UniquePaint(paint);
}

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
  UniqueSelection select = SelectScoped(mem.get(), bitmap.get());
  draw(mem.get());
  ::BitBlt(dc, 0, 0, width, height, mem.get(), 0, 0, SRCCOPY);
}

// The painting messages of a control that draws every pixel of its client area with
// draw(dc): WM_PAINT through the off-screen bitmap, WM_PRINTCLIENT straight into the DC
// it brings, WM_ERASEBKGND skipped. True when `msg` was one of them, with its result.
template <typename Draw>
bool HandlePaintMessage(HWND hwnd, UINT msg, WPARAM wp, Draw&& draw, LRESULT& result) {
  switch (msg) {
    case WM_ERASEBKGND:
      result = 1;  // WM_PAINT covers every pixel
      return true;
    case WM_PAINT: {
      UniquePaint paint = BeginPaintScoped(hwnd);
      RECT client{};
      ::GetClientRect(hwnd, &client);
      PaintBuffered(paint.get(), client.right, client.bottom, draw);
      result = 0;
      return true;
    }
    case WM_PRINTCLIENT:
      draw(reinterpret_cast<HDC>(wp));
      result = 0;
      return true;
    default:
      return false;
  }
}

}  // namespace vcl
