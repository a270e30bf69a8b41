// Where the real program's window opens, read from outside: starts the program, waits
// for its window, and prints one line with the display density, the screen, the work
// area of the window's monitor, the window's outer rectangle and whether it lies inside;
// then keeps the program open for a screenshot and closes it. Run by placement_cells.sh
// for each density and screen size.
//
//   placement_probe.exe <program.exe> [seconds to keep it open]
// Exit code 0: inside; 1: outside; 2: the program did not show its window.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/driver/ProgramDriver.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::printf("usage: placement_probe <program.exe> [seconds]\n");
    return 2;
  }
  const std::string path = argv[1];
  const int holdSeconds = argc > 2 ? std::atoi(argv[2]) : 3;

  ProgramDriver program;
  if (!program.Start(std::wstring(path.begin(), path.end())) ||
      !program.WaitForMainWindow(L"TForm1", 30000)) {
    std::printf("FAIL %s\n", program.Problem().c_str());
    return 2;
  }
  HWND main = program.MainWindow();
  // Shown and placed: the first paint is done.
  ProgramDriver::WaitFor([&] { return IsWindowVisible(main) != FALSE; }, 10000);
  Sleep(1500);

  HDC screenDc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screenDc, LOGPIXELSY);
  ReleaseDC(nullptr, screenDc);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof(monitor);
  GetMonitorInfoW(MonitorFromWindow(main, MONITOR_DEFAULTTONEAREST), &monitor);
  RECT window{}, client{};
  GetWindowRect(main, &window);
  GetClientRect(main, &client);
  const RECT& work = monitor.rcWork;
  const bool inside = window.left >= work.left && window.top >= work.top &&
                      window.right <= work.right && window.bottom <= work.bottom;
  const int designLeft = MulDiv(197, dpi, 96);
  const int designTop = MulDiv(110, dpi, 96);
  const bool atDesign = window.left == designLeft && window.top == designTop;
  std::printf(
      "dpi=%d screen=%ldx%ld work=%ld,%ld,%ld,%ld window=%ld,%ld,%ld,%ld (%ldx%ld, client "
      "%ldx%ld) %s, %s\n",
      dpi, monitor.rcMonitor.right - monitor.rcMonitor.left,
      monitor.rcMonitor.bottom - monitor.rcMonitor.top, work.left, work.top, work.right,
      work.bottom, window.left, window.top, window.right, window.bottom,
      window.right - window.left, window.bottom - window.top, client.right, client.bottom,
      inside ? "inside the work area" : "OUTSIDE the work area",
      atDesign ? "at the design place" : "moved from the design place");
  std::fflush(stdout);

  Sleep(static_cast<DWORD>(holdSeconds) * 1000);
  PostMessageW(main, WM_CLOSE, 0, 0);
  program.WaitExit(10000);
  return inside ? 0 : 1;
}
