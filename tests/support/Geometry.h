// Rectangles as the tests place, compare and print them.
#pragma once

#include <windows.h>

#include <string>

// Design pixels (96 DPI) at a density.
inline int At(int designPixels, int dpi) { return MulDiv(designPixels, dpi, 96); }

// Where a window really is, in its parent's client coordinates (device pixels).
inline RECT InParent(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

inline bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

inline std::string Text(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
         std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}
