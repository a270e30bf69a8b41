// Start-up of the form: the date, hour and minute labels filled from the clock under
// every kind of regional settings (among them ones whose time format would mislead a
// reader of the time text); the main button naming the chosen action, by mouse and by
// arrow keys; the blinking colon; and the default error box: a handler that fails ends
// alone, the box says why, and the program goes on.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <ostream>
#include <set>
#include <string>

#include "lib/rtl/FormatSettings.h"
#include "lib/rtl/SysUtils.h"
#include "lib/vcl/Application.h"
#include "tests/support/FormFixture.h"
#include "tests/support/HostWindow.h"
#include "tools/driver/Input.h"

namespace {

struct LocaleRow {
  const wchar_t* locale;
  const wchar_t* longTime;  // a misleading long time format, checked to be in force
  const wchar_t* date;      // 5 March 2025 in lbl_Date
};

// The misleading ones, and what they would give a reader of the long time text
// instead of the clock:
//   en-US, ar-SA "h:mm:ss tt"  a 12-hour clock: 21:45 read as 09
//   ko-KR "tt h:mm:ss"         the designator in front: an hour caption that is no number
//   fi-FI "H.mm.ss"            no colon at all: both captions left at "00"
//   da-DK "HH.mm.ss"           the same with leading zeros
// The date in each one's short date form, its order and separators as they stand (ar-SA
// a right-to-left mark before each "/").
const LocaleRow kLocales[] = {
    {L"ru-RU", nullptr, L"05.03.2025"},
    {L"en-US", L"h:mm:ss tt", L"3/5/2025"},
    {L"de-DE", nullptr, L"5.3.2025"},
    {L"ja-JP", nullptr, L"2025/3/5"},
    {L"ko-KR", L"tt h:mm:ss", L"2025. 3. 5."},
    {L"fi-FI", L"H.mm.ss", L"5.3.2025"},
    {L"da-DK", L"HH.mm.ss", L"5.3.2025"},
    {L"ar-SA", L"h:mm:ss tt", L"5\u200f/3\u200f/2025"},
};

struct ClockRow {
  int hour, minute, second;
  const wchar_t* hourText;
  const wchar_t* minuteText;
};

const ClockRow kClockRows[] = {
    {9, 5, 7, L"09", L"05"},
    {21, 45, 30, L"21", L"45"},
    {0, 30, 0, L"00", L"30"},
    {21, 5, 0, L"21", L"05"},  // 12-hour settings would say 9
    {12, 0, 59, L"12", L"00"},
    {23, 59, 59, L"23", L"59"},
};

// The test's name says the locale; so does a failure.
void PrintTo(const LocaleRow& row, std::ostream* out) {
  *out << testing::PrintToString(row.locale);
}

class FormCreateUnderLocale : public testing::TestWithParam<LocaleRow> {};

TEST_P(FormCreateUnderLocale, TheClocksHourAndMinuteWhateverTheRegionalSettings) {
  const LocaleRow& locale = GetParam();
  for (const ClockRow& row : kClockRows) {
    SCOPED_TRACE(std::wstring(row.hourText) + L":" + row.minuteText);
    FormFixture f(2025, 3, 5, row.hour, row.minute, row.second, 0, FakeClock::UtcPlus3(),
                  locale.locale);
    if (locale.longTime) {
      ASSERT_EQ(rtl::FormatSettings().LongTimeFormat, locale.longTime);
    }
    EXPECT_EQ(f.form->lbl_hour->Caption(), row.hourText);
    EXPECT_EQ(f.form->lbl_minut->Caption(), row.minuteText);
    EXPECT_EQ(f.form->lbl_Date->Caption(), locale.date);
    EXPECT_EQ(f.form->Calendar1->Day(), 5);
    // The captions work with the pickers at once.
    f.form->SpinButton3UpClick(nullptr);
    f.form->SpinButton2DownClick(nullptr);
    EXPECT_TRUE(f.boxes.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Locales, FormCreateUnderLocale, testing::ValuesIn(kLocales),
                         [](const testing::TestParamInfo<LocaleRow>& info) {
                           std::string name;
                           for (const wchar_t* c = info.param.locale; *c; ++c) {
                             name += *c == L'-' ? '_' : static_cast<char>(*c);
                           }
                           return name;
                         });

TEST(FormCreate, StartsInTheSetUpViewNamingTheFirstAction) {
  FormFixture f(2025, 3, 5, 10, 0);
  EXPECT_TRUE(f.form->rb1->Checked());
  EXPECT_FALSE(f.form->rb2->Checked());
  EXPECT_FALSE(f.form->rb3->Checked());
  EXPECT_EQ(f.form->btn_doit->Caption(), L"Выключить");
  EXPECT_EQ(f.form->lbl_ostvr->Caption(), L"");
  EXPECT_EQ(f.form->Label1->Caption(), L"");
  EXPECT_TRUE(f.form->tm_dvtch->Enabled());
  EXPECT_EQ(f.form->tm_dvtch->Interval(), 500u);
  EXPECT_FALSE(f.form->tm_act->Enabled());
  EXPECT_EQ(f.form->tm_act->Interval(), 1000u);
  EXPECT_FALSE(f.form->ctic->IconVisible());
  EXPECT_TRUE(f.form->ctic->MinimizeToTray());
  EXPECT_EQ(f.form->ctic->Hint(), L"");
}

TEST(ActionChoice, TheMainButtonNamesTheCheckedAction) {
  FormFixture f(2025, 3, 5, 10, 0);
  int clicks = 0;
  vcl::TNotifyEvent original = f.form->rb2->OnClick;
  f.form->rb2->OnClick = [&](vcl::TObject* sender) {
    ++clicks;
    original(sender);
  };

  f.ClickControl(f.form->rb2);
  EXPECT_TRUE(f.form->rb2->Checked());
  EXPECT_FALSE(f.form->rb1->Checked());
  EXPECT_EQ(f.form->btn_doit->Caption(), L"Перезагрузить");
  EXPECT_EQ(clicks, 1);

  // The already checked one clicked again: no event.
  f.ClickControl(f.form->rb2);
  EXPECT_EQ(clicks, 1);

  f.ClickControl(f.form->rb3);
  EXPECT_EQ(f.form->btn_doit->Caption(), L"В спячку");
  f.ClickControl(f.form->rb1);
  EXPECT_EQ(f.form->btn_doit->Caption(), L"Выключить");

  // A click in the group box's free area runs the handler and changes nothing visible.
  LPARAM freeArea = MAKELPARAM(150, 70);
  PostMessageW(f.form->GroupBox1->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, freeArea);
  PostMessageW(f.form->GroupBox1->Handle(), WM_LBUTTONUP, 0, freeArea);
  f.Pump();
  EXPECT_EQ(f.form->btn_doit->Caption(), L"Выключить");
  EXPECT_TRUE(f.form->rb1->Checked());
}

// The user may check an action with the arrow keys too, round the group as in any
// Windows dialog: past either end to the other. The reached button is checked as a
// click checks it, so the main button names it, and it alone is the group's tab stop.
TEST(ActionChoice, ArrowKeysGoRoundTheActionsAndTheMainButtonNamesIt) {
  const struct {
    int from;  // 1 to 3: rb1 to rb3, clicked first
    WORD key;
    int to;
    const wchar_t* caption;
  } rows[] = {
      {1, VK_DOWN, 2, L"Перезагрузить"}, {2, VK_DOWN, 3, L"В спячку"},
      {3, VK_DOWN, 1, L"Выключить"},     {1, VK_UP, 3, L"В спячку"},
      {3, VK_UP, 2, L"Перезагрузить"},   {2, VK_UP, 1, L"Выключить"},
      {3, VK_RIGHT, 1, L"Выключить"},    {1, VK_LEFT, 3, L"В спячку"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "rb" << r.from << " key " << r.key);
    FormFixture f(2025, 3, 5, 10, 0);
    vcl::TRadioButton* const radios[] = {f.form->rb1, f.form->rb2, f.form->rb3};
    f.form->Show();
    f.Pump();
    f.ClickControl(radios[r.from - 1]);
    radios[r.from - 1]->SetFocus();
    ASSERT_EQ(f.form->btn_doit->Caption(), radios[r.from - 1]->Caption());

    PostKeyStroke(GetFocus(), r.key);
    f.Pump();

    EXPECT_EQ(GetFocus(), radios[r.to - 1]->Handle());
    for (int i = 0; i < 3; ++i) {
      const bool reached = i == r.to - 1;
      EXPECT_EQ(radios[i]->Checked(), reached) << "rb" << i + 1;
      const bool tabStop = (GetWindowLongPtrW(radios[i]->Handle(), GWL_STYLE) & WS_TABSTOP) != 0;
      EXPECT_EQ(tabStop, reached) << "rb" << i + 1;
    }
    EXPECT_EQ(f.form->btn_doit->Caption(), r.caption);
    EXPECT_TRUE(f.boxes.empty());
  }
}

TEST(ColonBlink, EachTickFlipsTheColon) {
  FormFixture f(2025, 3, 5, 10, 0);
  // Only the ticks made here: on a slow start the real timer may already have ticked.
  f.form->tm_dvtch->SetEnabled(false);
  f.form->lbl_dvtch->SetVisible(true);
  f.form->tm_dvtch->Tick();
  EXPECT_FALSE(f.form->lbl_dvtch->Visible());
  EXPECT_FALSE(IsWindowVisible(f.form->lbl_dvtch->Handle()));
  f.form->tm_dvtch->Tick();
  EXPECT_TRUE(f.form->lbl_dvtch->Visible());
}

TEST(ColonBlink, BlinksTwiceASecondWithTheRealTimer) {
  FormFixture f(2025, 3, 5, 10, 0);
  int flips = 0;
  vcl::TNotifyEvent original = f.form->tm_dvtch->OnTimer;
  f.form->tm_dvtch->OnTimer = [&](vcl::TObject* sender) {
    ++flips;
    original(sender);
  };
  f.PumpFor(2600);
  // Five ticks in 2.6 s at 500 ms; Wine's timers may run late under load.
  EXPECT_GE(flips, 3);
  EXPECT_LE(flips, 6);
}

void PostClickUpperHalf(FormFixture& f, vcl::TControl* spin) {
  RECT rc{};
  GetClientRect(spin->Handle(), &rc);
  const LPARAM at = MAKELPARAM(rc.right / 2, rc.bottom / 4);
  PostMessageW(spin->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(spin->Handle(), WM_LBUTTONUP, 0, at);
  f.Pump();
}

// A click on the hour spin when the hour caption is no number: the conversion error ends
// that handler, its message shows with a full stop in the application's box, and the
// next click works as ever.
TEST(DefaultErrorBox, ShowsTheMessageAndTheProgramGoesOn) {
  FormFixture f(2025, 3, 5, 10, 0);
  f.form->lbl_hour->SetCaption(L"x");
  PostClickUpperHalf(f, f.form->SpinButton3);
  ASSERT_EQ(f.boxes.size(), 1u);
  EXPECT_EQ(f.boxes[0].text, L"'x' is not a valid integer value.");
  EXPECT_EQ(f.boxes[0].caption, L"Тишанник");
  EXPECT_EQ(f.boxes[0].style, static_cast<UINT>(MB_OK | MB_ICONERROR));
  EXPECT_EQ(f.boxes[0].owner, vcl::Application()->Handle());
  EXPECT_EQ(f.form->lbl_hour->Caption(), L"x");
  EXPECT_FALSE(f.TerminateRequested());

  f.form->lbl_hour->SetCaption(L"07");
  PostClickUpperHalf(f, f.form->SpinButton3);
  EXPECT_EQ(f.form->lbl_hour->Caption(), L"08");
  EXPECT_EQ(f.boxes.size(), 1u);
  // Still enabled and topmost once the box is gone.
  EXPECT_TRUE(IsWindowEnabled(f.form->Handle()));
  EXPECT_TRUE(GetWindowLongPtrW(f.form->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
}

// A message that already ends in a full stop gets no second one.
TEST(DefaultErrorBox, NoSecondFullStop) {
  FormFixture f(2025, 3, 5, 10, 0);
  f.form->GroupBox1->OnClick = [](vcl::TObject*) { throw rtl::Exception(L"Сбой."); };
  const LPARAM freeArea = MAKELPARAM(150, 70);
  PostMessageW(f.form->GroupBox1->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, freeArea);
  PostMessageW(f.form->GroupBox1->Handle(), WM_LBUTTONUP, 0, freeArea);
  f.Pump();
  ASSERT_EQ(f.boxes.size(), 1u);
  EXPECT_EQ(f.boxes[0].text, L"Сбой.");
}

BOOL CALLBACK AddClassName(HWND hwnd, LPARAM names) {
  wchar_t name[256] = {};
  GetClassNameW(hwnd, name, 256);
  // Wine makes an input-method window for every thread that has windows.
  if (std::wstring(name) != L"IME") reinterpret_cast<std::set<std::wstring>*>(names)->insert(name);
  return TRUE;
}

// Start-up makes few windows: the application's, the form and its hints' only. The two
// timers need none, and the tray icon's window waits until the icon is first needed.
TEST(FormCreate, TheTimersNeedNoWindowAndTheTrayWindowComesWithTheIcon) {
  FormFixture f(2025, 3, 5, 10, 0);
  EXPECT_TRUE(f.form->tm_dvtch->Enabled());
  std::set<std::wstring> classes;
  EnumThreadWindows(GetCurrentThreadId(), &AddClassName, reinterpret_cast<LPARAM>(&classes));
  wchar_t formClass[256] = {};
  GetClassNameW(f.form->Handle(), formClass, 256);
  wchar_t appClass[256] = {};
  GetClassNameW(vcl::Application()->Handle(), appClass, 256);
  const std::set<std::wstring> expected = {appClass, formClass, TOOLTIPS_CLASSW};
  EXPECT_EQ(classes, expected);
  EXPECT_EQ(ThreadWindowsOfClass(L"TishTrayIconWindow"), 0);
  EXPECT_EQ(f.form->ctic->CallbackWindow(), nullptr);

  vcl::Application()->Minimize();
  EXPECT_TRUE(f.form->ctic->IconVisible());
  EXPECT_EQ(ThreadWindowsOfClass(L"TishTrayIconWindow"), 1);
  ASSERT_NE(f.form->ctic->CallbackWindow(), nullptr);
  f.form->ctic->ShowMainForm();
  f.form->ctic->SetIconVisible(false);
}

// A timer whose handler raised keeps running: every tick shows the box again.
TEST(DefaultErrorBox, ATimerWhoseHandlerRaisedKeepsTicking) {
  FormFixture f(2025, 3, 5, 10, 0);
  f.form->tm_act->OnTimer = [](vcl::TObject*) { rtl::StrToInt(L"abc"); };
  f.form->tm_act->SetEnabled(true);
  // About three ticks at 1000 ms; Wine's timers may run late.
  for (int i = 0; i < 100 && f.boxes.size() < 2; ++i) f.PumpFor(100);
  f.form->tm_act->SetEnabled(false);
  ASSERT_GE(f.boxes.size(), 2u);
  for (const RecordedBox& box : f.boxes) EXPECT_EQ(box.text, L"'abc' is not a valid integer value.");
  EXPECT_TRUE(f.powerCalls.empty());
  EXPECT_FALSE(f.TerminateRequested());
}

}  // namespace
