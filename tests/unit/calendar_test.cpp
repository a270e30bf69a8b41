#include "lib/vcl/Calendar.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/rtl/DateFormat.h"
#include "lib/rtl/SysUtils.h"
#include "support/FakeClock.h"
#include "support/HostWindow.h"
#include "support/ScopedFormatSettings.h"
#include "tools/driver/AccessibleReader.h"

using vcl::TCalendar;

namespace {

struct Ymd {
  int year, month, day;
  bool operator==(const Ymd& o) const { return year == o.year && month == o.month && day == o.day; }
};

std::ostream& operator<<(std::ostream& os, const Ymd& d) {
  return os << d.day << '.' << d.month << '.' << d.year;
}

Ymd DateOf(const TCalendar& c) { return {c.Year(), c.Month(), c.Day()}; }

// A calendar created while the clock says `today`, with its changes counted.
class CalendarFixture : public ::testing::Test {
 protected:
  CalendarFixture() : russian_(rtl::TFormatSettings::ForLocale(L"ru-RU")) {}

  TCalendar& Make(Ymd today, int startOfWeek = 1, bool window = false) {
    FakeClock clock(today.year, today.month, today.day, 12, 0, 0, 0);
    calendar_ = std::make_unique<TCalendar>(nullptr);
    calendar_->SetStartOfWeek(startOfWeek);
    calendar_->SetBounds(24, 40, 320, 121);
    calendar_->OnChange = [this](vcl::TObject* sender) {
      EXPECT_EQ(sender, calendar_.get());
      seen_.push_back(DateOf(*calendar_));  // the date as the handler sees it
    };
    if (window) {
      host_ = std::make_unique<HostWindow>();
      calendar_->SetParentWindow(host_->Handle());
      calendar_->HandleNeeded();
    }
    return *calendar_;
  }

  std::wstring WindowText() const {
    wchar_t text[256] = {};
    GetWindowTextW(calendar_->Handle(), text, 256);
    return text;
  }

  POINT CentreOf(int column, int row) const {
    RECT r = calendar_->CellRect(column, row);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }

  void Click(POINT p) {
    SendMessageW(calendar_->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    SendMessageW(calendar_->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  }

  ScopedFormatSettings russian_;
  std::unique_ptr<HostWindow> host_;  // destroyed after the calendar's window
  std::unique_ptr<TCalendar> calendar_;
  std::vector<Ymd> seen_;
};

// --- Start ------------------------------------------------------------------------------

TEST_F(CalendarFixture, StartsOnTodayAsAWholeDayWithoutAnEvent) {
  FakeClock clock(2025, 6, 23, 23, 59, 59, 999);
  TCalendar calendar(nullptr);
  int fired = 0;
  calendar.OnChange = [&](vcl::TObject*) { ++fired; };
  HostWindow host;
  calendar.SetParentWindow(host.Handle());
  calendar.HandleNeeded();
  PumpMessages(50);

  EXPECT_EQ(DateOf(calendar), (Ymd{2025, 6, 23}));
  EXPECT_EQ(calendar.CalendarDate(), rtl::EncodeDate(2025, 6, 23));
  EXPECT_EQ(fired, 0);
  // The date stays when the clock moves on.
  clock.SetLocal(2025, 6, 24, 0, 0, 1);
  EXPECT_EQ(DateOf(calendar), (Ymd{2025, 6, 23}));
}

// --- The element setter -------------------------------------------------------------------

enum class Element { Year, Month, Day };
enum class Outcome { Changed, Ignored, Error };

struct SetterCase {
  const char* name;
  Ymd start;
  Element element;
  int value;
  Outcome outcome;
  Ymd after;  // for Changed
};

class CalendarSetter : public CalendarFixture, public ::testing::WithParamInterface<SetterCase> {};

TEST_P(CalendarSetter, FollowsTheRules) {
  const SetterCase& c = GetParam();
  TCalendar& calendar = Make(c.start);
  const rtl::TDateTime before = calendar.CalendarDate();
  auto set = [&] {
    switch (c.element) {
      case Element::Year:
        calendar.SetYear(c.value);
        break;
      case Element::Month:
        calendar.SetMonth(c.value);
        break;
      case Element::Day:
        calendar.SetDay(c.value);
        break;
    }
  };
  switch (c.outcome) {
    case Outcome::Changed:
      set();
      EXPECT_EQ(DateOf(calendar), c.after);
      EXPECT_EQ(calendar.CalendarDate(), rtl::EncodeDate(c.after.year, c.after.month, c.after.day));
      // Exactly one event, and it already saw the new date.
      EXPECT_EQ(seen_, std::vector<Ymd>{c.after});
      EXPECT_EQ(calendar.Caption(),
                rtl::FormatPicture(rtl::FormatSettings().LongDateFormat, calendar.CalendarDate()));
      break;
    case Outcome::Ignored:
      set();
      EXPECT_EQ(calendar.CalendarDate(), before);
      EXPECT_TRUE(seen_.empty());
      break;
    case Outcome::Error:
      try {
        set();
        ADD_FAILURE() << "no error";
      } catch (const rtl::EConvertError& e) {
        EXPECT_EQ(e.Message(), L"Invalid argument to date encode");
      }
      EXPECT_EQ(calendar.CalendarDate(), before);
      EXPECT_TRUE(seen_.empty());
      break;
  }
}

constexpr Ymd kMid{2025, 6, 15};

INSTANTIATE_TEST_SUITE_P(
    Table, CalendarSetter,
    ::testing::Values(
        // Ignored: below 1, a month above 12, a day beyond the shown month, unchanged.
        SetterCase{"DayZero", kMid, Element::Day, 0, Outcome::Ignored, {}},
        SetterCase{"MonthNegative", kMid, Element::Month, -1, Outcome::Ignored, {}},
        SetterCase{"YearZero", kMid, Element::Year, 0, Outcome::Ignored, {}},
        SetterCase{"Month13", kMid, Element::Month, 13, Outcome::Ignored, {}},
        SetterCase{"Day31OfJune", kMid, Element::Day, 31, Outcome::Ignored, {}},
        SetterCase{"Day29OfFebruary2025", {2025, 2, 10}, Element::Day, 29, Outcome::Ignored, {}},
        SetterCase{"SameDay", kMid, Element::Day, 15, Outcome::Ignored, {}},
        SetterCase{"SameMonth", kMid, Element::Month, 6, Outcome::Ignored, {}},
        SetterCase{"SameYear", kMid, Element::Year, 2025, Outcome::Ignored, {}},
        // Changed.
        SetterCase{"LastDayOfJune", kMid, Element::Day, 30, Outcome::Changed, {2025, 6, 30}},
        SetterCase{"Day29OfFebruary2024",
                   {2024, 2, 10},
                   Element::Day,
                   29,
                   Outcome::Changed,
                   {2024, 2, 29}},
        SetterCase{"NextMonth", kMid, Element::Month, 7, Outcome::Changed, {2025, 7, 15}},
        SetterCase{"December9999ToJanuary",
                   {9999, 12, 15},
                   Element::Month,
                   1,
                   Outcome::Changed,
                   {9999, 1, 15}},
        SetterCase{"Year1", kMid, Element::Year, 1, Outcome::Changed, {1, 6, 15}},
        SetterCase{"Year9999", kMid, Element::Year, 9999, Outcome::Changed, {9999, 6, 15}},
        // The 31st into a 30-day month.
        SetterCase{"May31ToJune", {2025, 5, 31}, Element::Month, 6, Outcome::Error, {}},
        SetterCase{"January31ToApril", {2025, 1, 31}, Element::Month, 4, Outcome::Error, {}},
        // 29 February: Gregorian leap years only.
        SetterCase{
            "Jan29ToFeb2024", {2024, 1, 29}, Element::Month, 2, Outcome::Changed, {2024, 2, 29}},
        SetterCase{"Jan29ToFeb2025", {2025, 1, 29}, Element::Month, 2, Outcome::Error, {}},
        SetterCase{"Jan29ToFeb2100", {2100, 1, 29}, Element::Month, 2, Outcome::Error, {}},
        SetterCase{
            "Jan29ToFeb2000", {2000, 1, 29}, Element::Month, 2, Outcome::Changed, {2000, 2, 29}},
        SetterCase{"Feb29Of2024To2025", {2024, 2, 29}, Element::Year, 2025, Outcome::Error, {}},
        SetterCase{"Feb29Of2024To2028",
                   {2024, 2, 29},
                   Element::Year,
                   2028,
                   Outcome::Changed,
                   {2028, 2, 29}},
        SetterCase{"Feb29Of2000To2100", {2000, 2, 29}, Element::Year, 2100, Outcome::Error, {}},
        // No upper check of its own for the year: the encoding refuses 10000.
        SetterCase{"Year10000", {9999, 12, 15}, Element::Year, 10000, Outcome::Error, {}}),
    [](const ::testing::TestParamInfo<SetterCase>& info) { return info.param.name; });

TEST_F(CalendarFixture, ChangeHandlerMaySetAgainInside) {
  // The month stepping sets Day inside a change and relies on nested events.
  TCalendar& calendar = Make({2025, 3, 31});
  calendar.OnChange = [&](vcl::TObject*) {
    seen_.push_back(DateOf(calendar));
    if (calendar.Day() == 30) calendar.SetMonth(4);
  };
  calendar.SetDay(30);
  EXPECT_EQ(seen_, (std::vector<Ymd>{{2025, 3, 30}, {2025, 4, 30}}));
}

// --- Layout -------------------------------------------------------------------------------

struct LayoutCase {
  const char* name;
  int year, month, startOfWeek;
  int firstColumn, firstRow, lastDay, lastColumn, lastRow;
};

class CalendarLayout : public CalendarFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(CalendarLayout, PlacesTheFirstAndLastDay) {
  const LayoutCase& c = GetParam();
  TCalendar& calendar = Make({c.year, c.month, 1}, c.startOfWeek);
  int column = -1, row = -1;
  ASSERT_TRUE(calendar.CellOfDay(1, column, row));
  EXPECT_EQ(column, c.firstColumn);
  EXPECT_EQ(row, c.firstRow);
  ASSERT_TRUE(calendar.CellOfDay(c.lastDay, column, row));
  EXPECT_EQ(column, c.lastColumn);
  EXPECT_EQ(row, c.lastRow);
  EXPECT_FALSE(calendar.CellOfDay(c.lastDay + 1, column, row));
  EXPECT_FALSE(calendar.CellOfDay(0, column, row));

  // Every day in exactly one cell, in order; everything else empty.
  int expected = 1;
  for (int r = 0; r < TCalendar::kRows; ++r) {
    for (int col = 0; col < TCalendar::kColumns; ++col) {
      const int day = calendar.DayAtCell(col, r);
      if (r == 0 || (r == c.firstRow && col < c.firstColumn) || expected > c.lastDay) {
        EXPECT_EQ(day, 0) << "cell " << col << "," << r;
        if (r > 0) {
          EXPECT_EQ(calendar.CellText(col, r), L"");
        }
      } else {
        EXPECT_EQ(day, expected) << "cell " << col << "," << r;
        EXPECT_EQ(calendar.CellText(col, r), rtl::IntToStr(day));
        ++expected;
      }
    }
  }
  EXPECT_EQ(expected, c.lastDay + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Months, CalendarLayout,
    ::testing::Values(LayoutCase{"September2025StartsMonday", 2025, 9, 1, 0, 1, 30, 1, 5},
                      LayoutCase{"June2025StartsSunday", 2025, 6, 1, 6, 1, 30, 0, 6},
                      LayoutCase{"March2026NeedsSixWeeks", 2026, 3, 1, 6, 1, 31, 1, 6},
                      LayoutCase{"February2027", 2027, 2, 1, 0, 1, 28, 6, 4},
                      LayoutCase{"February2028Leap", 2028, 2, 1, 1, 1, 29, 1, 5},
                      LayoutCase{"June2025SundayFirst", 2025, 6, 0, 0, 1, 30, 1, 5},
                      LayoutCase{"February2027SundayFirst", 2027, 2, 0, 1, 1, 28, 0, 5}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

// Locales differ in case ("Пн" on Windows, "пн" under Wine): compare ignoring it.
bool SameIgnoringCase(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

TEST_F(CalendarFixture, WeekdayRowUsesTheLocaleShortNamesFromStartOfWeek) {
  TCalendar& calendar = Make({2025, 9, 1}, 1);
  const std::vector<std::wstring> monday{L"Пн", L"Вт", L"Ср", L"Чт", L"Пт", L"Сб", L"Вс"};
  for (int col = 0; col < 7; ++col) {
    EXPECT_EQ(calendar.CellText(col, 0), rtl::FormatSettings().ShortDayNames[(col + 1) % 7]);
    EXPECT_TRUE(SameIgnoringCase(calendar.CellText(col, 0), monday[col])) << col;
  }
  calendar.SetStartOfWeek(0);
  EXPECT_TRUE(SameIgnoringCase(calendar.CellText(0, 0), L"Вс"));
  EXPECT_TRUE(SameIgnoringCase(calendar.CellText(6, 0), L"Сб"));
  EXPECT_THROW(calendar.SetStartOfWeek(7), rtl::Exception);
  EXPECT_THROW(calendar.SetStartOfWeek(-1), rtl::Exception);
  EXPECT_EQ(calendar.StartOfWeek(), 0);
}

// The weekday names fit their columns at the form's size and font in every language of
// the program's users: the short names where they fit, the shortest ones of the settings
// where the short ones are whole words (Arabic, Persian).
struct WeekdayFitCase {
  const char* name;
  const wchar_t* locale;
  bool shortest;
};

class CalendarWeekdayFit : public CalendarFixture,
                           public ::testing::WithParamInterface<WeekdayFitCase> {};

TEST_P(CalendarWeekdayFit, NamesFitTheirColumns) {
  const WeekdayFitCase& c = GetParam();
  ScopedFormatSettings settings(rtl::TFormatSettings::ForLocale(c.locale));
  TCalendar& calendar = Make({2025, 9, 1}, 1, true);
  const rtl::TFormatSettings& s = rtl::FormatSettings();
  const auto& expected = c.shortest ? s.ShortestDayNames : s.ShortDayNames;
  HDC dc = GetDC(calendar.Handle());
  HGDIOBJ old = SelectObject(
      dc, reinterpret_cast<HFONT>(SendMessageW(calendar.Handle(), WM_GETFONT, 0, 0)));
  for (int column = 0; column < 7; ++column) {
    const std::wstring name = calendar.CellText(column, 0);
    EXPECT_EQ(name, expected[(column + 1) % 7]) << column;
    RECT text{0, 0, 0, 0};
    DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &text,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    const RECT cell = calendar.CellRect(column, 0);
    EXPECT_LE(text.right, cell.right - cell.left) << column << " is cut off";
  }
  SelectObject(dc, old);
  ReleaseDC(calendar.Handle(), dc);
}

INSTANTIATE_TEST_SUITE_P(
    Locales, CalendarWeekdayFit,
    ::testing::Values(WeekdayFitCase{"Russian", L"ru-RU", false},
                      WeekdayFitCase{"English", L"en-US", false},
                      WeekdayFitCase{"German", L"de-DE", false},
                      WeekdayFitCase{"Japanese", L"ja-JP", false},
                      WeekdayFitCase{"Arabic", L"ar-SA", true},
                      WeekdayFitCase{"Persian", L"fa-IR", true},
                      WeekdayFitCase{"Chinese", L"zh-CN", false}),
    [](const ::testing::TestParamInfo<WeekdayFitCase>& info) { return info.param.name; });

TEST_F(CalendarFixture, FormDescriptionSetsStartOfWeekAndOnChange) {
  TCalendar& calendar = Make({2025, 9, 1}, 0);
  vcl::TPropValue one;
  one.integer = 1;
  EXPECT_TRUE(calendar.SetProperty(L"StartOfWeek", one));
  EXPECT_TRUE(SameIgnoringCase(calendar.CellText(0, 0), L"Пн"));
  int fired = 0;
  EXPECT_TRUE(calendar.SetEvent(L"OnChange", [&](vcl::TObject*) { ++fired; }));
  calendar.SetDay(2);
  EXPECT_EQ(fired, 1);
}

// --- Mouse and keyboard on the real window -------------------------------------------------

TEST_F(CalendarFixture, ClickingSelectsDayCellsOnly) {
  TCalendar& calendar = Make({2025, 9, 15}, 1, true);
  int column = 0, row = 0;

  ASSERT_TRUE(calendar.CellOfDay(20, column, row));
  Click(CentreOf(column, row));
  EXPECT_EQ(DateOf(calendar), (Ymd{2025, 9, 20}));
  EXPECT_EQ(seen_.size(), 1u);
  EXPECT_EQ(GetFocus(), calendar.Handle());  // a click takes the focus, like any grid
  // Its window text: the long date of the locale ("20 сентября 2025 г." or with the
  // weekday in front, as the locale's format has it).
  EXPECT_EQ(WindowText(),
            rtl::FormatPicture(rtl::FormatSettings().LongDateFormat, rtl::EncodeDate(2025, 9, 20)));
  EXPECT_NE(WindowText().find(L"20 сентября 2025"), std::wstring::npos);

  // The selected day again, an empty cell after the 30th, the weekday row: nothing.
  Click(CentreOf(column, row));
  ASSERT_TRUE(calendar.CellOfDay(30, column, row));
  Click(CentreOf(column + 1, row));
  Click(CentreOf(3, 0));
  EXPECT_EQ(DateOf(calendar), (Ymd{2025, 9, 20}));
  EXPECT_EQ(seen_.size(), 1u);

  // The very corners of the grid belong to cells too.
  RECT client{};
  GetClientRect(calendar.Handle(), &client);
  Click({0, client.bottom / 7 + 1});  // the 1st, a Monday
  EXPECT_EQ(calendar.Day(), 1);
}

struct KeyCase {
  const char* name;
  int startDay;
  UINT key;
  int endDay;
};

class CalendarKeys : public CalendarFixture, public ::testing::WithParamInterface<KeyCase> {};

// September 2025, Monday first: the 1st is in the top-left day cell, the 30th in the
// second column of the fifth week.
TEST_P(CalendarKeys, ArrowsMoveWithinTheMonth) {
  const KeyCase& c = GetParam();
  TCalendar& calendar = Make({2025, 9, c.startDay}, 1, true);
  SendMessageW(calendar.Handle(), WM_KEYDOWN, c.key, 0);
  EXPECT_EQ(calendar.Day(), c.endDay);
  EXPECT_EQ(seen_.size(), c.endDay == c.startDay ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(September2025, CalendarKeys,
                         ::testing::Values(KeyCase{"RightFromFirst", 1, VK_RIGHT, 2},
                                           KeyCase{"DownFromFirst", 1, VK_DOWN, 8},
                                           KeyCase{"UpFromTwelfth", 12, VK_UP, 5},
                                           KeyCase{"LeftFromFirstStays", 1, VK_LEFT, 1},
                                           KeyCase{"UpIntoWeekdayRowStays", 5, VK_UP, 5},
                                           KeyCase{"RightFromLastStays", 30, VK_RIGHT, 30},
                                           KeyCase{"DownFromLastStays", 30, VK_DOWN, 30},
                                           KeyCase{"DownOntoEmptyCellStays", 24, VK_DOWN, 24},
                                           KeyCase{"NoWrapPastSunday", 7, VK_RIGHT, 7},
                                           KeyCase{"NoWrapBeforeMonday", 8, VK_LEFT, 8}),
                         [](const ::testing::TestParamInfo<KeyCase>& info) {
                           return info.param.name;
                         });

TEST_F(CalendarFixture, IsATabStopThatWantsTheArrowKeys) {
  TCalendar& calendar = Make({2025, 9, 15}, 1, true);
  EXPECT_TRUE(GetWindowLongPtrW(calendar.Handle(), GWL_STYLE) & WS_TABSTOP);
  EXPECT_TRUE(SendMessageW(calendar.Handle(), WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS);
  EXPECT_FALSE(GetWindowLongPtrW(calendar.Handle(), GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL));
}

// The parent finds the calendar by its window (reflected messages, the focused control);
// another window is never taken for a control, whatever its user data holds.
TEST_F(CalendarFixture, ItsWindowLeadsBackToItAndNoOtherWindowDoes) {
  TCalendar& calendar = Make({2025, 9, 15}, 1, true);
  EXPECT_EQ(vcl::TControl::FromHandle(calendar.Handle()), &calendar);
  SetWindowLongPtrW(host_->Handle(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&calendar));
  EXPECT_EQ(vcl::TControl::FromHandle(host_->Handle()), nullptr);
  EXPECT_EQ(vcl::TControl::FromHandle(nullptr), nullptr);
}

// --- Drawing --------------------------------------------------------------------------------

TEST_F(CalendarFixture, MarksTheSelectedDayAndOnlyThat) {
  TCalendar& calendar = Make({2025, 9, 15}, 1, true);
  const std::uint32_t highlight = Pixels::Rgb(GetSysColor(COLOR_HIGHLIGHT));
  auto marked = [&](int day) {
    int column = 0, row = 0;
    calendar.CellOfDay(day, column, row);
    return RenderClient(calendar.Handle()).Count(highlight, calendar.CellRect(column, row)) > 0;
  };
  EXPECT_TRUE(marked(15));
  EXPECT_FALSE(marked(16));
  calendar.SetDay(16);
  EXPECT_TRUE(marked(16));
  EXPECT_FALSE(marked(15));
}

TEST_F(CalendarFixture, PaintingReleasesEverythingItMakes) {
  const long before = vcl::LiveHandleCount();
  {
    TCalendar& calendar = Make({2025, 9, 15}, 1, true);
    for (int day = 1; day <= 5; ++day) {
      calendar.SetDay(day);
      UpdateWindow(calendar.Handle());
      RenderClient(calendar.Handle());
    }
    calendar_.reset();
  }
  EXPECT_EQ(vcl::LiveHandleCount(), before);
}

}  // namespace

// --- What a screen reader reads ----------------------------------------------------------

// September 2025, Monday first, the 15th chosen: a list of its 30 days.
TEST_F(CalendarFixture, ReadsAsAListOfTheShownMonthsDays) {
  TCalendar& calendar = Make({2025, 9, 15}, 1, true);
  AccessibleReader reader(calendar.Handle());
  ASSERT_EQ(reader.Status(), S_OK);
  ASSERT_EQ(reader.ChildCount(), 30);

  const AccessibleItem self = reader.Item(0);
  EXPECT_EQ(self.result, S_OK);
  EXPECT_EQ(self.role, ROLE_SYSTEM_LIST);
  EXPECT_EQ(self.name, L"Выберите дату");
  // The long date of the regional settings, as the window text has it too.
  EXPECT_EQ(self.value, WindowText());
  EXPECT_NE(self.value.find(L"15 сентября 2025"), std::wstring::npos) << "value";

  // Each day by its weekday and its full date.
  struct DayRow {
    int day;
    const wchar_t* weekday;
    const wchar_t* date;
    long state;
  };
  const long item = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
  const DayRow rows[] = {
      {1, L"понедельник", L" 1 сентября 2025", item},
      {15, L"понедельник", L" 15 сентября 2025", item | STATE_SYSTEM_SELECTED},
      {30, L"вторник", L" 30 сентября 2025", item},
  };
  for (const DayRow& row : rows) {
    const AccessibleItem day = reader.Item(row.day);
    EXPECT_EQ(day.role, ROLE_SYSTEM_LISTITEM) << row.day;
    EXPECT_EQ(day.name.rfind(row.weekday, 0), 0u) << row.day;
    EXPECT_NE(day.name.find(row.date), std::wstring::npos) << row.day;
    EXPECT_EQ(day.value, L"") << row.day;
    EXPECT_EQ(day.defaultAction, L"Выбрать") << row.day;
    EXPECT_EQ(day.state, row.state) << row.day;
    // Where the day is drawn, and the point in its middle leads back to it.
    int column = 0, row_ = 0;
    ASSERT_TRUE(calendar.CellOfDay(row.day, column, row_));
    RECT cell = calendar.CellRect(column, row_);
    MapWindowPoints(calendar.Handle(), nullptr, reinterpret_cast<POINT*>(&cell), 2);
    EXPECT_TRUE(EqualRect(&day.location, &cell)) << row.day;
    EXPECT_EQ(reader.HitTest({(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2}), row.day);
  }
  EXPECT_EQ(reader.Item(31).result, E_INVALIDARG);

  // The weekday row and the empty cell after the 30th are the list itself; outside, nothing.
  RECT weekday = calendar.CellRect(3, 0);
  MapWindowPoints(calendar.Handle(), nullptr, reinterpret_cast<POINT*>(&weekday), 2);
  EXPECT_EQ(reader.HitTest({weekday.left + 2, weekday.top + 2}), 0);
  EXPECT_EQ(reader.HitTest({self.location.right + 5, self.location.top}), -1);

  // With the focus, the chosen day has it too; another month is another list.
  calendar.SetFocus();
  EXPECT_EQ(reader.Item(15).state, item | STATE_SYSTEM_SELECTED | STATE_SYSTEM_FOCUSED);
  EXPECT_EQ(reader.Item(0).state, STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_FOCUSED);
  calendar.SetMonth(2);
  EXPECT_EQ(reader.ChildCount(), 28);
  EXPECT_NE(reader.Item(0).value.find(L"15 февраля 2025"), std::wstring::npos);
}

struct NavigateCase {
  const char* name;
  int from;  // 0: the list itself
  long direction;
  long to;  // 0: none; -1: refused
};

class CalendarNavigation : public CalendarFixture,
                           public ::testing::WithParamInterface<NavigateCase> {};

// September 2025, Monday first: the 1st in the top-left day cell, the 30th in the second
// column of the fifth week. Across the grid as the arrow keys move; next and previous in
// the order of the days.
TEST_P(CalendarNavigation, FollowsTheGrid) {
  const NavigateCase& c = GetParam();
  TCalendar& calendar = Make({2025, 9, 15}, 1, true);
  AccessibleReader reader(calendar.Handle());
  EXPECT_EQ(reader.Navigate(c.direction, c.from), c.to);
}

INSTANTIATE_TEST_SUITE_P(
    September2025, CalendarNavigation,
    ::testing::Values(NavigateCase{"FirstChild", 0, NAVDIR_FIRSTCHILD, 1},
                      NavigateCase{"LastChild", 0, NAVDIR_LASTCHILD, 30},
                      NavigateCase{"FirstChildOfADayRefused", 3, NAVDIR_FIRSTCHILD, -1},
                      NavigateCase{"RightFromFirst", 1, NAVDIR_RIGHT, 2},
                      NavigateCase{"DownFromFirst", 1, NAVDIR_DOWN, 8},
                      NavigateCase{"UpFromTwelfth", 12, NAVDIR_UP, 5},
                      NavigateCase{"LeftFromFirst", 1, NAVDIR_LEFT, 0},
                      NavigateCase{"UpIntoWeekdayRow", 5, NAVDIR_UP, 0},
                      NavigateCase{"DownOntoEmptyCell", 24, NAVDIR_DOWN, 0},
                      NavigateCase{"RightPastSunday", 7, NAVDIR_RIGHT, 0},
                      NavigateCase{"NextPastSunday", 7, NAVDIR_NEXT, 8},
                      NavigateCase{"PreviousBeforeMonday", 8, NAVDIR_PREVIOUS, 7},
                      NavigateCase{"NextFromLast", 30, NAVDIR_NEXT, 0},
                      NavigateCase{"BadDirection", 3, 42, -1}),
    [](const ::testing::TestParamInfo<NavigateCase>& info) { return info.param.name; });

// Choosing a day from outside the calendar: the screen reader hears the focus arrive on
// the new day only, never on the one it leaves.
TEST_F(CalendarFixture, ChoosingFromOutsideAnnouncesOnlyTheNewDay) {
  TCalendar& calendar = Make({2025, 9, 15}, 1, true);
  AccessibleReader reader(calendar.Handle());
  struct Way {
    const char* name;
    std::function<void(int day)> choose;
  };
  const Way ways[] = {
      {"select", [&](int day) { reader.Select(SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION, day); }},
      {"default action", [&](int day) { reader.DoDefaultAction(day); }},
      {"click", [&](int day) {
         int column = 0, row = 0;
         calendar.CellOfDay(day, column, row);
         Click(CentreOf(column, row));
       }}};
  int day = 20;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    SetFocus(host_->Handle());
    WinEventRecorder recorder(GetCurrentProcessId(), EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS);
    ASSERT_TRUE(recorder.Hooked());
    way.choose(++day);
    ASSERT_EQ(GetFocus(), calendar.Handle());
    std::vector<LONG> days;  // Windows' own focus event for the window itself aside
    for (const auto& e : recorder.Take(calendar.Handle(), 100)) {
      if (e.child != CHILDID_SELF) days.push_back(e.child);
    }
    EXPECT_EQ(days, std::vector<LONG>{day});
  }
}

TEST_F(CalendarFixture, DefaultActionAndSelectChooseADayAsAClickDoes) {
  TCalendar& calendar = Make({2025, 9, 15}, 1, true);
  AccessibleReader reader(calendar.Handle());
  SetFocus(host_->Handle());

  EXPECT_EQ(reader.DoDefaultAction(20), S_OK);
  EXPECT_EQ(DateOf(calendar), (Ymd{2025, 9, 20}));
  EXPECT_EQ(seen_.size(), 1u);
  EXPECT_EQ(GetFocus(), calendar.Handle());

  SetFocus(host_->Handle());
  EXPECT_EQ(reader.Select(SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION, 3), S_OK);
  EXPECT_EQ(DateOf(calendar), (Ymd{2025, 9, 3}));
  EXPECT_EQ(GetFocus(), calendar.Handle());

  // One chosen day: no adding, extending or removing; the list itself chooses nothing.
  EXPECT_EQ(reader.Select(SELFLAG_ADDSELECTION, 4), E_INVALIDARG);
  EXPECT_EQ(reader.Select(SELFLAG_TAKEFOCUS, 4), E_INVALIDARG);
  EXPECT_EQ(reader.DoDefaultAction(0), DISP_E_MEMBERNOTFOUND);
  EXPECT_EQ(DateOf(calendar), (Ymd{2025, 9, 3}));
  EXPECT_EQ(seen_.size(), 2u);

  // A disabled calendar takes no click, and no default action either.
  EnableWindow(calendar.Handle(), FALSE);
  EXPECT_EQ(reader.DoDefaultAction(9), E_ACCESSDENIED);
  EXPECT_EQ(reader.Item(9).state & STATE_SYSTEM_UNAVAILABLE, STATE_SYSTEM_UNAVAILABLE);
  EXPECT_EQ(calendar.Day(), 3);
}
