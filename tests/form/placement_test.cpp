// Where the window opens: at its design place scaled with the density where the whole
// window fits into the work area of its monitor, otherwise moved just enough to lie
// inside it, title bar included and never under the taskbar. The rule on its own, then
// the real form at four densities on three screen sizes.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "lib/vcl/Controls.h"
#include "lib/vcl/Forms.h"
#include "tests/support/FormFixture.h"
#include "tests/support/Geometry.h"
#include "tests/support/ScopedMonitor.h"

namespace {

bool Inside(const RECT& r, const RECT& area) {
  return r.left >= area.left && r.top >= area.top && r.right <= area.right &&
         r.bottom <= area.bottom;
}

}  // namespace

TEST(Placement, MovedJustEnoughIntoTheWorkArea) {
  const RECT screen{0, 0, 1366, 728};  // a 1366 x 768 screen, taskbar 40 high at the bottom
  struct Row {
    const char* name;
    RECT window, work, expected;
  } rows[] = {
      {"fits: stays", {197, 110, 606, 460}, screen, {197, 110, 606, 460}},
      {"touches the edges: stays", {0, 0, 1366, 728}, screen, {0, 0, 1366, 728}},
      {"over the bottom: up", {394, 220, 1206, 925}, screen, {394, 23, 1206, 728}},
      {"over the right: left", {900, 100, 1500, 500}, screen, {766, 100, 1366, 500}},
      {"over both", {1000, 600, 1400, 800}, screen, {966, 528, 1366, 728}},
      {"left of and above: right and down", {-50, -20, 350, 380}, screen, {0, 0, 400, 400}},
      {"taskbar on top: below it", {197, 10, 606, 360}, {0, 40, 1366, 768}, {197, 40, 606, 390}},
      {"taskbar on the left: beside it", {20, 110, 429, 460}, {60, 0, 1366, 768},
       {60, 110, 469, 460}},
      {"taller than the area: title bar at its top", {197, 110, 606, 900}, screen,
       {197, 0, 606, 790}},
      {"wider than the area: left edge at its left", {197, 110, 1600, 460}, screen,
       {0, 110, 1403, 460}},
      {"on a second monitor to the right", {1800, 110, 2209, 460}, {1920, 0, 3840, 1040},
       {1920, 110, 2329, 460}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const RECT placed = vcl::FitIntoWorkArea(r.window, r.work);
    EXPECT_TRUE(Same(placed, r.expected)) << Text(placed) << " expected " << Text(r.expected);
  }
}

// Four densities on three screens (a taskbar 40 design pixels high at the bottom): the
// outer window lies inside the work area, at the design place scaled with the density
// where it fits there, otherwise moved only as far as needed, and never resized.
TEST(Placement, TheWholeWindowAtEachDensityOnEachScreen) {
  const SIZE screens[] = {{1024, 768}, {1366, 768}, {1920, 1080}};
  for (int dpi : {96, 120, 144, 192}) {
    for (const SIZE& screen : screens) {
      SCOPED_TRACE(std::to_string(dpi) + " DPI, " + std::to_string(screen.cx) + "x" +
                   std::to_string(screen.cy));
      const RECT work{0, 0, screen.cx, screen.cy - MulDiv(40, dpi, 96)};
      ScopedMonitor placement(dpi, work);
      FormFixture f(2025, 6, 23, 21, 30);
      RECT window{};
      GetWindowRect(f.form->Handle(), &window);
      RECT client{};
      GetClientRect(f.form->Handle(), &client);
      EXPECT_EQ(client.right, MulDiv(403, dpi, 96));
      EXPECT_EQ(client.bottom, MulDiv(325, dpi, 96));

      // The design place, scaled, with the window's own outer size.
      const RECT design = placement.asked;
      EXPECT_EQ(design.left, MulDiv(197, dpi, 96));
      EXPECT_EQ(design.top, MulDiv(110, dpi, 96));
      EXPECT_EQ(window.right - window.left, design.right - design.left);
      EXPECT_EQ(window.bottom - window.top, design.bottom - design.top);

      EXPECT_TRUE(Inside(window, work)) << Text(window) << " outside " << Text(work);
      const LONG left = design.right <= work.right ? design.left
                                                   : work.right - (design.right - design.left);
      const LONG top = design.bottom <= work.bottom ? design.top
                                                    : work.bottom - (design.bottom - design.top);
      EXPECT_EQ(window.left, left) << Text(window);
      EXPECT_EQ(window.top, top) << Text(window);
    }
  }
}

// Windows 8.1 and 10 before 1607 have no GetDpiForWindow, only the monitor's density: a
// start on a monitor of 144 DPI (the system's being 96) lays the form out at 144 there too.
namespace {
HMONITOR asked_monitor = nullptr;
// GetDpiForMonitor's own convention: on i686 a lambda cannot stand in for it.
HRESULT WINAPI DpiForMonitorAt144(HMONITOR m, int type, UINT* x, UINT* y) {
  asked_monitor = m;
  if (type != 0 /* MDT_EFFECTIVE_DPI */) return E_INVALIDARG;
  *x = *y = 144;
  return S_OK;
}
}  // namespace

TEST(Placement, OnAMonitorOfAnotherDensityWithoutGetDpiForWindow) {
  const RECT work{0, 0, 1920, 1040};
  ScopedMonitor monitor(0, work);  // no override: the density is asked of Windows
  ScopedOverride<vcl::DpiQueries> queries(vcl::DpiQuerySeam(),
                                          vcl::DpiQueries{nullptr, DpiForMonitorAt144});
  ASSERT_EQ(vcl::SystemDpi(), 96) << "the test prefix is at 96 DPI";
  FormFixture f(2025, 6, 23, 21, 30);
  EXPECT_EQ(f.form->Dpi(), 144);
  EXPECT_EQ(asked_monitor, MonitorFromWindow(f.form->Handle(), MONITOR_DEFAULTTONEAREST));
  RECT client{};
  GetClientRect(f.form->Handle(), &client);
  EXPECT_EQ(client.right, At(403, 144));
  EXPECT_EQ(client.bottom, At(325, 144));
}
