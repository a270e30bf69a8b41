// A window's client area as pixels, for the tests that look at what the program drew.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> data;  // 0x00RRGGBB, row by row from the top

  bool Empty() const { return data.empty(); }
  std::uint32_t At(int x, int y) const {
    return data[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF;
  }
};

// As it stands on the screen now (a window of any process); empty when it cannot be read.
Pixels ScreenPixelsOf(HWND hwnd);
// As the window paints itself into a bitmap (WM_PRINTCLIENT): a window of this process.
Pixels PrintedPixelsOf(HWND hwnd);
