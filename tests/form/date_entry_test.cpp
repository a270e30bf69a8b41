// The hour and minute pickers and the month stepping of the calendar, on the real form;
// the date label in the regional settings' short date form, and after the user changes
// them while the program runs (Windows announces the change to every top-level window,
// and the next write of lbl_Date uses the new form).
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/support/FormFixture.h"
#include "tests/support/WindowsDate.h"

namespace {

using Handler = void (TForm1::*)(vcl::TObject*);

struct PickerRow {
  const wchar_t* hour;
  const wchar_t* minute;
  Handler handler;
  const wchar_t* hourAfter;
  const wchar_t* minuteAfter;
};

const PickerRow kPickerRows[] = {
    {L"09", L"30", &TForm1::SpinButton3UpClick, L"10", L"30"},
    {L"10", L"30", &TForm1::SpinButton3DownClick, L"09", L"30"},
    {L"23", L"30", &TForm1::SpinButton3UpClick, L"00", L"30"},
    {L"00", L"30", &TForm1::SpinButton3DownClick, L"23", L"30"},
    {L"00", L"30", &TForm1::SpinButton3UpClick, L"01", L"30"},
    {L"12", L"59", &TForm1::SpinButton2UpClick, L"12", L"00"},  // the hour stays
    {L"12", L"00", &TForm1::SpinButton2DownClick, L"12", L"59"},
    {L"12", L"01", &TForm1::SpinButton2DownClick, L"12", L"00"},
    {L"12", L"09", &TForm1::SpinButton2UpClick, L"12", L"10"},
    {L"12", L"10", &TForm1::SpinButton2DownClick, L"12", L"09"},
    {L"23", L"59", &TForm1::SpinButton2UpClick, L"23", L"00"},  // no carry into the hour
};

TEST(Pickers, StepWrapAndKeepTwoDigits) {
  FormFixture f(2025, 6, 23, 12, 0);
  const std::wstring dateBefore = f.form->lbl_Date->Caption();
  for (const PickerRow& row : kPickerRows) {
    SCOPED_TRACE(std::wstring(row.hour) + L":" + row.minute);
    f.form->lbl_hour->SetCaption(row.hour);
    f.form->lbl_minut->SetCaption(row.minute);
    (f.form->*row.handler)(nullptr);
    EXPECT_EQ(f.form->lbl_hour->Caption(), row.hourAfter);
    EXPECT_EQ(f.form->lbl_minut->Caption(), row.minuteAfter);
  }
  EXPECT_EQ(f.form->lbl_Date->Caption(), dateBefore);  // no step touches the date
  EXPECT_TRUE(f.boxes.empty());
}

struct Ymd {
  int year, month, day;
};

struct MonthRow {
  const char* name;
  Ymd now;   // the clock's date
  Ymd from;  // the calendar before
  bool forward;
  Ymd to;    // the calendar after (== from: nothing changed)
  const wchar_t* label;  // lbl_Date after, Russian settings
};

const MonthRow kMonthRows[] = {
    // Back: the lower bound is the current month, compared as year and month together.
    {"back in the current month", {2025, 6, 10}, {2025, 6, 20}, false, {2025, 6, 20}, nullptr},
    {"back from a later month", {2025, 6, 10}, {2025, 8, 20}, false, {2025, 7, 20}, L"20.07.2025"},
    {"back across New Year", {2025, 12, 10}, {2026, 1, 15}, false, {2025, 12, 15}, L"15.12.2025"},
    {"back when the calendar is already in the past", {2027, 1, 5}, {2026, 12, 15}, false,
     {2026, 12, 15}, nullptr},
    {"back to the current month of a later year's clock", {2027, 2, 5}, {2027, 1, 15}, false,
     {2027, 1, 15}, nullptr},
    {"31 August back", {2025, 6, 1}, {2025, 8, 31}, false, {2025, 7, 30}, L"30.07.2025"},
    {"31 May back", {2025, 1, 1}, {2025, 5, 31}, false, {2025, 4, 30}, L"30.04.2025"},
    {"31 December back", {2025, 1, 1}, {2025, 12, 31}, false, {2025, 11, 30}, L"30.11.2025"},
    {"31 October back", {2025, 1, 1}, {2025, 10, 31}, false, {2025, 9, 30}, L"30.09.2025"},
    {"31 July back", {2025, 1, 1}, {2025, 7, 31}, false, {2025, 6, 30}, L"30.06.2025"},
    {"31 March 2028 back", {2025, 1, 1}, {2028, 3, 31}, false, {2028, 2, 29}, L"29.02.2028"},
    {"30 March 2027 back", {2025, 1, 1}, {2027, 3, 30}, false, {2027, 2, 28}, L"28.02.2027"},
    {"28 March 2028 back", {2025, 1, 1}, {2028, 3, 28}, false, {2028, 2, 28}, L"28.02.2028"},
    {"31 March 2100 back", {2025, 1, 1}, {2100, 3, 31}, false, {2100, 2, 28}, L"28.02.2100"},
    {"29 March 2000 back", {1999, 1, 1}, {2000, 3, 29}, false, {2000, 2, 29}, L"29.02.2000"},
    {"15 January back", {2025, 1, 1}, {2026, 1, 15}, false, {2025, 12, 15}, L"15.12.2025"},
    // Forward: no bound but the last month there is.
    {"30 January 2028 forward", {2025, 1, 1}, {2028, 1, 30}, true, {2028, 2, 29}, L"29.02.2028"},
    {"31 January 2027 forward", {2025, 1, 1}, {2027, 1, 31}, true, {2027, 2, 28}, L"28.02.2027"},
    {"31 January 2100 forward", {2025, 1, 1}, {2100, 1, 31}, true, {2100, 2, 28}, L"28.02.2100"},
    {"31 March forward", {2025, 1, 1}, {2025, 3, 31}, true, {2025, 4, 30}, L"30.04.2025"},
    {"31 May forward", {2025, 1, 1}, {2025, 5, 31}, true, {2025, 6, 30}, L"30.06.2025"},
    {"31 August forward", {2025, 1, 1}, {2025, 8, 31}, true, {2025, 9, 30}, L"30.09.2025"},
    {"31 October forward", {2025, 1, 1}, {2025, 10, 31}, true, {2025, 11, 30}, L"30.11.2025"},
    {"31 July forward", {2025, 1, 1}, {2025, 7, 31}, true, {2025, 8, 31}, L"31.08.2025"},
    {"31 December 2025 forward", {2025, 1, 1}, {2025, 12, 31}, true, {2026, 1, 31}, L"31.01.2026"},
    {"15 June forward", {2025, 1, 1}, {2025, 6, 15}, true, {2025, 7, 15}, L"15.07.2025"},
    {"December 9999 forward", {2025, 1, 1}, {9999, 12, 31}, true, {9999, 12, 31}, nullptr},
    {"November 9999 forward", {2025, 1, 1}, {9999, 11, 30}, true, {9999, 12, 30}, L"30.12.9999"},
};

// The calendar put on a date through its element setters, as the stepping itself does.
void SetCalendar(TForm1* form, const Ymd& d) {
  form->Calendar1->SetDay(1);
  form->Calendar1->SetYear(d.year);
  form->Calendar1->SetMonth(d.month);
  form->Calendar1->SetDay(d.day);
}

TEST(MonthStepping, LandsOnTheRightDayAndKeepsTheDateLabel) {
  for (const MonthRow& row : kMonthRows) {
    SCOPED_TRACE(row.name);
    FormFixture f(row.now.year, row.now.month, row.now.day, 12, 0);
    SetCalendar(f.form, row.from);
    const std::wstring labelBefore = f.form->lbl_Date->Caption();
    int changes = 0;
    vcl::TNotifyEvent original = f.form->Calendar1->OnChange;
    f.form->Calendar1->OnChange = [&](vcl::TObject* sender) {
      ++changes;
      original(sender);
    };
    if (row.forward) {
      f.form->SpinButton1UpClick(nullptr);
    } else {
      f.form->SpinButton1DownClick(nullptr);
    }
    EXPECT_EQ(f.form->Calendar1->Year(), row.to.year);
    EXPECT_EQ(f.form->Calendar1->Month(), row.to.month);
    EXPECT_EQ(f.form->Calendar1->Day(), row.to.day);
    EXPECT_TRUE(f.boxes.empty()) << "no error box";
    if (row.label) {
      EXPECT_EQ(f.form->lbl_Date->Caption(), row.label);
      EXPECT_GE(changes, 1);  // every effective set rewrote the label on the way
    } else {
      EXPECT_EQ(f.form->lbl_Date->Caption(), labelBefore);
      EXPECT_EQ(changes, 0);
    }
  }
}

// lbl_Date writes the day as Label1 will: in the settings' short date form, in their
// order. 3 January read in a fixed day-first order would be 1 March to a month-first reader.
TEST(DateLabel, WritesTheDayAsLabel1DoesUnderEveryRegionalSetting) {
  struct Row {
    const wchar_t* locale;
    const wchar_t* start;    // 3 January 2027, from the start
    const wchar_t* stepped;  // 3 February 2027, a month on
  };
  const Row rows[] = {
      {L"ru-RU", L"03.01.2027", L"03.02.2027"},
      {L"en-US", L"1/3/2027", L"2/3/2027"},
      {L"ja-JP", L"2027/1/3", L"2027/2/3"},
      {L"de-DE", L"3.1.2027", L"3.2.2027"},
      {L"ar-SA", L"3\u200f/1\u200f/2027", L"3\u200f/2\u200f/2027"},  // right-to-left marks
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(row.locale)));
    FormFixture f(2027, 1, 3, 12, 0, 0, 0, FakeClock::UtcPlus3(), row.locale);
    EXPECT_EQ(f.form->lbl_Date->Caption(), row.start);
    f.form->SpinButton1UpClick(nullptr);
    EXPECT_EQ(f.form->lbl_Date->Caption(), row.stepped);
    f.form->lbl_hour->SetCaption(L"17");
    f.form->lbl_minut->SetCaption(L"27");
    f.form->btn_doit->Click();
    ASSERT_TRUE(f.form->tm_act->Enabled());
    const std::wstring label1 = f.form->Label1->Caption();
    EXPECT_EQ(label1.substr(0, label1.find(L' ')), row.stepped) << testing::PrintToString(label1);
    EXPECT_TRUE(f.boxes.empty());
  }
}

TEST(MonthStepping, ADayPickedOnTheGridRewritesTheDateLabel) {
  FormFixture f(2025, 6, 10, 12, 0);
  int column = 0, row = 0;
  ASSERT_TRUE(f.form->Calendar1->CellOfDay(20, column, row));
  RECT cell = f.form->Calendar1->CellRect(column, row);
  LPARAM at = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  PostMessageW(f.form->Calendar1->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(f.form->Calendar1->Handle(), WM_LBUTTONUP, 0, at);
  f.Pump();
  EXPECT_EQ(f.form->Calendar1->Day(), 20);
  EXPECT_EQ(f.form->lbl_Date->Caption(), L"20.06.2025");
}

// ---- The regional settings changed while the program runs (last: it changes the user's
// settings, and puts them back).

std::wstring UserLocaleText(LCTYPE type) {
  wchar_t text[80] = {};
  GetLocaleInfoW(LOCALE_USER_DEFAULT, type, text, 80);
  return text;
}

// A day as Windows writes it in the user's short date form as it stands now.
std::wstring UserShortDate(int year, int month, int day) {
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(year);
  t.wMonth = static_cast<WORD>(month);
  t.wDay = static_cast<WORD>(day);
  return WindowsDate(LOCALE_USER_DEFAULT, t, nullptr, DATE_SHORTDATE);
}

// The user's date separator changed as in the Control Panel, and put back afterwards.
// Windows rewrites the short date format with it, so that is put back too.
class ScopedUserDateSeparator {
 public:
  explicit ScopedUserDateSeparator(const wchar_t* separator)
      : separator_(UserLocaleText(LOCALE_SDATE)), shortDate_(UserLocaleText(LOCALE_SSHORTDATE)) {
    ok_ = SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDATE, separator) != FALSE;
  }
  ~ScopedUserDateSeparator() {
    SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDATE, separator_.c_str());
    SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, shortDate_.c_str());
  }
  ScopedUserDateSeparator(const ScopedUserDateSeparator&) = delete;
  ScopedUserDateSeparator& operator=(const ScopedUserDateSeparator&) = delete;
  bool Ok() const { return ok_; }
  const std::wstring& Saved() const { return separator_; }

 private:
  std::wstring separator_;
  std::wstring shortDate_;
  bool ok_ = false;
};

// What Windows sends to every top-level window when the regional settings change.
void AnnounceSettingsChange() {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"),
                      SMTO_ABORTIFHUNG, 5000, &result);
}

// The announcement reads the user's own settings, whatever the fixture began with; the
// expected texts are Windows' own for them.
TEST(DateLabel, TakesTheNewShortDateFormAfterWindowsAnnouncesChangedSettings) {
  FormFixture f(2025, 6, 10, 12, 0);  // Russian settings: 10.06.2025
  ASSERT_EQ(f.form->lbl_Date->Caption(), L"10.06.2025");
  ASSERT_NE(UserLocaleText(LOCALE_SDATE), L"-") << "the change must be one";
  {
    ScopedUserDateSeparator dash(L"-");
    ASSERT_TRUE(dash.Ok());
    ASSERT_NE(UserShortDate(2025, 7, 10).find(L'-'), std::wstring::npos);
    // Nothing is rewritten by the announcement itself; the next write uses the dash.
    AnnounceSettingsChange();
    f.Pump();
    EXPECT_EQ(f.form->lbl_Date->Caption(), L"10.06.2025");
    f.form->SpinButton1UpClick(nullptr);
    EXPECT_EQ(f.form->lbl_Date->Caption(), UserShortDate(2025, 7, 10));
    // A day picked on the grid writes it the same way.
    f.form->Calendar1->SetDay(11);
    EXPECT_EQ(f.form->lbl_Date->Caption(), UserShortDate(2025, 7, 11));
  }
  // Read again at the next announcement.
  AnnounceSettingsChange();
  f.Pump();
  ASSERT_EQ(UserShortDate(2025, 6, 11).find(L'-'), std::wstring::npos);
  f.form->SpinButton1DownClick(nullptr);
  EXPECT_EQ(f.form->lbl_Date->Caption(), UserShortDate(2025, 6, 11));
  EXPECT_TRUE(f.boxes.empty());
}

}  // namespace
