// Painting helpers for the controls that draw themselves: BeginPaint/EndPaint as a scope,
// an off-screen bitmap so that a control reaches the screen whole (no flicker), the
// painting messages of such a control, and theme handles that close themselves.
#pragma once

#include <windows.h>
#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>
#include <cstdint>
#include <functional>

#include "lib/vcl/Handles.h"
#include "lib/vcl/SystemDlls.h"

namespace vcl {

namespace detail {
inline void CloseTheme(HTHEME h) { uxtheme::CloseThemeData(h); }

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
  static std::function<bool()> fn = [] { return uxtheme::IsAppThemed() != FALSE; };
  return fn;
}

inline UniqueTheme OpenTheme(HWND hwnd, const wchar_t* classList) {
  return UniqueTheme(VisualStylesSeam()() ? uxtheme::OpenThemeData(hwnd, classList) : nullptr);
}

// Whether text of one colour can be read on the other: their brightness differs by at
// least 125 of 255, the usual measure of colour visibility.
inline int Brightness(COLORREF c) {
  return (GetRValue(c) * 299 + GetGValue(c) * 587 + GetBValue(c) * 114) / 1000;
}
inline bool ColorsStandApart(COLORREF a, COLORREF b) {
  const int difference = Brightness(a) - Brightness(b);
  return difference >= 125 || difference <= -125;
}

// A bitmap whose pixels can be read and written at `*bits`: 32 bits each (0x00RRGGBB),
// row by row from the top. Null, with `*bits` null, when it cannot be made.
inline UniqueBitmap CreatePixelBitmap(HDC dc, int width, int height, std::uint32_t** bits) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* memory = nullptr;
  UniqueBitmap bitmap(::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &memory, nullptr, 0));
  *bits = bitmap ? static_cast<std::uint32_t*>(memory) : nullptr;
  return bitmap;
}

// The mean colour of a themed part as the theme draws it (a small sample), or `fallback`
// where it cannot be drawn.
inline COLORREF ThemedFaceColor(HTHEME theme, int part, int state, COLORREF fallback) {
  constexpr int kSide = 24;
  std::uint32_t* pixels = nullptr;
  UniqueMemDC dc(::CreateCompatibleDC(nullptr));
  UniqueBitmap bitmap = dc ? CreatePixelBitmap(dc.get(), kSide, kSide, &pixels) : UniqueBitmap();
  if (!bitmap || !pixels) return fallback;
  UniqueSelection select = SelectScoped(dc.get(), bitmap.get());
  RECT r{0, 0, kSide, kSide};
  // A part with transparent edges shows the fallback there, as it would its parent.
  const std::uint32_t under = static_cast<std::uint32_t>(GetRValue(fallback)) << 16 |
                              static_cast<std::uint32_t>(GetGValue(fallback)) << 8 |
                              GetBValue(fallback);
  std::fill(pixels, pixels + kSide * kSide, under);
  if (FAILED(uxtheme::DrawThemeBackground(theme, dc.get(), part, state, &r, nullptr))) return fallback;
  ::GdiFlush();
  unsigned long red = 0, green = 0, blue = 0;
  for (int i = 0; i < kSide * kSide; ++i) {
    red += pixels[i] >> 16 & 0xFF;
    green += pixels[i] >> 8 & 0xFF;
    blue += pixels[i] & 0xFF;
  }
  constexpr unsigned long kCount = kSide * kSide;
  return RGB(red / kCount, green / kCount, blue / kCount);
}

// The text colour for a themed part in a state: the theme's own where it gives one (its
// face lies under it, so the scheme's colours, perhaps a dark scheme's, may not fit).
// Otherwise `schemeText` where it stands out from the part's face, else black or white,
// whichever does. `schemeFace` is what shows through a transparent part.
inline COLORREF ThemeTextColor(HTHEME theme, int part, int state, COLORREF schemeText,
                               COLORREF schemeFace) {
  COLORREF colour = 0;
  if (SUCCEEDED(uxtheme::GetThemeColor(theme, part, state, TMT_TEXTCOLOR, &colour))) return colour;
  const COLORREF face = ThemedFaceColor(theme, part, state, schemeFace);
  if (ColorsStandApart(schemeText, face)) return schemeText;
  return Brightness(face) >= 128 ? RGB(0, 0, 0) : RGB(255, 255, 255);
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
