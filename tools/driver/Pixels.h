// A window's client area as pixels, for the tests that look at what the program drew: the
// one reader of pictures for the unit, form and end-to-end tests and their probes.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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
  // The rectangle cut to the picture, so that a rectangle reaching past it reads no
  // pixel that is not there.
  RECT Within(const RECT& r) const {
    return RECT{std::max(r.left, 0L), std::max(r.top, 0L),
                std::min(r.right, static_cast<LONG>(width)),
                std::min(r.bottom, static_cast<LONG>(height))};
  }
  // How many pixels of the colour lie in the rectangle.
  int Count(std::uint32_t rgb, const RECT& r) const;
  // The colour most pixels of the rectangle have: what the rest is drawn on. 0 for none.
  std::uint32_t MostCommon(const RECT& r) const;

  // Brightness of a 0x00RRGGBB colour, 0 to 255, weighted as the eye sees the three.
  static int Luma(std::uint32_t rgb) {
    return static_cast<int>(((rgb >> 16 & 0xFF) * 3 + (rgb >> 8 & 0xFF) * 6 + (rgb & 0xFF)) / 10);
  }
  // Whether a pixel stands out clearly from what it lies on, whatever the two hues are.
  static bool StandsOut(std::uint32_t rgb, std::uint32_t back) {
    return std::abs(Luma(rgb) - Luma(back)) > 60;
  }

  // Ink: the pixels of a rectangle that stand out from its most common colour, and in how
  // many rows they lie (text and arrows span several rows, a frame line one or two).
  struct Ink {
    int pixels = 0;
    int rows = 0;
  };
  Ink InkOf(const RECT& r) const;
};

// As it stands on the screen now (a window of any process); empty when it cannot be read.
Pixels ScreenPixelsOf(HWND hwnd);
// As the window paints itself into a bitmap (WM_PRINTCLIENT): a window of this process.
Pixels PrintedPixelsOf(HWND hwnd);
