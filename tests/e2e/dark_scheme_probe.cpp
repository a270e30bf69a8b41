// The real program under a dark colour scheme, read back from the screen as a person
// would see it: the arrows of the three spin buttons, the calendar's weekday names and
// the group box caption each stand out from what lies under them. Run by
// dark_scheme_e2e.sh in a Wine prefix of its own, as the scheme stays in the prefix.
//
//   dark_scheme_probe.exe set-scheme                     the system colours of the scheme
//   dark_scheme_probe.exe check <program.exe> <classic|themed> [ms to keep it open after]
// Exit code 0: everything visible; 1: something is not (the lines say what); 2: the
// program did not show its window, or visual styles were not as asked.
#include <windows.h>
#include <uxtheme.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/support/DarkScheme.h"
#include "tools/driver/ControlIds.h"
#include "tools/driver/Pixels.h"
#include "tools/driver/ProgramDriver.h"

namespace {

struct Part {
  std::string name;
  HWND window;
  RECT rect;     // in the window's client area
  int minRows;   // rows the ink must span to be more than a line
};

int SetScheme() {
  std::vector<int> indexes;
  std::vector<COLORREF> colours;
  for (const SchemeColour& c : kDarkScheme) {
    indexes.push_back(c.index);
    colours.push_back(c.colour);
  }
  if (!SetSysColors(static_cast<int>(indexes.size()), indexes.data(), colours.data())) {
    std::printf("FAIL SetSysColors: error %lu\n", GetLastError());
    return 2;
  }
  std::printf("scheme set: COLOR_BTNFACE %06lX, COLOR_BTNTEXT %06lX\n",
              GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNTEXT));
  return 0;
}

int Check(const std::string& path, bool themed, int holdMs) {
  // The prefix's visual styles as the program sees them: this process read the same
  // settings when it started.
  const bool active = IsThemeActive() != FALSE;
  std::printf("visual styles %s; COLOR_BTNFACE %06lX, COLOR_BTNTEXT %06lX\n",
              active ? "on" : "off", GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNTEXT));
  if (active != themed) {
    std::printf("FAIL visual styles are %s, not as asked\n", active ? "on" : "off");
    return 2;
  }
  ProgramDriver program;
  if (!program.Start(std::wstring(path.begin(), path.end())) ||
      !program.WaitForMainWindow(L"TForm1", 30000)) {
    std::printf("FAIL %s\n", program.Problem().c_str());
    return 2;
  }
  // The pointer away from the window: no hover look.
  ProgramDriver::MovePointer(2, 2);

  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  const auto scaled = [dpi](int design) { return MulDiv(design, dpi, 96); };

  std::vector<Part> parts;
  const struct {
    const char* name;
    int id;
  } spins[] = {{"month", ids::SpinButton1}, {"hour", ids::SpinButton3}, {"minute", ids::SpinButton2}};
  for (const auto& spin : spins) {
    HWND hwnd = program.Control(spin.id);
    RECT client{};
    GetClientRect(hwnd, &client);
    // The middle of each half, clear of the button edges: the arrow lies there.
    const LONG inset = scaled(4);
    const LONG half = client.bottom / 2;
    parts.push_back({std::string(spin.name) + " up arrow", hwnd,
                     RECT{inset, inset, client.right - inset, half - inset}, 3});
    parts.push_back({std::string(spin.name) + " down arrow", hwnd,
                     RECT{inset, half + inset, client.right - inset, client.bottom - inset}, 3});
  }
  HWND calendar = program.Control(ids::Calendar1);
  RECT calendarClient{};
  GetClientRect(calendar, &calendarClient);
  for (int column = 0; column < 7; ++column) {
    // The weekday row, its cells without their edges.
    RECT cell{MulDiv(column, calendarClient.right, 7), 0, MulDiv(column + 1, calendarClient.right, 7),
              MulDiv(1, calendarClient.bottom, 7)};
    InflateRect(&cell, -scaled(3), -scaled(2));
    parts.push_back({"weekday " + std::to_string(column + 1), calendar, cell, 3});
  }
  // The caption runs along the top of the group box from a few pixels in; the frame's
  // top line stops short of it.
  HWND group = program.Control(ids::GroupBox1);
  RECT groupClient{};
  GetClientRect(group, &groupClient);
  parts.push_back({"group box caption", group,
                   RECT{scaled(12), 0, std::min(groupClient.right, static_cast<LONG>(scaled(100))),
                        scaled(20)},
                   4});

  // Painted some time after the window shows: asked again until all stand out.
  std::vector<std::string> lines;
  bool visible = false;
  ProgramDriver::WaitFor(
      [&] {
        lines.clear();
        visible = true;
        for (const Part& part : parts) {
          const Pixels pixels = ScreenPixelsOf(part.window);
          const Pixels::Ink ink = pixels.InkOf(part.rect);
          const bool ok = ink.pixels >= 4 && ink.rows >= part.minRows;
          visible = visible && ok;
          lines.push_back(std::string(ok ? "visible " : "FAIL not visible: ") + part.name + ": " +
                          std::to_string(ink.pixels) + " pixels of ink in " +
                          std::to_string(ink.rows) + " rows");
        }
        return visible;
      },
      20000, 250);
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  std::printf("%s\n", visible ? "PASS" : "FAIL");
  std::fflush(stdout);
  // Kept open a moment for the script's screenshot.
  Sleep(static_cast<DWORD>(holdMs));
  return visible ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "set-scheme") return SetScheme();
  if (mode == "check" && argc > 3) {
    return Check(argv[2], std::string(argv[3]) == "themed", argc > 4 ? std::atoi(argv[4]) : 0);
  }
  std::printf("usage: dark_scheme_probe set-scheme | check <program.exe> <classic|themed> [hold ms]\n");
  return 2;
}
