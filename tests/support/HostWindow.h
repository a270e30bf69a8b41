// A plain visible top-level window to put one control on, a message pump for tests
// that need timers and posted messages delivered, and an off-screen render of a
// control (WM_PRINTCLIENT) whose pixels a test can read.
//
//   HostWindow host;
//   control->SetParentWindow(host.Handle());
//   control->HandleNeeded();
//   PumpMessages(500);
//   RenderedPixels pixels = RenderClient(control->Handle());
#pragma once

#include <windows.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

class HostWindow {
 public:
  explicit HostWindow(int left = 100, int top = 100, int width = 480, int height = 360) {
    static const wchar_t kClass[] = L"TishannikTestHost";
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    if (!GetClassInfoExW(GetModuleHandleW(nullptr), kClass, &wc)) {
      wc.cbSize = sizeof(wc);
      wc.lpfnWndProc = DefWindowProcW;
      wc.hInstance = GetModuleHandleW(nullptr);
      wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
      wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
      wc.lpszClassName = kClass;
      RegisterClassExW(&wc);
    }
    hwnd_ = CreateWindowExW(0, kClass, L"test", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, left, top,
                            width, height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!hwnd_) throw std::runtime_error("HostWindow: CreateWindowExW failed");
  }
  ~HostWindow() { DestroyWindow(hwnd_); }
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;
  HWND Handle() const { return hwnd_; }

 private:
  HWND hwnd_ = nullptr;
};

// Dispatches the thread's messages (timers included) for about `ms` milliseconds.
inline void PumpMessages(DWORD ms) {
  const DWORD end = GetTickCount() + ms;
  for (;;) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    const auto left = static_cast<LONG>(end - GetTickCount());
    if (left <= 0) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left), QS_ALLINPUT);
  }
}

// Top-level windows of `className` of this thread (Wine lists message-only ones too).
inline int ThreadWindowsOfClass(const wchar_t* className) {
  int n = 0;
  for (HWND w = FindWindowExW(nullptr, nullptr, className, nullptr); w;
       w = FindWindowExW(nullptr, w, className, nullptr)) {
    n += GetWindowThreadProcessId(w, nullptr) == GetCurrentThreadId();
  }
  return n;
}

// The client area of a window as drawn by its WM_PRINTCLIENT, in 0x00RRGGBB pixels.
struct RenderedPixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // top-down rows

  std::uint32_t At(int x, int y) const { return pixels[y * width + x]; }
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

inline RenderedPixels RenderClient(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  RenderedPixels out;
  out.width = client.right;
  out.height = client.bottom;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = out.width;
  info.bmiHeader.biHeight = -out.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  if (!bitmap || !dc) throw std::runtime_error("RenderClient: no bitmap");
  HGDIOBJ old = SelectObject(dc, bitmap);
  SendMessageW(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  GdiFlush();
  const auto* p = static_cast<const std::uint32_t*>(bits);
  out.pixels.reserve(static_cast<std::size_t>(out.width) * out.height);
  for (int i = 0; i < out.width * out.height; ++i) out.pixels.push_back(p[i] & 0xFFFFFF);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
  return out;
}
