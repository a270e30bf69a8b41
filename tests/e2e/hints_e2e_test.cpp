// The blinking colon's hint in the real program, seen from outside: with the real pointer
// resting on the colon, the program's tooltip shows "Минуты" within the usual delay, and
// the blink (the colon hidden and shown every 500 ms) does not take it down.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include "tools/driver/ControlIds.h"
#include "tests/support/TestedProgram.h"

namespace {

TEST(HintsEndToEnd, RestingOnTheBlinkingColonShowsMinutes) {
  TestedProgram program;
  ASSERT_NE(program.MainWindow(), nullptr);
  HWND colon = program.Control(ids::lbl_dvtch);
  ASSERT_NE(colon, nullptr);
  RECT r{};
  GetWindowRect(colon, &r);  // its place, drawn or not
  ASSERT_TRUE(ProgramDriver::MovePointer(2, 2));
  ASSERT_TRUE(ProgramDriver::MovePointer((r.left + r.right) / 2, (r.top + r.bottom) / 2));

  // Windows' delay is half a second; a few seconds allow for a loaded machine.
  HWND tip = nullptr;
  const bool shown = ProgramDriver::WaitFor([&] {
    tip = program.TopLevelWindow(TOOLTIPS_CLASSW, nullptr, true);
    return tip && ProgramDriver::TextOf(tip) == L"Минуты";
  }, 4000);
  ASSERT_TRUE(shown) << "no tooltip \"Минуты\" while the pointer rests on the colon";

  // Three blinks later it is still there, and the colon did blink meanwhile.
  bool colonHidden = false, colonShown = false, tipStayed = true;
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < 1500) {
    tipStayed = tipStayed && IsWindowVisible(tip);
    (IsWindowVisible(colon) ? colonShown : colonHidden) = true;
    Sleep(20);
  }
  EXPECT_TRUE(tipStayed) << "the blink took the hint down";
  EXPECT_TRUE(colonHidden && colonShown) << "the colon did not blink";
  EXPECT_EQ(ProgramDriver::TextOf(tip), L"Минуты");
}

}  // namespace
