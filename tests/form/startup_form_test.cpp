// Start-up of the form: the date, hour and minute labels filled from the clock; the main
// button naming the chosen action; the blinking colon.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/FormFixture.h"

namespace {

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

struct LocaleRow {
  const wchar_t* locale;
  const wchar_t* date;  // 5 March 2025 in lbl_Date
};

const LocaleRow kLocales[] = {
    {L"ru-RU", L"05.03.2025"},
    {L"en-US", L"05/03/2025"},
    {L"de-DE", L"05.03.2025"},
    {L"ja-JP", L"05/03/2025"},
};

TEST(FormCreate, TheClocksHourAndMinuteWhateverTheRegionalSettings) {
  for (const LocaleRow& locale : kLocales) {
    for (const ClockRow& row : kClockRows) {
      SCOPED_TRACE(std::wstring(locale.locale) + L" " + row.hourText + L":" + row.minuteText);
      FormFixture f(2025, 3, 5, row.hour, row.minute, row.second, 0, FakeClock::UtcPlus3(),
                    locale.locale);
      EXPECT_EQ(f.form->lbl_hour->Caption(), row.hourText);
      EXPECT_EQ(f.form->lbl_minut->Caption(), row.minuteText);
      EXPECT_EQ(f.form->lbl_Date->Caption(), locale.date);
      EXPECT_EQ(f.form->Calendar1->Day(), 5);
      EXPECT_TRUE(f.boxes.empty());
    }
  }
}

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

TEST(ColonBlink, EachTickFlipsTheColon) {
  FormFixture f(2025, 3, 5, 10, 0);
  EXPECT_TRUE(f.form->lbl_dvtch->Visible());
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

}  // namespace
