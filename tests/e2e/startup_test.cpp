// The real program started under Wine and read from outside, as a screen reader would.
#include <gtest/gtest.h>

#include "tests/support/ControlIds.h"
#include "tests/support/ProgramDriver.h"

// Each test starts with a ProgramDriver of its own and asserts that there is a main window before
// using it. The first compares titles, styles, size, position and control texts with fixed values;
// the second posts a close and waits for the exit code.
TEST(Startup, ShowsTheSetUpViewWithTheClockAndTheChosenAction) {
  ProgramDriver program;
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(ProgramDriver::TextOf(main), L"Тишанник");
  EXPECT_EQ(ProgramDriver::TextOf(program.ApplicationWindow()), L"Тишанник");

  const LONG_PTR style = GetWindowLongPtrW(main, GWL_STYLE);
  const LONG_PTR exStyle = GetWindowLongPtrW(main, GWL_EXSTYLE);
  EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);
  // A client rectangle starts at 0,0, so right and bottom are its width and height.
  RECT client{};
  GetClientRect(main, &client);
  EXPECT_EQ(client.right, 403);
  EXPECT_EQ(client.bottom, 325);
  RECT outer{};
  GetWindowRect(main, &outer);
  EXPECT_EQ(outer.left, 197);
  EXPECT_EQ(outer.top, 110);

  EXPECT_EQ(program.Text(ids::btn_doit), L"Выключить");
  EXPECT_EQ(program.Text(ids::BitBtn_canc), L" отменить");
  EXPECT_TRUE(program.Visible(ids::btn_doit));
  EXPECT_FALSE(program.Visible(ids::BitBtn_canc));
  // The time of the run is unknown, so only lengths are checked: nine o'clock must read "09", not
  // "9".
  EXPECT_EQ(program.Text(ids::lbl_hour).size(), 2u);
  EXPECT_EQ(program.Text(ids::lbl_minut).size(), 2u);
  EXPECT_EQ(program.Text(ids::lbl_Date).size(), 10u);  // dd.mm.yyyy
  EXPECT_EQ(program.Text(ids::lbl_ostvr), L"");
}

TEST(Startup, ClosingTheWindowEndsTheProgramWithCodeZero) {
  ProgramDriver program;
  ASSERT_NE(program.MainWindow(), nullptr);
  // Posting returns at once; the wait below gives the program up to ten seconds to end.
  PostMessageW(program.MainWindow(), WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitExit(10000), 0u);
}
