// Start-up under regional settings whose time format would mislead a reader of the time
// text, and the default error box: a handler that fails ends alone, the box says why,
// and the program goes on.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "lib/rtl/FormatSettings.h"
#include "lib/rtl/SysUtils.h"
#include "lib/vcl/Application.h"
#include "tests/support/FormFixture.h"

namespace {

// What these settings would give a reader of the long time text instead of the clock:
//   ko-KR "tt h:mm:ss"  the designator in front: an hour caption that is no number
//   fi-FI "H.mm.ss"     no colon at all: both captions left at "00"
//   da-DK "HH.mm.ss"    the same with leading zeros
//   ar-SA "h:mm:ss tt"  a 12-hour clock: 21:45 read as 09
// Their date separators: ko-KR ". " (two characters, so "/"), fi-FI and da-DK ".",
// ar-SA a right-to-left mark and "/" (two characters, so "/").
struct LocaleRow {
  const wchar_t* locale;
  const wchar_t* longTime;
  const wchar_t* date;  // 5 March 2025
};
const LocaleRow kLocales[] = {
    {L"ko-KR", L"tt h:mm:ss", L"05/03/2025"},
    {L"fi-FI", L"H.mm.ss", L"05.03.2025"},
    {L"da-DK", L"HH.mm.ss", L"05.03.2025"},
    {L"ar-SA", L"h:mm:ss tt", L"05/03/2025"},
};

struct ClockRow {
  int hour, minute, second;
  const wchar_t* hourText;
  const wchar_t* minuteText;
};
const ClockRow kClocks[] = {
    {9, 5, 7, L"09", L"05"},
    {21, 45, 30, L"21", L"45"},
    {0, 30, 0, L"00", L"30"},
};

TEST(Startup, TheClocksHourAndMinuteUnderMisleadingTimeFormats) {
  for (const LocaleRow& locale : kLocales) {
    for (const ClockRow& clock : kClocks) {
      SCOPED_TRACE(std::wstring(locale.locale) + L" " + clock.hourText + L":" + clock.minuteText);
      FormFixture f(2025, 3, 5, clock.hour, clock.minute, clock.second, 0, FakeClock::UtcPlus3(),
                    locale.locale);
      ASSERT_EQ(rtl::FormatSettings().LongTimeFormat, locale.longTime);
      EXPECT_EQ(f.form->lbl_hour->Caption(), clock.hourText);
      EXPECT_EQ(f.form->lbl_minut->Caption(), clock.minuteText);
      EXPECT_EQ(f.form->lbl_Date->Caption(), locale.date);
      // The captions work with the pickers at once.
      f.form->SpinButton3UpClick(nullptr);
      f.form->SpinButton2DownClick(nullptr);
      EXPECT_TRUE(f.boxes.empty());
    }
  }
}

void PostKey(FormFixture& f, WORD vk) {
  HWND target = GetFocus();
  const UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
  PostMessageW(target, WM_KEYDOWN, vk, 1 | (scan << 16));
  PostMessageW(target, WM_KEYUP, vk, 1 | (scan << 16) | (1u << 30) | (1u << 31));
  f.Pump();
}

// The user may check an action with the arrow keys too: the main button names it.
TEST(ActionChoice, ArrowKeysCheckTheNextActionAndTheMainButtonNamesIt) {
  FormFixture f(2025, 3, 5, 10, 0);
  f.form->Show();
  f.Pump();
  f.form->rb1->SetFocus();
  PostKey(f, VK_DOWN);
  EXPECT_EQ(GetFocus(), f.form->rb2->Handle());
  EXPECT_TRUE(f.form->rb2->Checked());
  EXPECT_FALSE(f.form->rb1->Checked());
  EXPECT_EQ(f.form->btn_doit->Caption(), L"Перезагрузить");
  PostKey(f, VK_DOWN);
  EXPECT_TRUE(f.form->rb3->Checked());
  EXPECT_EQ(f.form->btn_doit->Caption(), L"В спячку");
  PostKey(f, VK_UP);
  PostKey(f, VK_UP);
  EXPECT_TRUE(f.form->rb1->Checked());
  EXPECT_EQ(f.form->btn_doit->Caption(), L"Выключить");
  EXPECT_TRUE(f.boxes.empty());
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

// A timer whose handler raised keeps running: every tick shows the box again.
TEST(DefaultErrorBox, ATimerWhoseHandlerRaisedKeepsTicking) {
  FormFixture f(2025, 3, 5, 10, 0);
  f.form->lbl_ostvr->SetCaption(L"abc");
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
