// The parts the form draws itself follow a change of the colour scheme while it runs:
// the scheme changes (through the colour seam; under Wine a running program keeps the
// colours it started with), the form alone is told WM_SYSCOLORCHANGE, and the spin
// arrows, the weekday names, the days, the chosen day and the cancel button's cross are
// painted again in the new colours. With visual styles on, what lies on a themed face
// stands out from that face whatever the system colours say.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <uxtheme.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <vector>

#include "lib/rtl/FormatSettings.h"
#include "lib/vcl/PaintBuffer.h"
#include "lib/vcl/SpinButton.h"
#include "tests/support/DarkScheme.h"
#include "tests/support/FormFixture.h"
#include "tools/driver/Pixels.h"

namespace {

// A high-contrast scheme whose text colours differ from each other and from anything
// the system draws, so that each pixel tells which colour painted it: yellow button
// text and green window text on black, white on a blue highlight.
COLORREF TestScheme(int index) {
  switch (index) {
    case COLOR_BTNTEXT: return RGB(255, 255, 0);
    case COLOR_WINDOWTEXT: return RGB(0, 255, 0);
    case COLOR_HIGHLIGHT: return RGB(0, 0, 255);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    default: return DarkSchemeColour(index);
  }
}

// The middle of a spin button's upper half, where its arrow lies, clear of the edges.
RECT UpperArrowArea(const Pixels& p) {
  return RECT{3, 3, p.width - 3, p.height / 2 - 3};
}

// A glyph is 16 pixels of ink (rows of 1, 3, 5 and 7), each a square at the glyph scale.
int ArrowPixels(vcl::TSpinButton* spin) {
  const int scale = vcl::TSpinButton::GlyphScale(spin->Dpi());
  return 16 * scale * scale;
}

std::map<HWND, std::map<UINT, int>> heard;  // messages each window got

LRESULT CALLBACK Listen(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  ++heard[hwnd][msg];
  return DefSubclassProc(hwnd, msg, wp, lp);
}

// Windows tells only top-level windows of a change of colours or settings; each control,
// the radio buttons inside the group box too, hears it once from the form. A change of
// theme Windows sends to every window itself: the form passes none on, or each control
// would renew its look twice.
TEST(ColourSchemeChange, EveryControlHearsOfItFromTheFormOnce) {
  FormFixture f(2025, 6, 10, 12, 30);
  heard.clear();
  std::vector<vcl::TControl*> controls;
  for (vcl::TComponent* c : f.form->Components()) {
    auto* control = dynamic_cast<vcl::TControl*>(c);
    if (control && control->Handle()) {
      controls.push_back(control);
      ASSERT_TRUE(SetWindowSubclass(control->Handle(), Listen, 1, 0));
    }
  }
  ASSERT_GE(controls.size(), 20u);
  struct Row {
    UINT message;
    int times;  // how often each control hears it from the form
  };
  const Row rows[] = {{WM_SYSCOLORCHANGE, 1}, {WM_THEMECHANGED, 0}, {WM_SETTINGCHANGE, 1}};
  for (const Row& row : rows) SendMessageW(f.form->Handle(), row.message, 0, 0);
  for (vcl::TControl* control : controls) {
    RemoveWindowSubclass(control->Handle(), Listen, 1);
    for (const Row& row : rows) {
      EXPECT_EQ(heard[control->Handle()][row.message], row.times)
          << control->Name() << " message " << row.message;
    }
  }
}

// The first weekday name as the calendar would draw it when it hears WM_SETTINGCHANGE.
std::wstring weekdaySeen;

LRESULT CALLBACK WatchWeekday(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR data) {
  if (msg == WM_SETTINGCHANGE) weekdaySeen = reinterpret_cast<vcl::TCalendar*>(data)->CellText(0, 0);
  return DefSubclassProc(hwnd, msg, wp, lp);
}

// The form may hear of changed regional settings before the application window does: the
// calendar, told by the form, already finds the new formats.
TEST(ColourSchemeChange, ChangedSettingsAreReadBeforeTheControlsHearOfThem) {
  FormFixture f(2025, 6, 10, 12, 30);
  const rtl::TFormatSettings current = rtl::TFormatSettings::Read();
  rtl::TFormatSettings stale = current;
  stale.ShortDayNames.fill(L"old");
  stale.ShortestDayNames.fill(L"old");
  rtl::FormatSettings() = stale;
  HWND calendar = f.form->Calendar1->Handle();
  weekdaySeen.clear();
  ASSERT_TRUE(SetWindowSubclass(calendar, WatchWeekday, 2,
                                reinterpret_cast<DWORD_PTR>(f.form->Calendar1)));
  SendMessageW(f.form->Handle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"));
  RemoveWindowSubclass(calendar, WatchWeekday, 2);
  EXPECT_NE(weekdaySeen, L"old");
  EXPECT_EQ(rtl::FormatSettings().ShortDayNames, current.ShortDayNames);
}

TEST(ColourSchemeChange, OurOwnPaintingTakesTheNewColoursWhenTheFormIsTold) {
  FormFixture f(2025, 6, 10, 12, 30);
  ScopedOverride<std::function<bool()>> classic(vcl::VisualStylesSeam(), [] { return false; });
  bool highContrastOn = false;
  ScopedOverride<vcl::HighContrastFn> highContrast(vcl::HighContrastSeam(),
                                                   [&] { return highContrastOn; });
  vcl::TSpinButton* spins[] = {f.form->SpinButton1, f.form->SpinButton2, f.form->SpinButton3};
  vcl::TCalendar* calendar = f.form->Calendar1;
  vcl::TBitBtn* cancel = f.form->BitBtn_canc;
  f.Pump();

  // Before: the arrows in the system's button text, the cross red.
  for (vcl::TSpinButton* spin : spins) {
    const Pixels p = PrintedPixelsOf(spin->Handle());
    EXPECT_EQ(p.Count(Pixels::Rgb(GetSysColor(COLOR_BTNTEXT)), UpperArrowArea(p)), ArrowPixels(spin));
  }
  const COLORREF red = RGB(200, 0, 0);
  const Pixels crossBefore = PrintedPixelsOf(cancel->Handle());
  const RECT whole{0, 0, crossBefore.width, crossBefore.height};
  const int crossPixels = crossBefore.Count(Pixels::Rgb(red), whole);
  EXPECT_GT(crossPixels, 20);

  // The scheme changes to high contrast; the form alone hears of it.
  ScopedOverride<vcl::SysColorFn> colours(vcl::SysColorSeam(), TestScheme);
  highContrastOn = true;
  UpdateWindow(f.form->Handle());
  SendMessageW(f.form->Handle(), WM_SYSCOLORCHANGE, 0, 0);
  for (vcl::TControl* control : {static_cast<vcl::TControl*>(calendar), static_cast<vcl::TControl*>(spins[0]),
                                 static_cast<vcl::TControl*>(f.form->lbl_hour)}) {
    EXPECT_TRUE(GetUpdateRect(control->Handle(), nullptr, FALSE))
        << control->Name() << " is not painted again";
  }
  f.Pump();

  for (vcl::TSpinButton* spin : spins) {
    SCOPED_TRACE(spin->Name());
    const Pixels p = PrintedPixelsOf(spin->Handle());
    EXPECT_EQ(p.Count(Pixels::Rgb(TestScheme(COLOR_BTNTEXT)), UpperArrowArea(p)), ArrowPixels(spin));
    EXPECT_EQ(p.Count(Pixels::Rgb(GetSysColor(COLOR_BTNTEXT)), UpperArrowArea(p)), 0) << "the old arrow";
  }

  const Pixels grid = PrintedPixelsOf(calendar->Handle());
  const auto cell = [&](int column, int row) {
    RECT r = calendar->CellRect(column, row);
    InflateRect(&r, -2, -2);
    return r;
  };
  for (int column = 0; column < vcl::TCalendar::kColumns; ++column) {
    SCOPED_TRACE(column);
    EXPECT_EQ(grid.MostCommon(cell(column, 0)), Pixels::Rgb(TestScheme(COLOR_BTNFACE)));
    EXPECT_GT(grid.Count(Pixels::Rgb(TestScheme(COLOR_BTNTEXT)), cell(column, 0)), 3) << "weekday name";
  }
  int column = 0, row = 0;
  ASSERT_TRUE(calendar->CellOfDay(calendar->Day(), column, row));
  EXPECT_EQ(grid.MostCommon(cell(column, row)), Pixels::Rgb(TestScheme(COLOR_HIGHLIGHT)));
  EXPECT_GT(grid.Count(Pixels::Rgb(TestScheme(COLOR_HIGHLIGHTTEXT)), cell(column, row)), 3) << "chosen day";
  const int other = calendar->Day() == 1 ? 2 : 1;
  ASSERT_TRUE(calendar->CellOfDay(other, column, row));
  EXPECT_EQ(grid.MostCommon(cell(column, row)), Pixels::Rgb(TestScheme(COLOR_WINDOW)));
  EXPECT_GT(grid.Count(Pixels::Rgb(TestScheme(COLOR_WINDOWTEXT)), cell(column, row)), 3) << "another day";

  // Under high contrast the cross is drawn where it was, in the button text colour.
  const Pixels crossAfter = PrintedPixelsOf(cancel->Handle());
  EXPECT_EQ(crossAfter.Count(Pixels::Rgb(red), whole), 0);
  int crossInText = 0;
  for (int y = 0; y < crossBefore.height; ++y)
    for (int x = 0; x < crossBefore.width; ++x)
      crossInText += crossBefore.At(x, y) == Pixels::Rgb(red) &&
                     crossAfter.At(x, y) == Pixels::Rgb(TestScheme(COLOR_BTNTEXT));
  EXPECT_EQ(crossInText, crossPixels);
}

// A dark scheme with visual styles on: the scheme's white text on a light themed face
// vanished, and so did the theme's black group box caption on the scheme's black face.
// What lies on a themed face stands out from it; the caption goes classic.
TEST(ColourSchemeChange, OnThemedFacesTextStandsOutAndTheCaptionGoesClassicOnADarkFace) {
  FormFixture f(2025, 6, 10, 12, 30);
  ScopedOverride<std::function<bool()>> themed(vcl::VisualStylesSeam(), [] { return true; });
  {
    vcl::UniqueTheme probe = vcl::OpenTheme(f.form->SpinButton1->Handle(), L"BUTTON");
    if (!probe) GTEST_SKIP() << "no theme in this Wine prefix";
  }
  // The group box draws its caption in the theme's colour (black in Wine's theme) on the
  // form's face: themed while that face is the light one it was made for.
  HWND group = f.form->GroupBox1->Handle();
  EXPECT_NE(GetWindowTheme(group), nullptr);

  ScopedOverride<vcl::SysColorFn> colours(vcl::SysColorSeam(), DarkSchemeColour);
  SendMessageW(f.form->Handle(), WM_SYSCOLORCHANGE, 0, 0);
  f.Pump();
  // On the dark scheme's black face the classic look, its caption in the scheme's text.
  EXPECT_EQ(GetWindowTheme(group), nullptr);

  for (vcl::TSpinButton* spin : {f.form->SpinButton1, f.form->SpinButton2, f.form->SpinButton3}) {
    SCOPED_TRACE(spin->Name());
    const Pixels p = PrintedPixelsOf(spin->Handle());
    const RECT area = UpperArrowArea(p);
    EXPECT_GE(p.InkOf(area).pixels, ArrowPixels(spin));
  }
  vcl::TCalendar* calendar = f.form->Calendar1;
  const Pixels grid = PrintedPixelsOf(calendar->Handle());
  for (int column = 0; column < vcl::TCalendar::kColumns; ++column) {
    SCOPED_TRACE(column);
    RECT r = calendar->CellRect(column, 0);
    InflateRect(&r, -3, -2);
    EXPECT_GT(grid.InkOf(r).pixels, 5) << "weekday name";
  }

  // Back to the system's colours: themed again.
  vcl::SysColorSeam() = colours.Saved();
  SendMessageW(f.form->Handle(), WM_SYSCOLORCHANGE, 0, 0);
  EXPECT_NE(GetWindowTheme(group), nullptr);
}

}  // namespace
