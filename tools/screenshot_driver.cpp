// Drives the real program for scripts/screenshots and photographs it: the set-up view,
// the countdown view (armed a few minutes ahead with the minute spin button) and the tray
// icon with its tooltip. Each picture is taken from the screen, cropped to the window (or
// to the tray corner), and written as a BMP file; the script turns them into PNG files.
//
//   screenshot_driver.exe    writes screenshots\setup.bmp, countdown.bmp and tray.bmp
//                            in its own folder
//
// A picture is kept only when what it shows held still while it was taken (the blinking
// colon shown, the count unchanged), so no picture catches a half-drawn state, whatever
// the second at which it runs. One line per step on standard output; exit code 1 and a
// line "FAIL ..." when something did not happen.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "lib/vcl/Handles.h"
#include "tools/driver/ControlIds.h"
#include "tools/driver/Output.h"
#include "tools/driver/ProgramDriver.h"

namespace {

constexpr int kLeadMinutes = 4;    // the target lies this many whole minutes ahead
constexpr int kPaintWaitMs = 150;  // for the program to paint what it has just changed
constexpr int kTries = 20;

ProgramDriver g_program;
HWND g_main = nullptr;
std::wstring g_folder;


std::wstring Text(int id) { return g_program.Text(id); }
bool Visible(int id) { return g_program.Visible(id); }
bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
  return ProgramDriver::WaitFor(condition, timeoutMs, 10);
}
void MovePointer(int x, int y) {
  if (!ProgramDriver::MovePointer(x, y)) Fail("the pointer does not move");
}

// The screen's pixels inside `area` as a 24-bit BMP file.
void Photograph(const RECT& area, const wchar_t* name) {
  const int width = area.right - area.left;
  const int height = area.bottom - area.top;
  if (width <= 0 || height <= 0) Fail("nothing to photograph");
  const vcl::UniqueWindowDC screen = vcl::GetDCScoped(nullptr);
  vcl::UniqueMemDC memory(::CreateCompatibleDC(screen.get()));
  vcl::UniqueBitmap bitmap(::CreateCompatibleBitmap(screen.get(), width, height));
  if (!screen.get() || !memory || !bitmap) Fail("no device context for the picture");
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(header);
  header.biWidth = width;
  header.biHeight = height;  // bottom-up, as BMP files are
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
  header.biSizeImage = stride * static_cast<DWORD>(height);
  std::vector<BYTE> pixels(header.biSizeImage);
  {
    const vcl::UniqueSelection select = vcl::SelectScoped(memory.get(), bitmap.get());
    if (!::BitBlt(memory.get(), 0, 0, width, height, screen.get(), area.left, area.top,
                  SRCCOPY | CAPTUREBLT))
      Fail("cannot copy the screen");
  }
  if (::GetDIBits(memory.get(), bitmap.get(), 0, static_cast<UINT>(height), pixels.data(),
                  reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS) != height)
    Fail("cannot read the picture's pixels");

  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof(file) + sizeof(header);
  file.bfSize = file.bfOffBits + header.biSizeImage;
  const std::wstring path = g_folder + L"\\" + name;
  vcl::UniqueKernelHandle out(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (out.get() == INVALID_HANDLE_VALUE) {
    out.release();
    Fail("cannot create the picture file");
  }
  DWORD written = 0;
  const bool ok =
      ::WriteFile(out.get(), &file, sizeof(file), &written, nullptr) && written == sizeof(file) &&
      ::WriteFile(out.get(), &header, sizeof(header), &written, nullptr) &&
      written == sizeof(header) &&
      ::WriteFile(out.get(), pixels.data(), header.biSizeImage, &written, nullptr) &&
      written == header.biSizeImage;
  if (!ok) Fail("cannot write the picture file");
}

// The window's area on the screen, with the window active, as a user sees it after
// clicking it (starting this driver can take the activation away from it).
RECT WindowArea() {
  if (::GetForegroundWindow() != g_main) {
    ::SetForegroundWindow(g_main);
    if (!WaitFor([] { return ::GetForegroundWindow() == g_main; }, 5000))
      Fail("the window does not become the active one");
    ::Sleep(kPaintWaitMs);
  }
  RECT area{};
  ::GetWindowRect(g_main, &area);
  return area;
}

// The set-up view with the colon between hour and minute shown: taken right after the
// colon appears and kept only if it is still shown afterwards (it blinks every 500 ms).
void PhotographSetUp() {
  for (int i = 0; i < kTries; ++i) {
    if (!WaitFor([] { return !Visible(ids::lbl_dvtch); }, 3000) ||
        !WaitFor([] { return Visible(ids::lbl_dvtch); }, 3000))
      Fail("the colon does not blink");
    ::Sleep(kPaintWaitMs);
    Photograph(WindowArea(), L"setup.bmp");
    if (Visible(ids::lbl_dvtch)) {
      Say("setup: " + std::to_string(i + 1) + " tries");
      return;
    }
  }
  Fail("the colon never held still for a picture");
}

// Steps the pickers to a whole minute kLeadMinutes ahead and presses the main button.
void Arm() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  const int target = now.wHour * 60 + now.wMinute + kLeadMinutes;
  if (target >= 24 * 60)
    Fail("the target would fall on the next day (the script waits past midnight)");
  if (!g_program.StepTo(ids::SpinButton2, ids::lbl_minut, target % 60, 60) ||
      !g_program.StepTo(ids::SpinButton3, ids::lbl_hour, target / 60, 24))
    Fail("a picker did not step");
  g_program.Click(ids::btn_doit);
  if (!WaitFor(
          [] {
            return Visible(ids::BitBtn_canc) && ProgramDriver::Number(Text(ids::lbl_ostvr)) > 0;
          },
          10000))
    Fail("pressing the button did not start the countdown");
  Say("armed: " + std::to_string(ProgramDriver::Number(Text(ids::lbl_ostvr))) + " s ahead");
}

// The countdown view, taken right after a tick and kept if no tick came in between.
void PhotographCountdown() {
  for (int i = 0; i < kTries; ++i) {
    const std::wstring before = Text(ids::lbl_ostvr);
    if (!WaitFor([&] { return Text(ids::lbl_ostvr) != before; }, 3000))
      Fail("the count does not go down");
    const std::wstring shown = Text(ids::lbl_ostvr);
    ::Sleep(kPaintWaitMs);
    Photograph(WindowArea(), L"countdown.bmp");
    if (Text(ids::lbl_ostvr) == shown) {
      Say("countdown: " + std::to_string(i + 1) + " tries");
      return;
    }
  }
  Fail("the count never held still for a picture");
}

BOOL CALLBACK FindTooltip(HWND hwnd, LPARAM lp) {
  wchar_t cls[64] = {};
  ::GetClassNameW(hwnd, cls, 64);
  if (std::wstring(cls) == L"tooltips_class32" && ::IsWindowVisible(hwnd)) {
    *reinterpret_cast<HWND*>(lp) = hwnd;
    return FALSE;
  }
  return TRUE;
}

HWND ShownTooltip() {
  HWND found = nullptr;
  ::EnumWindows(FindTooltip, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Minimises the window into the tray, rests the pointer on the icon until the tooltip
// shows, and takes the corner of the taskbar with the icon and the tooltip.
void PhotographTray() {
  ::PostMessageW(g_main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  if (!WaitFor([] { return !::IsWindowVisible(g_main); }, 10000))
    Fail("minimising did not hide the window");
  HWND taskbar = ::FindWindowW(L"Shell_TrayWnd", nullptr);
  if (!taskbar) Fail("no taskbar on the desktop");
  // Wine 8 draws the tray's icons into the taskbar itself, one square cell each from the
  // right end (ours is the only one); later Wines give each icon a window of its own.
  RECT iconArea{};
  ::GetWindowRect(taskbar, &iconArea);
  iconArea.left = iconArea.right - (iconArea.bottom - iconArea.top);
  if (HWND icon = ::FindWindowExW(taskbar, nullptr, L"__wine_tray_icon", nullptr))
    ::GetWindowRect(icon, &iconArea);
  const int x = (iconArea.left + iconArea.right) / 2;
  const int y = (iconArea.top + iconArea.bottom) / 2;
  for (int i = 0; i < kTries; ++i) {
    // Moving onto the icon, with a few small moves, is what shows its tooltip.
    MovePointer(x - 1, y - 1);
    MovePointer(x, y);
    HWND tip = nullptr;
    if (!WaitFor([&] { return (tip = ShownTooltip()) != nullptr; }, 3000)) continue;
    ::Sleep(kPaintWaitMs + 350);  // a tooltip fades in
    RECT tipArea{};
    ::GetWindowRect(tip, &tipArea);
    RECT screen{};
    ::GetWindowRect(::GetDesktopWindow(), &screen);
    RECT area{};
    ::UnionRect(&area, &tipArea, &iconArea);
    // Some of the taskbar around them, so that the picture shows where they are.
    constexpr int kMargin = 12;
    constexpr int kMinWidth = 260;
    area.left -= kMargin;
    if (area.left > screen.right - kMinWidth) area.left = screen.right - kMinWidth;
    if (area.left < screen.left) area.left = screen.left;
    area.top = (area.top - kMargin > screen.top) ? area.top - kMargin : screen.top;
    area.right = screen.right;
    area.bottom = screen.bottom;
    Photograph(area, L"tray.bmp");
    if (ShownTooltip() == tip) {
      Say("tray: " + std::to_string(i + 1) + " tries");
      MovePointer(2, 2);
      return;
    }
  }
  Fail("the icon's tooltip did not show");
}

}  // namespace

int main() {
  // Never leave a countdown running.
  OnFail() = [] {
    if (g_main) ::PostMessageW(g_main, WM_CLOSE, 0, 0);
  };
  // The pictures go beside this program, into the folder "screenshots": no argument, so
  // it can run under the program's Russian settings, which garble non-ASCII arguments.
  wchar_t self[MAX_PATH] = {};
  const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) Fail("cannot find this program's folder");
  g_folder = self;
  g_folder = g_folder.substr(0, g_folder.find_last_of(L'\\')) + L"\\screenshots";
  if (!::CreateDirectoryW(g_folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
    Fail("cannot create the folder for the pictures");
  if (!g_program.Attach(L"TForm1", 60000) ||
      !WaitFor([] { return ::IsWindowVisible(g_program.MainWindow()) != FALSE; }, 60000))
    Fail("the program's window did not appear: " + g_program.Problem());
  g_main = g_program.MainWindow();
  // Keep the pointer off the window: it would light up what it rests on.
  MovePointer(2, 2);
  if (!Visible(ids::btn_doit)) Fail("the program did not start in the set-up view");
  PhotographSetUp();
  Arm();
  PhotographCountdown();
  PhotographTray();
  // Closing ends the program at once and drops the countdown.
  ::PostMessageW(g_main, WM_CLOSE, 0, 0);
  if (g_program.WaitExit(10000) == STILL_ACTIVE) Fail("the program did not end when closed");
  Say("done");
  return 0;
}
