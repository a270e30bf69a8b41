// The yardstick for the program: the least a Win32 window program with the same job
// shape needs. One window, one static label, one 500 ms timer that hides and shows the
// label (as the blinking colon does), built with the program's own flags.
#include <windows.h>

namespace {

constexpr UINT_PTR kBlinkTimer = 1;
constexpr int kLabelId = 1;

LRESULT CALLBACK BaselineProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER:
      if (wp == kBlinkTimer) {
        HWND label = ::GetDlgItem(hwnd, kLabelId);
        ::ShowWindow(label, ::IsWindowVisible(label) ? SW_HIDE : SW_SHOW);
      }
      return 0;
    case WM_DESTROY:
      ::PostQuitMessage(0);
      return 0;
    default:
      return ::DefWindowProcW(hwnd, msg, wp, lp);
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = BaselineProc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"TishBaseline";
  if (!::RegisterClassW(&wc)) return 1;

  // The same client size as the program's window.
  RECT frame{0, 0, 403, 325};
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  ::AdjustWindowRect(&frame, style, FALSE);
  HWND hwnd =
      ::CreateWindowExW(0, wc.lpszClassName, L"Baseline", style, 197, 110, frame.right - frame.left,
                        frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
  if (!hwnd) return 1;
  if (!::CreateWindowExW(0, L"STATIC", L"Baseline", WS_CHILD | WS_VISIBLE, 16, 16, 200, 24, hwnd,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(kLabelId)), instance,
                         nullptr)) {
    return 1;
  }
  if (!::SetTimer(hwnd, kBlinkTimer, 500, nullptr)) return 1;
  ::ShowWindow(hwnd, show);
  ::UpdateWindow(hwnd);

  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return static_cast<int>(msg.wParam);
}
