// Painting helpers for the controls that draw themselves: BeginPaint/EndPaint as a scope,
// an off-screen bitmap so that a control reaches the screen whole (no flicker), the
// painting messages of such a control, and theme handles that close themselves.
#pragma once

#include <windows.h>
#include <uxtheme.h>
#include <vssym32.h>

#include <functional>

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

// Whether the controls that draw themselves take the theme: IsAppThemed, asked at each
// paint; tests replace it to paint both ways in one process.
inline std::function<bool()>& VisualStylesSeam() {
  static std::function<bool()> fn = [] { return ::IsAppThemed() != FALSE; };
  return fn;
}

inline UniqueTheme OpenTheme(HWND hwnd, const wchar_t* classList) {
  return UniqueTheme(VisualStylesSeam()() ? ::OpenThemeData(hwnd, classList) : nullptr);
}

// The text colour the theme gives a part in a state: the theme's own background lies
// under it, so the system colours (which may be a dark scheme's) do not fit there.
// Where the part has none, the theme's own colour of `sysColorIndex`.
inline COLORREF ThemeTextColor(HTHEME theme, int part, int state, int sysColorIndex) {
  COLORREF colour = 0;
  if (SUCCEEDED(::GetThemeColor(theme, part, state, TMT_TEXTCOLOR, &colour))) return colour;
  return ::GetThemeSysColor(theme, sysColorIndex);
}

// Whether text of one colour can be read on the other: their brightness differs by at
// least 125 of 255, the usual measure of colour visibility.
inline bool ColorsStandApart(COLORREF a, COLORREF b) {
  const auto brightness = [](COLORREF c) {
    return (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000;
  };
  const int difference = brightness(a) - brightness(b);
  return difference >= 125 || difference <= -125;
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
