// The real program under Wine, driven by posted clicks and keys: arming a time a few
// minutes ahead, the countdown view and its number, Esc back to the set-up view, arming
// again and closing the window while it counts, and the warning box for a time already
// past.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/driver/ControlIds.h"
#include "tests/support/TestedProgram.h"

namespace {

BOOL CALLBACK CollectText(HWND hwnd, LPARAM lp) {
  reinterpret_cast<std::vector<std::wstring>*>(lp)->push_back(ProgramDriver::TextOf(hwnd));
  return TRUE;
}

}  // namespace

TEST(CountdownEndToEnd, ArmAFewMinutesAheadThenEscapeBack) {
  ProgramDriver::WaitOutsideOfDay(23 * 3600 + 56 * 60 + 30, 24 * 3600);
  // No clock change ahead either: the expected count is the local difference, and a
  // minute in a skipped hour stands for a moment already past.
  ProgramDriver::WaitOutsideOfClockChange(5);
  if (ProgramDriver::InARepeatedHour(5)) GTEST_SKIP() << "the hour a clock change repeats";
  TestedProgram program;
  ASSERT_NE(program.MainWindow(), nullptr);

  ASSERT_TRUE(program.StepMinutesAhead(3));
  const int hour = static_cast<int>(ProgramDriver::Number(program.Text(ids::lbl_hour)));
  const int minute = static_cast<int>(ProgramDriver::Number(program.Text(ids::lbl_minut)));
  ASSERT_GE(hour, 0);
  ASSERT_GE(minute, 0);

  // The day as the program's calendar has it, not as the clock has it now.
  const std::wstring day = program.Text(ids::lbl_Date);
  const std::optional<SYSTEMTIME> chosen = program.ChosenDay();
  ASSERT_TRUE(chosen) << "lbl_Date: " << testing::PrintToString(day);
  SYSTEMTIME target = *chosen;
  target.wHour = static_cast<WORD>(hour);
  target.wMinute = static_cast<WORD>(minute);
  target.wSecond = 0;
  target.wMilliseconds = 0;
  const std::int64_t targetMs = ProgramDriver::LocalMs(target);

  const std::int64_t before = ProgramDriver::NowLocalMs();
  program.Click(ids::btn_doit);
  ASSERT_TRUE(ProgramDriver::WaitFor([&] { return program.InCountdownView(); }, 10000))
      << "no countdown view";
  const std::int64_t count = ProgramDriver::Number(program.Text(ids::lbl_ostvr));
  const std::int64_t after = ProgramDriver::NowLocalMs();
  // Seconds left when pressed (truncated, plus one), less what passed until the read;
  // a second of slack either way for the boundaries.
  EXPECT_LE(count, (targetMs - before) / 1000 + 1 + 1);
  EXPECT_GE(count, (targetMs - after) / 1000 - 1);
  // Three minutes ahead of the minute the program started in.
  EXPECT_GT(count, 60);
  EXPECT_LE(count, 3 * 60 + 1);

  wchar_t time[16];
  swprintf(time, 16, L" %02d:%02d:00", hour, minute);
  // The same day in the same form as the set-up view wrote it.
  EXPECT_EQ(program.Text(ids::Label1), day + time);
  EXPECT_EQ(program.Text(ids::lbl_ost1), L"До выключения компьютера");

  // The real timer counts down.
  EXPECT_TRUE(ProgramDriver::WaitFor(
      [&] {
        const std::int64_t now = ProgramDriver::Number(program.Text(ids::lbl_ostvr));
        return now >= 0 && now < count;
      },
      10000));

  program.Key(VK_ESCAPE);
  ASSERT_TRUE(ProgramDriver::WaitFor([&] { return program.InSetUpView(); }, 10000))
      << "Esc did not bring the set-up view back";
  EXPECT_EQ(program.Text(ids::lbl_ostvr), L"c");

  // Armed again, then the window closed while counting: the program ends as ever, with
  // status 0. (What keeps the computer awake meanwhile cannot be read from outside; the
  // form tests record it.) The button just shown ignores presses for the double-click
  // time.
  Sleep(GetDoubleClickTime() + 100);
  program.Click(ids::btn_doit);
  ASSERT_TRUE(ProgramDriver::WaitFor([&] { return program.InCountdownView(); }, 10000))
      << "no countdown view after arming again";

  PostMessageW(program.MainWindow(), WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitExit(10000), 0u);
}

TEST(CountdownEndToEnd, APastTimeShowsTheWarningBox) {
  ProgramDriver::WaitOutsideOfDay(0, 2 * 60 + 10);
  TestedProgram program;
  ASSERT_NE(program.MainWindow(), nullptr);

  ASSERT_TRUE(program.StepIntoThePast());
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
  EXPECT_TRUE(program.InSetUpView());
  EXPECT_EQ(program.Text(ids::lbl_ostvr), L"");

  PostMessageW(program.MainWindow(), WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitExit(10000), 0u);
}
