/*
 * Copies a window's client area into 32-bit pixels and measures colours in rectangles of the copy.
 * Both readers go through Capture, which makes the bitmap and lets its caller fill it, from the
 * screen or by the window's own painting. A failed capture stays an empty picture, in which the
 * measuring methods find nothing.
 */
#include "tools/driver/Pixels.h"

#include <map>

#include "lib/vcl/Handles.h"
#include "lib/vcl/PaintBuffer.h"

int Pixels::Count(std::uint32_t rgb, const RECT& rect) const {
  const RECT r = Within(rect);
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += At(x, y) == rgb;
  return n;
}

std::uint32_t Pixels::MostCommon(const RECT& rect) const {
  const RECT r = Within(rect);
  std::map<std::uint32_t, int> counts;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) ++counts[At(x, y)];
  if (counts.empty()) return 0;
  // On a tie the lowest colour value wins, since the map is ordered and max_element keeps the
  // first maximum.
  return std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
           return a.second < b.second;
         })->first;
}

Pixels::Ink Pixels::InkOf(const RECT& rect) const {
  const RECT r = Within(rect);
  const std::uint32_t back = MostCommon(r);
  Ink ink;
  for (int y = r.top; y < r.bottom; ++y) {
    int inRow = 0;
    // On white (brightness 255), a grey of 192 differs by 63 and counts; one of 200 differs by 55
    // and does not.
    for (int x = r.left; x < r.right; ++x) inRow += StandsOut(At(x, y), back);
    ink.pixels += inRow;
    ink.rows += inRow > 0;
  }
  return ink;
}

namespace {

// The client area's size, a bitmap of it selected into a memory DC, `draw` filling it.
template <typename Draw>
Pixels Capture(HWND hwnd, HDC compatibleWith, Draw draw) {
  Pixels result;
  RECT client{};
  if (!GetClientRect(hwnd, &client) || client.right <= 0 || client.bottom <= 0) return result;
  vcl::UniqueMemDC dc(CreateCompatibleDC(compatibleWith));
  std::uint32_t* bits = nullptr;
  vcl::UniqueBitmap bitmap =
      dc ? vcl::CreatePixelBitmap(dc.get(), client.right, client.bottom, &bits) : vcl::UniqueBitmap();
  if (!bitmap || !bits) return result;
  {
    vcl::UniqueSelection select = vcl::SelectScoped(dc.get(), bitmap.get());
    draw(dc.get(), client.right, client.bottom);
    // GDI may batch drawing calls; the flush completes them before the bits are read directly.
    GdiFlush();
  }
  result.width = client.right;
  result.height = client.bottom;
  result.pixels.assign(bits, bits + static_cast<std::size_t>(client.right) * client.bottom);
  return result;
}

}  // namespace

Pixels ScreenPixelsOf(HWND hwnd) {
  vcl::UniqueWindowDC screen = vcl::GetDCScoped(nullptr);
  if (!screen) return {};
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  return Capture(hwnd, screen.get(), [&](HDC dc, int width, int height) {
    // Copied from the whole screen, so a window lying over this one is in the picture too.
    BitBlt(dc, 0, 0, width, height, screen.get(), origin.x, origin.y, SRCCOPY);
  });
}

Pixels PrintedPixelsOf(HWND hwnd) {
  return Capture(hwnd, nullptr, [&](HDC dc, int, int) {
    SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  });
}
