// A window's client area as pixels, for the tests that look at what the program drew.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row by row from the top

  bool Empty() const { return pixels.empty(); }
  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF;
  }
  static std::uint32_t Rgb(COLORREF c) {
    return static_cast<std::uint32_t>(GetRValue(c)) << 16 | GetGValue(c) << 8 | GetBValue(c);
  }
  // How many pixels of the colour lie in the rectangle.
  int Count(std::uint32_t rgb, const RECT& r) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += At(x, y) == rgb;
    return n;
  }
};

// As it stands on the screen now (a window of any process); empty when it cannot be read.
Pixels ScreenPixelsOf(HWND hwnd);
// As the window paints itself into a bitmap (WM_PRINTCLIENT): a window of this process.
Pixels PrintedPixelsOf(HWND hwnd);
