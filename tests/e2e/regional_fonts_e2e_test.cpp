// The real program started under regional settings whose scripts need fonts of their own,
// its drawing read back from the screen as a person would see it: the calendar's day
// numbers are digits, not the empty boxes of a face that lacks them, and the chosen time
// in the countdown view (with the direction marks of Arabic date formats) has no boxes.
//
// Wine gives a process the regional settings of LC_ALL only when it is started from
// outside Wine; the processes it starts take its own. So CTest runs this program once
// under each row's LC_ALL (tests/CMakeLists.txt), and the program under test inherits it.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "lib/vcl/Controls.h"
#include "lib/vcl/Handles.h"
#include "lib/vcl/PaintBuffer.h"
#include "tools/driver/ControlIds.h"
#include "tools/driver/Pixels.h"
#include "tests/support/TestedProgram.h"

namespace {

struct LocaleRow {
  const wchar_t* locale;  // the regional settings Wine derives from LC_ALL
  // A character range that the calendar's long date (its window text) uses under these
  // settings: the program runs under them.
  wchar_t scriptFrom, scriptTo;
};

const LocaleRow kLocales[] = {
    {L"ru-RU", 0x0400, 0x04FF},  // LC_ALL=ru_RU.UTF-8: Cyrillic month names
    {L"ja-JP", 0x5E74, 0x5E74},  // LC_ALL=ja_JP.UTF-8: the year mark
    {L"ar-SA", 0x0600, 0x06FF},  // LC_ALL=ar_SA.UTF-8: Arabic month names
};

const LocaleRow* RowOfTheseSettings() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
  for (const LocaleRow& row : kLocales) {
    if (std::wstring(name) == row.locale) return &row;
  }
  return nullptr;
}

using Ink = std::vector<std::string>;  // rows of '#' (ink) and '.'

// Ink of a rectangle, cropped to the ink's bounding box: one string a row, '#' for a pixel
// that stands out from the rectangle's most common colour.
Ink InkOf(const Pixels& p, const RECT& rect) {
  const RECT r = p.Within(rect);
  if (r.left >= r.right || r.top >= r.bottom) return {};
  const std::uint32_t back = p.MostCommon(r);
  Ink rows;
  for (int y = r.top; y < r.bottom; ++y) {
    std::string row;
    for (int x = r.left; x < r.right; ++x) row += Pixels::StandsOut(p.At(x, y), back) ? '#' : '.';
    rows.push_back(row);
  }
  int top = -1, bottom = -1, left = -1, right = -1;
  for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
    const size_t first = rows[y].find('#');
    if (first == std::string::npos) continue;
    const int last = static_cast<int>(rows[y].rfind('#'));
    if (top < 0) top = y;
    bottom = y;
    left = left < 0 ? static_cast<int>(first) : std::min(left, static_cast<int>(first));
    right = std::max(right, last);
  }
  Ink out;
  for (int y = top; top >= 0 && y <= bottom; ++y) {
    out.push_back(rows[y].substr(left, right - left + 1));
  }
  return out;
}

// The cell of the month grid at a column and row, as the calendar lays it out: seven
// columns and seven rows sharing the client area out.
RECT CalendarCell(const Pixels& p, int column, int row) {
  return RECT{MulDiv(column, p.width, 7), MulDiv(row, p.height, 7),
              MulDiv(column + 1, p.width, 7) - 1, MulDiv(row + 1, p.height, 7) - 1};
}

std::string Picture(const Ink& ink) {
  std::string out;
  for (const std::string& row : ink) out += row + "\n";
  return out;
}

// The glyphs of a line of ink: the runs of columns with ink, each cropped.
std::vector<Ink> Glyphs(const Ink& ink) {
  std::vector<Ink> glyphs;
  const int w = ink.empty() ? 0 : static_cast<int>(ink[0].size());
  for (int x = 0; x < w;) {
    auto columnInked = [&](int c) {
      return std::any_of(ink.begin(), ink.end(),
                         [&](const std::string& row) { return row[c] == '#'; });
    };
    if (!columnInked(x)) {
      ++x;
      continue;
    }
    int end = x;
    while (end < w && columnInked(end)) ++end;
    Ink glyph;
    for (const std::string& row : ink) glyph.push_back(row.substr(x, end - x));
    // Rows without ink off.
    auto blank = [](const std::string& row) { return row.find('#') == std::string::npos; };
    while (!glyph.empty() && blank(glyph.front())) glyph.erase(glyph.begin());
    while (!glyph.empty() && blank(glyph.back())) glyph.pop_back();
    glyphs.push_back(glyph);
    x = end;
  }
  return glyphs;
}

// A text drawn in this process in a font of the program's, black on white, as ink.
Ink InkOfText(const vcl::TFont& font, const std::wstring& text) {
  constexpr int kWidth = 200, kHeight = 100;
  vcl::UniqueMemDC dc(CreateCompatibleDC(nullptr));
  std::uint32_t* bits = nullptr;
  vcl::UniqueBitmap bitmap =
      dc ? vcl::CreatePixelBitmap(dc.get(), kWidth, kHeight, &bits) : vcl::UniqueBitmap();
  vcl::UniqueFont made(vcl::CreateFontAtDpi(font, vcl::SystemDpi()));
  if (!bitmap || !bits || !made) return {};
  Pixels pixels;
  {
    vcl::UniqueSelection selectBitmap = vcl::SelectScoped(dc.get(), bitmap.get());
    vcl::UniqueSelection selectFont = vcl::SelectScoped(dc.get(), made.get());
    RECT all{0, 0, kWidth, kHeight};
    FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc.get(), RGB(0, 0, 0));
    SetBkMode(dc.get(), TRANSPARENT);
    RECT at{10, 10, kWidth, kHeight};
    DrawTextW(dc.get(), text.c_str(), static_cast<int>(text.size()), &at,
              DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    GdiFlush();
  }
  pixels.width = kWidth;
  pixels.height = kHeight;
  pixels.pixels.assign(bits, bits + kWidth * kHeight);
  return InkOf(pixels, RECT{0, 0, kWidth, kHeight});
}

// What a font draws for a character that neither it nor the faces linked to it have: the
// picture a missing digit or letter takes in the program's drawing. A private-use
// character has no glyph in any of the faces the test prefix offers.
Ink MissingGlyphOf(const vcl::TFont& font) { return InkOfText(font, std::wstring(1, 0xE000)); }

// Whether the missing-character mark stands anywhere in a line of ink, to within a few
// pixels of smoothing: touching glyphs (two boxes side by side) are found as well.
bool HoldsMark(const Ink& ink, const Ink& mark) {
  if (ink.empty() || mark.empty()) return false;
  const int h = static_cast<int>(ink.size()), w = static_cast<int>(ink[0].size());
  const int mh = static_cast<int>(mark.size()), mw = static_cast<int>(mark[0].size());
  const int allowed = mh * mw / 10;
  for (int top = 0; top + mh <= h; ++top) {
    for (int left = 0; left + mw <= w; ++left) {
      int differing = 0;
      for (int y = 0; y < mh && differing <= allowed; ++y)
        for (int x = 0; x < mw; ++x) differing += ink[top + y][left + x] != mark[y][x];
      if (differing <= allowed) return true;
    }
  }
  return false;
}

// The fonts of the form description: the calendar takes the form's, Label1 its own.
vcl::TFont CalendarFont() { return vcl::TFont{}; }
vcl::TFont Label1Font() { return vcl::TFont{L"Times New Roman", -27, true, RUSSIAN_CHARSET}; }

// The missing-character mark of a font, checked to be one the test can tell apart: it is
// ink, no day number 1 to 31 drawn in the same font holds it, and a line that holds it
// between two digits is found out.
Ink DistinctMissingGlyphOf(const vcl::TFont& font) {
  const Ink missing = MissingGlyphOf(font);
  EXPECT_FALSE(missing.empty()) << "the font draws nothing for a missing character";
  for (int day = 1; day <= 31; ++day) {
    const Ink drawn = InkOfText(font, std::to_wstring(day));
    EXPECT_FALSE(HoldsMark(drawn, missing))
        << day << " looks like the missing mark:\n" << Picture(drawn) << Picture(missing);
  }
  const std::wstring marked{L'1', 0xE000, L'0'};
  EXPECT_TRUE(HoldsMark(InkOfText(font, marked), missing))
      << "the missing mark is not found in a line:\n" << Picture(InkOfText(font, marked));
  return missing;
}

TEST(StartUpUnderRegionalSettings, DayNumbersAreDigitsAndTheChosenTimeHasNoBoxes) {
  const LocaleRow* locale = RowOfTheseSettings();
  ASSERT_NE(locale, nullptr) << "no row for these regional settings (see LC_ALL)";
  TestedProgram program;
  ASSERT_NE(program.MainWindow(), nullptr);
  const std::wstring longDate = program.Text(ids::Calendar1);
  ASSERT_TRUE(std::any_of(longDate.begin(), longDate.end(), [&](wchar_t c) {
    return c >= locale->scriptFrom && c <= locale->scriptTo;
  })) << "the program does not run under the test's settings";
  // The pointer away from the window: no hover look, no tooltip.
  ProgramDriver::MovePointer(2, 2);
  Sleep(500);  // the window drawn after it showed

  // Row 4 of the grid always holds seven days of the month, 16 to 28: seven different
  // numbers, so seven different pictures; boxes would draw the unselected ones alike.
  // The last cell of row 6 is always empty.
  const Ink missingInCalendar = DistinctMissingGlyphOf(CalendarFont());
  const Pixels grid = ScreenPixelsOf(program.Control(ids::Calendar1));
  ASSERT_TRUE(!grid.Empty());
  std::set<Ink> pictures;
  for (int column = 0; column < 7; ++column) {
    const Ink ink = InkOf(grid, CalendarCell(grid, column, 4));
    EXPECT_FALSE(ink.empty()) << "nothing drawn in column " << column;
    EXPECT_FALSE(HoldsMark(ink, missingInCalendar)) << Picture(ink);
    pictures.insert(ink);
  }
  EXPECT_EQ(pictures.size(), 7u) << "day numbers drawn alike:\n" << Picture(*pictures.begin());
  EXPECT_TRUE(InkOf(grid, CalendarCell(grid, 6, 6)).empty());

  // Armed a month ahead (always in the future), the countdown view shows the chosen date
  // and time in Label1, in the format of the settings.
  ASSERT_TRUE(program.Step(ids::SpinButton1, ids::lbl_Date, true));
  program.Click(ids::btn_doit);
  ASSERT_TRUE(ProgramDriver::WaitFor([&] { return program.InCountdownView(); }, 10000));
  Sleep(500);
  const Pixels label = ScreenPixelsOf(program.Control(ids::Label1));
  ASSERT_TRUE(!label.Empty());
  const Ink line = InkOf(label, RECT{0, 0, label.width, label.height});
  const std::vector<Ink> glyphs = Glyphs(line);
  EXPECT_GE(glyphs.size(), 10u) << Picture(line);
  const Ink missingInLabel = DistinctMissingGlyphOf(Label1Font());
  EXPECT_FALSE(HoldsMark(line, missingInLabel)) << Picture(line);
}

// How wide the ink of a text is when drawn whole in the form's font ("MS Sans Serif",
// 11 pixels at 96 DPI) at the screen's density, as the program draws it, dark on light.
int InkWidth(const std::wstring& text) {
  constexpr int kWidth = 200, kHeight = 40;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = kWidth;
  info.bmiHeader.biHeight = -kHeight;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  HFONT font = CreateFontW(MulDiv(-11, GetDeviceCaps(screen, LOGPIXELSY), 96), 0, 0, 0,
                           FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                           L"MS Sans Serif");
  HGDIOBJ oldFont = SelectObject(dc, font);
  RECT all{0, 0, kWidth, kHeight};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &all,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  GdiFlush();
  int left = kWidth, right = -1;
  const auto* pixels = static_cast<const std::uint32_t*>(bits);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::uint32_t c = pixels[y * kWidth + x];
      const int luma = ((c >> 16 & 0xFF) * 3 + (c >> 8 & 0xFF) * 6 + (c & 0xFF)) / 10;
      if (255 - luma > 60) left = std::min(left, x), right = std::max(right, x);
    }
  }
  SelectObject(dc, oldFont);
  DeleteObject(font);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return right < left ? 0 : right - left + 1;
}

std::wstring LocaleText(LCTYPE type) {
  wchar_t text[80] = {};
  GetLocaleInfoW(LOCALE_USER_DEFAULT, type, text, 80);
  return text;
}

// The weekday row shows each name whole, within its column: a word cut off at the cell's
// edges (or shortened with an ellipsis) is drawn narrower than the whole word. Arabic
// short names are whole words too wide for the columns; the shortest ones fit.
TEST(StartUpUnderRegionalSettings, TheWeekdayNamesAreWholeInTheirColumns) {
  ASSERT_NE(RowOfTheseSettings(), nullptr) << "no row for these regional settings (see LC_ALL)";
  TestedProgram program;
  ASSERT_NE(program.MainWindow(), nullptr);
  ProgramDriver::MovePointer(2, 2);
  Sleep(500);
  const Pixels grid = ScreenPixelsOf(program.Control(ids::Calendar1));
  ASSERT_TRUE(!grid.Empty());
  for (int column = 0; column < 7; ++column) {
    // Monday first; Windows numbers the names from Monday too.
    const std::wstring names[] = {LocaleText(LOCALE_SABBREVDAYNAME1 + column),
                                  LocaleText(LOCALE_SSHORTESTDAYNAME1 + column)};
    // Inside the header's edges.
    RECT cell = CalendarCell(grid, column, 0);
    InflateRect(&cell, -2, -2);
    const Ink ink = InkOf(grid, cell);
    const int inked = ink.empty() ? 0 : static_cast<int>(ink[0].size());
    const int widths[] = {InkWidth(names[0]), InkWidth(names[1])};
    // A pixel of slack for smoothing.
    const bool whole = std::any_of(std::begin(widths), std::end(widths),
                                   [&](int width) { return std::abs(inked - width) <= 1; });
    EXPECT_TRUE(whole) << "column " << column << ": " << inked << " pixels of ink, the names "
                       << widths[0] << " and " << widths[1] << "\n"
                       << Picture(ink);
  }
}

}  // namespace
