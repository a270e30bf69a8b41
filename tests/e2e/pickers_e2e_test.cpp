// The hour, minute and month spin buttons of the real program, pressed from outside.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tools/driver/ControlIds.h"
#include "tools/driver/Input.h"
#include "tests/support/TestedProgram.h"

namespace {

int Number(const std::wstring& text) { return static_cast<int>(ProgramDriver::Number(text)); }

// A point in the upper or lower half of a spin button, in its client coordinates; the
// real pointer is put there too, as a person's hand would be.
POINT HalfPoint(HWND spin, bool upper) {
  RECT rc{};
  GetClientRect(spin, &rc);
  POINT p{rc.right / 2, upper ? rc.bottom / 4 : rc.bottom * 3 / 4};
  POINT screen = p;
  ClientToScreen(spin, &screen);
  ProgramDriver::MovePointer(screen.x, screen.y);
  return p;
}

TEST(PickersEndToEnd, AQuickClickStepsOnceAndHoldingRepeats) {
  TestedProgram program;
  ASSERT_NE(program.MainWindow(), nullptr);
  HWND minuteSpin = program.Control(ids::SpinButton2);
  const std::wstring hour = program.Text(ids::lbl_hour);
  const int start = Number(program.Text(ids::lbl_minut));

  POINT up = HalfPoint(minuteSpin, true);
  PressMouse(minuteSpin, up);
  ReleaseMouse(minuteSpin, up);
  ASSERT_TRUE(ProgramDriver::WaitFor(
      [&] { return Number(program.Text(ids::lbl_minut)) == (start + 1) % 60; }, 5000));
  Sleep(700);  // no repeat follows a quick click
  EXPECT_EQ(Number(program.Text(ids::lbl_minut)), (start + 1) % 60);

  // Held about 1.1 s: repeats at 400 ms and then every 100 ms, and one more at the
  // release: about nine steps; Wine's timers may run late.
  const int before = Number(program.Text(ids::lbl_minut));
  PressMouse(minuteSpin, up);
  Sleep(1100);
  ReleaseMouse(minuteSpin, up);
  Sleep(300);
  const int steps = (Number(program.Text(ids::lbl_minut)) - before + 60) % 60;
  EXPECT_GE(steps, 4);
  EXPECT_LE(steps, 10);
  EXPECT_EQ(program.Text(ids::lbl_minut).size(), 2u);
  EXPECT_EQ(program.Text(ids::lbl_hour), hour) << "the minute's wrap never carries";

  // The lower half steps the hour down, with the wrap.
  HWND hourSpin = program.Control(ids::SpinButton3);
  const int hourBefore = Number(program.Text(ids::lbl_hour));
  POINT down = HalfPoint(hourSpin, false);
  PressMouse(hourSpin, down);
  ReleaseMouse(hourSpin, down);
  EXPECT_TRUE(ProgramDriver::WaitFor(
      [&] { return Number(program.Text(ids::lbl_hour)) == (hourBefore + 23) % 24; }, 5000));
}

TEST(PickersEndToEnd, TheMonthSpinStepsTheCalendarAndTheDateLabel) {
  // The program refuses months before the clock's: a month that ends during the test
  // would refuse the step back.
  ProgramDriver::WaitOutsideOfDay(23 * 3600 + 59 * 60 + 30, 24 * 3600);
  TestedProgram program;
  ASSERT_NE(program.MainWindow(), nullptr);
  HWND monthSpin = program.Control(ids::SpinButton1);
  const std::wstring today = program.Text(ids::lbl_Date);
  const std::optional<SYSTEMTIME> start = program.ChosenDay();
  ASSERT_TRUE(start) << "lbl_Date: " << testing::PrintToString(today);
  // The calendar's month as lbl_Date shows it.
  const auto onMonth = [&](int year, int month) {
    const std::optional<SYSTEMTIME> shown = program.ChosenDay();
    return shown && shown->wYear == year && shown->wMonth == month;
  };

  // Back from the current month: refused.
  POINT down = HalfPoint(monthSpin, false);
  PressMouse(monthSpin, down);
  ReleaseMouse(monthSpin, down);
  Sleep(500);
  EXPECT_EQ(program.Text(ids::lbl_Date), today);

  // Forward: the month moves on (the day may be clamped to the new month's length).
  POINT up = HalfPoint(monthSpin, true);
  PressMouse(monthSpin, up);
  ReleaseMouse(monthSpin, up);
  const int nextMonth = start->wMonth % 12 + 1;
  const int nextYear = start->wMonth == 12 ? start->wYear + 1 : start->wYear;
  ASSERT_TRUE(ProgramDriver::WaitFor([&] { return onMonth(nextYear, nextMonth); }, 5000))
      << "lbl_Date: " << testing::PrintToString(program.Text(ids::lbl_Date));

  // And back again to the current month.
  down = HalfPoint(monthSpin, false);
  PressMouse(monthSpin, down);
  ReleaseMouse(monthSpin, down);
  EXPECT_TRUE(ProgramDriver::WaitFor([&] { return onMonth(start->wYear, start->wMonth); }, 5000));
}

TEST(PickersEndToEnd, EscapeDoesNothingInTheSetUpView) {
  TestedProgram program;
  ASSERT_NE(program.MainWindow(), nullptr);
  program.Key(VK_ESCAPE);
  Sleep(500);
  EXPECT_TRUE(program.Visible(ids::btn_doit));
  EXPECT_FALSE(program.Visible(ids::BitBtn_canc));
  EXPECT_EQ(program.WaitExit(0), static_cast<DWORD>(STILL_ACTIVE));
}

}  // namespace
