// The real program under Wine, driven by posted clicks and keys: arming a time a few
// minutes ahead, the countdown view and its number, Esc back to the set-up view, and the
// warning box for a time already past.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cwctype>
#include <string>
#include <vector>

#include "tests/support/ControlIds.h"
#include "tests/support/ProgramDriver.h"

namespace {

// Local wall time as milliseconds on one line (the zone's offset left out): enough to
// compare with a target the program takes from the same local clock.
std::int64_t LocalMs(const SYSTEMTIME& t) {
  FILETIME ft{};
  SystemTimeToFileTime(&t, &ft);
  ULARGE_INTEGER ticks{};
  ticks.LowPart = ft.dwLowDateTime;
  ticks.HighPart = ft.dwHighDateTime;
  return static_cast<std::int64_t>(ticks.QuadPart / 10000);
}

std::int64_t NowLocalMs() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return LocalMs(now);
}

int SecondOfDay() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return (now.wHour * 60 + now.wMinute) * 60 + now.wSecond;
}

// Waits while the local time of day lies in [from, to) seconds: stepping the pickers
// then would wrap into another day, which the calendar does not follow.
void WaitOutsideOf(int from, int to) {
  while (SecondOfDay() >= from && SecondOfDay() < to) Sleep(1000);
}

int Number(const std::wstring& text) {
  if (text.empty() || text.size() > 9) return -1;
  for (wchar_t c : text) {
    if (!std::iswdigit(c)) return -1;
  }
  return std::stoi(text);
}

// A click on the upper (step up) or lower (step down) half of a spin button, then the
// wait until the label shows the step.
void Step(const ProgramDriver& program, int spin, int label, bool up) {
  HWND hwnd = program.Control(spin);
  ASSERT_NE(hwnd, nullptr);
  RECT rc{};
  GetClientRect(hwnd, &rc);
  const std::wstring before = program.Text(label);
  program.ClickAt(hwnd, rc.right / 2, up ? rc.bottom / 4 : rc.bottom * 3 / 4);
  ASSERT_TRUE(ProgramDriver::WaitFor([&] { return program.Text(label) != before; }, 10000))
      << "the picker did not step";
}

bool InCountdownView(const ProgramDriver& p) {
  return p.Visible(ids::BitBtn_canc) && p.Visible(ids::lbl_ostvr) && !p.Visible(ids::btn_doit) &&
         !p.Visible(ids::Calendar1);
}

bool InSetUpView(const ProgramDriver& p) {
  return !p.Visible(ids::BitBtn_canc) && !p.Visible(ids::lbl_ostvr) && p.Visible(ids::btn_doit) &&
         p.Visible(ids::Calendar1);
}

BOOL CALLBACK CollectText(HWND hwnd, LPARAM lp) {
  reinterpret_cast<std::vector<std::wstring>*>(lp)->push_back(ProgramDriver::TextOf(hwnd));
  return TRUE;
}

}  // namespace

TEST(CountdownEndToEnd, ArmAFewMinutesAheadThenEscapeBack) {
  WaitOutsideOf(23 * 3600 + 56 * 60 + 30, 24 * 3600);
  ProgramDriver program;
  ASSERT_NE(program.MainWindow(), nullptr);

  const int startMinute = Number(program.Text(ids::lbl_minut));
  ASSERT_GE(startMinute, 0);
  for (int i = 0; i < 3; ++i) Step(program, ids::SpinButton2, ids::lbl_minut, true);
  // The minute wrapped past 59: the hour follows, so that the target stays ahead.
  if (startMinute >= 57) Step(program, ids::SpinButton3, ids::lbl_hour, true);
  const int hour = Number(program.Text(ids::lbl_hour));
  const int minute = Number(program.Text(ids::lbl_minut));
  ASSERT_GE(hour, 0);
  ASSERT_GE(minute, 0);

  SYSTEMTIME target{};
  GetLocalTime(&target);
  target.wHour = static_cast<WORD>(hour);
  target.wMinute = static_cast<WORD>(minute);
  target.wSecond = 0;
  target.wMilliseconds = 0;
  const std::int64_t targetMs = LocalMs(target);

  const std::int64_t before = NowLocalMs();
  program.Click(ids::btn_doit);
  ASSERT_TRUE(ProgramDriver::WaitFor([&] { return InCountdownView(program); }, 10000))
      << "no countdown view";
  const int count = Number(program.Text(ids::lbl_ostvr));
  const std::int64_t after = NowLocalMs();
  // Seconds left when pressed (truncated, plus one), less what passed until the read;
  // a second of slack either way for the boundaries.
  EXPECT_LE(count, (targetMs - before) / 1000 + 1 + 1);
  EXPECT_GE(count, (targetMs - after) / 1000 - 1);
  // Three minutes ahead of the minute the program started in.
  EXPECT_GT(count, 60);
  EXPECT_LE(count, 3 * 60 + 1);

  wchar_t label1[32];
  swprintf(label1, 32, L"%02d.%02d.%04d %02d:%02d:00", target.wDay, target.wMonth, target.wYear,
           hour, minute);
  EXPECT_EQ(program.Text(ids::Label1), label1);
  EXPECT_EQ(program.Text(ids::lbl_ost1), L"До выключения компьютера");

  // The real timer counts down.
  EXPECT_TRUE(ProgramDriver::WaitFor(
      [&] {
        const int now = Number(program.Text(ids::lbl_ostvr));
        return now >= 0 && now < count;
      },
      10000));

  program.Key(VK_ESCAPE);
  ASSERT_TRUE(ProgramDriver::WaitFor([&] { return InSetUpView(program); }, 10000))
      << "Esc did not bring the set-up view back";
  EXPECT_EQ(program.Text(ids::lbl_ostvr), L"c");

  PostMessageW(program.MainWindow(), WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitExit(10000), 0u);
}

TEST(CountdownEndToEnd, APastTimeShowsTheWarningBox) {
  WaitOutsideOf(0, 2 * 60 + 10);
  ProgramDriver program;
  ASSERT_NE(program.MainWindow(), nullptr);

  if (Number(program.Text(ids::lbl_minut)) >= 2) {
    Step(program, ids::SpinButton2, ids::lbl_minut, false);
    Step(program, ids::SpinButton2, ids::lbl_minut, false);
  } else {
    Step(program, ids::SpinButton3, ids::lbl_hour, false);
  }
  program.Click(ids::btn_doit);

  HWND box = nullptr;
  ASSERT_TRUE(ProgramDriver::WaitFor(
      [&] {
        box = program.TopLevelWindow(L"#32770", program.ApplicationWindow());
        return box != nullptr;
      },
      10000))
      << "no box owned by the application window";
  EXPECT_EQ(ProgramDriver::TextOf(box), L"Ошибка!");
  std::vector<std::wstring> texts;
  EnumChildWindows(box, CollectText, reinterpret_cast<LPARAM>(&texts));
  bool hasText = false;
  for (const std::wstring& t : texts) hasText = hasText || t == L"Выбранная дата раньше текущей!";
  EXPECT_TRUE(hasText);
  EXPECT_FALSE(IsWindowEnabled(program.MainWindow()));

  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(ProgramDriver::WaitFor([&] { return !IsWindow(box); }, 10000));
  EXPECT_TRUE(ProgramDriver::WaitFor([&] { return IsWindowEnabled(program.MainWindow()) != FALSE; },
                                     10000));
  EXPECT_TRUE(InSetUpView(program));
  EXPECT_EQ(program.Text(ids::lbl_ostvr), L"");

  PostMessageW(program.MainWindow(), WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitExit(10000), 0u);
}
