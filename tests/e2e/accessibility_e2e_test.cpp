// The real program as a screen reader in another process reads and works it: the
// calendar and the three spin buttons through their accessible objects, and the events
// an out-of-context hook receives. A day, an hour and a month chosen by default actions
// alone, then armed.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/TestedProgram.h"
#include "tests/support/WindowsDate.h"
#include "tools/driver/AccessibleReader.h"
#include "tools/driver/ControlIds.h"

namespace {

int Number(const std::wstring& text) { return static_cast<int>(ProgramDriver::Number(text)); }

// A date as Windows formats it under the test's regional settings (the program's).
std::wstring WindowsDate(const wchar_t* picture, int year, int month, int day, DWORD flags = 0) {
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(year);
  t.wMonth = static_cast<WORD>(month);
  t.wDay = static_cast<WORD>(day);
  return ::WindowsDate(LOCALE_USER_DEFAULT, t, picture, flags);
}

// The month of a year as Windows names it under these settings ("декабрь 2026 г.", with
// the month on its own, not the "декабря" of a date; "2026年12月").
std::wstring MonthAndYear(int year, int month) {
  return WindowsDate(nullptr, year, month, 1, DATE_YEARMONTH);
}

// The shown date from lbl_Date, in the order of the regional settings.
struct Shown {
  // The order matters: ShownDate fills the fields by position, in the order the label shows them.
  int day, month, year;
};
Shown ShownDate(const ProgramDriver& program) {
  const std::optional<SYSTEMTIME> day = program.ChosenDay();
  if (!day) {
    ADD_FAILURE() << "lbl_Date: " << testing::PrintToString(program.Text(ids::lbl_Date));
    return {1, 1, 2000};
  }
  return {day->wDay, day->wMonth, day->wYear};
}

int DaysIn(int year, int month) {
  // The table holds common years and month - 1 indexes it, so month must be 1 to 12. February 2028
  // gives 29, while February 2100 gives 28 because a century year must divide by 400.
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

bool Inside(const RECT& part, const RECT& whole) {
  // Edges may coincide, but an empty rectangle fails: without the last two conditions, an item
  // reporting no size at all could pass as lying inside.
  return part.left >= whole.left && part.top >= whole.top && part.right <= whole.right &&
         part.bottom <= whole.bottom && part.right > part.left && part.bottom > part.top;
}

RECT ClientOnScreen(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  // The RECT is passed as its two corner points, hence the count of 2; the null target window
  // stands for the screen, whose coordinates accessible locations use.
  MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

class AccessibilityEndToEnd : public ::testing::Test {
 protected:
  // The month spin refuses months before the clock's and reads as unavailable there: a
  // month that ends while a test runs would change both under it.
  const bool clearOfMidnight_ =
      (ProgramDriver::WaitOutsideOfDay(23 * 3600 + 59 * 60 + 30, 24 * 3600), true);
  // Declared before program_, so COM is ready before the program member is built and is released
  // only after that member is gone. Readers are locals of the test bodies and go before both.
  ComApartment com_;
  TestedProgram program_;
};

TEST_F(AccessibilityEndToEnd, WhatAScreenReaderGets) {
  ASSERT_NE(program_.MainWindow(), nullptr);
  const Shown shown = ShownDate(program_);
  const std::wstring weekdayOf1st = WindowsDate(L"dddd", shown.year, shown.month, 1);
  const std::wstring chosenLong =
      WindowsDate(nullptr, shown.year, shown.month, shown.day, DATE_LONGDATE);
  ASSERT_FALSE(weekdayOf1st.empty());

  struct Row {
    int id;
    long role;
    std::wstring name;
    std::wstring value;
    long children;
    long childRole;
    std::wstring firstChild;  // its name holds this
    std::wstring lastChild;
    std::wstring childAction;
  };
  const Row rows[] = {
      {ids::Calendar1, ROLE_SYSTEM_LIST, L"Выберите дату", chosenLong,
       DaysIn(shown.year, shown.month), ROLE_SYSTEM_LISTITEM, weekdayOf1st,
       WindowsDate(L"dddd", shown.year, shown.month, DaysIn(shown.year, shown.month)), L"Выбрать"},
      {ids::SpinButton3, ROLE_SYSTEM_SPINBUTTON, L"Часы", program_.Text(ids::lbl_hour), 2,
       ROLE_SYSTEM_PUSHBUTTON, L"Больше", L"Меньше", L"Нажать"},
      {ids::SpinButton2, ROLE_SYSTEM_SPINBUTTON, L"Минуты", program_.Text(ids::lbl_minut), 2,
       ROLE_SYSTEM_PUSHBUTTON, L"Больше", L"Меньше", L"Нажать"},
      {ids::SpinButton1, ROLE_SYSTEM_SPINBUTTON, L"Месяц",
       MonthAndYear(shown.year, shown.month), 2, ROLE_SYSTEM_PUSHBUTTON,
       L"Больше", L"Меньше", L"Нажать"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    HWND hwnd = program_.Control(row.id);
    AccessibleReader reader(hwnd);
    ASSERT_EQ(reader.Status(), S_OK);
    const AccessibleItem self = reader.Item(0);
    EXPECT_EQ(self.result, S_OK);
    EXPECT_EQ(self.role, row.role);
    EXPECT_EQ(self.name, row.name);
    EXPECT_EQ(self.value, row.value);
    EXPECT_EQ(self.state & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE), 0);
    const RECT client = ClientOnScreen(hwnd);
    EXPECT_TRUE(EqualRect(&self.location, &client));
    ASSERT_EQ(reader.ChildCount(), row.children);

    RECT previous{};
    for (long child = 1; child <= row.children; ++child) {
      SCOPED_TRACE(child);
      const AccessibleItem item = reader.Item(child);
      EXPECT_EQ(item.result, S_OK);
      EXPECT_EQ(item.role, row.childRole);
      EXPECT_EQ(item.defaultAction, row.childAction);
      EXPECT_TRUE(Inside(item.location, client));
      RECT overlap{};
      EXPECT_FALSE(IntersectRect(&overlap, &item.location, &previous)) << "apart from the one before";
      previous = item.location;
      const POINT middle{(item.location.left + item.location.right) / 2,
                         (item.location.top + item.location.bottom) / 2};
      EXPECT_EQ(reader.HitTest(middle), child);
    }
    // Where the weekday stands in a day's name is the long date format's to say.
    EXPECT_NE(reader.Item(1).name.find(row.firstChild), std::wstring::npos) << "first child";
    EXPECT_NE(reader.Item(row.children).name.find(row.lastChild), std::wstring::npos)
        << "last child";
    EXPECT_EQ(reader.Navigate(NAVDIR_FIRSTCHILD, 0), 1);
    EXPECT_EQ(reader.Navigate(NAVDIR_LASTCHILD, 0), row.children);
  }

  // The days: each says its full date; the chosen one is selected, and focusable they all are.
  AccessibleReader calendar(program_.Control(ids::Calendar1));
  const AccessibleItem chosen = calendar.Item(shown.day);
  EXPECT_NE(chosen.name.find(chosenLong), std::wstring::npos) << "the long date in the name";
  EXPECT_EQ(chosen.state & (STATE_SYSTEM_SELECTED | STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE),
            STATE_SYSTEM_SELECTED | STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE);
  const long other = shown.day == 1 ? 2 : 1;
  EXPECT_EQ(calendar.Item(other).state, STATE_SYSTEM_SELECTABLE | STATE_SYSTEM_FOCUSABLE);
  if (shown.day > 7) {
    EXPECT_EQ(calendar.Navigate(NAVDIR_UP, shown.day), shown.day - 7);
  }
  // The spin buttons stay out of the focus.
  AccessibleReader hour(program_.Control(ids::SpinButton3));
  EXPECT_EQ(hour.Item(0).state & STATE_SYSTEM_FOCUSABLE, 0);
  EXPECT_FALSE(GetWindowLongPtrW(program_.Control(ids::SpinButton3), GWL_STYLE) & WS_TABSTOP);
}

TEST_F(AccessibilityEndToEnd, MoreOnTheHourStepsItAndSaysSo) {
  ASSERT_NE(program_.MainWindow(), nullptr);
  HWND spin = program_.Control(ids::SpinButton3);
  // Lowest and highest event are the same, so value changes alone are recorded. The hook is in
  // place before the action, or the step's event could be missed.
  WinEventRecorder events(program_.ProcessId(), EVENT_OBJECT_VALUECHANGE, EVENT_OBJECT_VALUECHANGE);
  ASSERT_TRUE(events.Hooked());
  AccessibleReader hour(spin);
  const int before = Number(program_.Text(ids::lbl_hour));

  ASSERT_EQ(hour.DoDefaultAction(1), S_OK);
  // The hour wraps: from 23 one step up gives 0.
  EXPECT_EQ(Number(program_.Text(ids::lbl_hour)), (before + 1) % 24);
  EXPECT_EQ(hour.Item(0).value, program_.Text(ids::lbl_hour));
  const auto seen = events.Take(spin, 500);
  ASSERT_EQ(seen.size(), 1u) << "one value change per step";
  EXPECT_EQ(seen[0].child, CHILDID_SELF);

  // "Меньше" back: one step down, the focus where it was.
  const HWND focus = program_.FocusedWindow();
  ASSERT_EQ(hour.DoDefaultAction(2), S_OK);
  EXPECT_EQ(Number(program_.Text(ids::lbl_hour)), before);
  // A count of one again relies on the earlier Take having removed the first step's event.
  EXPECT_EQ(events.Take(spin, 500).size(), 1u);
  EXPECT_EQ(program_.FocusedWindow(), focus);
}

// Next month, the 15th, an hour on: by default actions alone, the events in order, then armed.
TEST_F(AccessibilityEndToEnd, ADayChosenByDefaultActionIsArmed) {
  ASSERT_NE(program_.MainWindow(), nullptr);
  HWND calendarWindow = program_.Control(ids::Calendar1);
  HWND monthWindow = program_.Control(ids::SpinButton1);
  WinEventRecorder events(program_.ProcessId(), EVENT_OBJECT_REORDER, EVENT_OBJECT_VALUECHANGE);
  ASSERT_TRUE(events.Hooked());
  AccessibleReader calendar(calendarWindow);
  AccessibleReader month(monthWindow);
  AccessibleReader hour(program_.Control(ids::SpinButton3));
  const Shown start = ShownDate(program_);
  const int nextMonth = start.month % 12 + 1;
  const int nextYear = start.year + (start.month == 12);

  ASSERT_EQ(month.DoDefaultAction(1), S_OK);
  EXPECT_EQ(month.Item(0).value, MonthAndYear(nextYear, nextMonth));
  // From the current month, where the program starts, "Меньше" becomes available.
  const auto monthEvents = events.Take(monthWindow, 500);
  ASSERT_EQ(monthEvents.size(), 2u) << "one value change per step, and the state";
  EXPECT_EQ(monthEvents[0].event, static_cast<DWORD>(EVENT_OBJECT_VALUECHANGE));
  EXPECT_EQ(monthEvents[1].event, static_cast<DWORD>(EVENT_OBJECT_STATECHANGE));
  EXPECT_EQ(monthEvents[1].child, 2);
  EXPECT_EQ(calendar.ChildCount(), DaysIn(nextYear, nextMonth));

  ASSERT_EQ(calendar.DoDefaultAction(15), S_OK);
  const Shown chosen = ShownDate(program_);
  EXPECT_EQ(chosen.day, 15);
  EXPECT_EQ(chosen.month, nextMonth);
  EXPECT_EQ(calendar.Item(0).value, WindowsDate(nullptr, nextYear, nextMonth, 15, DATE_LONGDATE));
  EXPECT_TRUE(calendar.Item(15).state & STATE_SYSTEM_FOCUSED) << "a click's focus";

  const int hourBefore = Number(program_.Text(ids::lbl_hour));
  ASSERT_EQ(hour.DoDefaultAction(1), S_OK);
  const int chosenHour = (hourBefore + 1) % 24;
  const int chosenMinute = Number(program_.Text(ids::lbl_minut));

  program_.Click(ids::btn_doit);
  ASSERT_TRUE(ProgramDriver::WaitFor([&] { return program_.InCountdownView(); }, 5000));
  const std::wstring armed = program_.Text(ids::Label1);
  EXPECT_EQ(armed.rfind(WindowsDate(nullptr, nextYear, nextMonth, 15, DATE_SHORTDATE), 0), 0u)
      << "Label1: " << std::string(armed.begin(), armed.end());
  // The set-up view wrote the day in the same form.
  EXPECT_EQ(armed.rfind(program_.Text(ids::lbl_Date), 0), 0u)
      << "Label1: " << testing::PrintToString(armed);
  // The count runs to that day at the chosen time, in real seconds: a clock change
  // before then (in a zone that has them) makes it an hour more or less than the
  // difference of the local times.
  SYSTEMTIME target{};
  target.wYear = static_cast<WORD>(nextYear);
  target.wMonth = static_cast<WORD>(nextMonth);
  target.wDay = 15;
  target.wHour = static_cast<WORD>(chosenHour);
  target.wMinute = static_cast<WORD>(chosenMinute);
  const auto expected = (ProgramDriver::UtcMsOfLocal(target) - ProgramDriver::NowUtcMs()) / 1000;
  const auto count = ProgramDriver::Number(program_.Text(ids::lbl_ostvr));
  EXPECT_GE(count, expected - 5);
  EXPECT_LE(count, expected + 5);
  program_.Click(ids::BitBtn_canc);
}

// "Меньше" on the month reads as unavailable where it would be refused, the current month
// (the program starts on it), and says so each time that changes.
TEST_F(AccessibilityEndToEnd, AMonthStepThatWouldBeRefusedReadsAsUnavailable) {
  ASSERT_NE(program_.MainWindow(), nullptr);
  HWND monthWindow = program_.Control(ids::SpinButton1);
  AccessibleReader month(monthWindow);
  WinEventRecorder events(program_.ProcessId(), EVENT_OBJECT_STATECHANGE,
                          EVENT_OBJECT_STATECHANGE);
  ASSERT_TRUE(events.Hooked());
  const std::wstring shown = month.Item(0).value;
  // "Меньше" in that state, "Больше" always available, and the children told changed.
  auto expect = [&](long lessState, const std::vector<LONG>& told) {
    EXPECT_EQ(month.Item(2).state & STATE_SYSTEM_UNAVAILABLE, lessState);
    EXPECT_EQ(month.Item(1).state & STATE_SYSTEM_UNAVAILABLE, 0) << "forward has no limit";
    std::vector<LONG> heard;
    for (const auto& e : events.Take(monthWindow, 300)) heard.push_back(e.child);
    EXPECT_EQ(heard, told);
  };
  expect(STATE_SYSTEM_UNAVAILABLE, {});
  ASSERT_EQ(month.DoDefaultAction(2), S_OK);  // refused: nothing changes
  expect(STATE_SYSTEM_UNAVAILABLE, {});
  ASSERT_EQ(month.DoDefaultAction(1), S_OK);
  expect(0, {2});
  ASSERT_EQ(month.DoDefaultAction(2), S_OK);
  expect(STATE_SYSTEM_UNAVAILABLE, {2});
  EXPECT_EQ(month.Item(0).value, shown) << "back on the month it started on";
}

// Choosing a day: its selection, then its focus (the calendar has it after the first
// action), then the calendar's value; another month: the list reordered first.
TEST_F(AccessibilityEndToEnd, AnOutOfContextHookHearsTheEventsInOrder) {
  ASSERT_NE(program_.MainWindow(), nullptr);
  HWND calendarWindow = program_.Control(ids::Calendar1);
  AccessibleReader calendar(calendarWindow);
  AccessibleReader month(program_.Control(ids::SpinButton1));
  ASSERT_EQ(calendar.Select(SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION, 1), S_OK);
  ASSERT_EQ(program_.FocusedWindow(), calendarWindow);

  WinEventRecorder events(program_.ProcessId(), EVENT_OBJECT_REORDER, EVENT_OBJECT_VALUECHANGE);
  ASSERT_TRUE(events.Hooked());
  events.Take(calendarWindow, 200);
  struct Seen {
    DWORD event;
    LONG child;
    bool operator==(const Seen& o) const { return event == o.event && child == o.child; }
  };
  auto take = [&] {
    std::vector<Seen> out;
    for (const auto& e : events.Take(calendarWindow, 500)) out.push_back({e.event, e.child});
    return out;
  };
  using V = std::vector<Seen>;

  ASSERT_EQ(calendar.DoDefaultAction(2), S_OK);
  EXPECT_TRUE((take() == V{{EVENT_OBJECT_SELECTION, 2}, {EVENT_OBJECT_FOCUS, 2},
                           {EVENT_OBJECT_VALUECHANGE, CHILDID_SELF}}));

  // From December the year moves first, then the month: two new lists.
  const bool december = ShownDate(program_).month == 12;
  ASSERT_EQ(month.DoDefaultAction(1), S_OK);
  const V once = {{EVENT_OBJECT_REORDER, CHILDID_SELF}, {EVENT_OBJECT_SELECTION, 2},
                  {EVENT_OBJECT_FOCUS, 2}, {EVENT_OBJECT_VALUECHANGE, CHILDID_SELF}};
  V monthStep = once;
  if (december) monthStep.insert(monthStep.end(), once.begin(), once.end());
  EXPECT_TRUE(take() == monthStep);

  // The arrow keys, as a person at the keyboard changes the day. Down: the 9th lies
  // below the 2nd in every month, while the 3rd lies in the next row (which the arrows
  // do not wrap into) where the 2nd ends a row.
  program_.Key(VK_DOWN);
  EXPECT_TRUE((take() == V{{EVENT_OBJECT_SELECTION, 9}, {EVENT_OBJECT_FOCUS, 9},
                           {EVENT_OBJECT_VALUECHANGE, CHILDID_SELF}}));
}

}  // namespace
