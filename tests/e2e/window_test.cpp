// The real program started under Wine and its window read from outside as a screen
// reader would: its windows, a window for every control ID, the keyboard focus at start
// and the Tab order through the set-up view; closing it ends the program.
#include <gtest/gtest.h>

#include <string>

#include "tools/driver/ControlIds.h"
#include "tests/support/TestedProgram.h"

namespace {

// The form's controls, their texts, places and styles are the layout test's, on the same
// form in-process; from outside, the program file shows its two windows by their titles
// and a window for every control ID the tools use.
TEST(WindowFromOutside, TheWindowsAndEveryControlById) {
  TestedProgram program;
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(ProgramDriver::TextOf(main), L"Тишанник");
  EXPECT_EQ(ProgramDriver::TextOf(program.ApplicationWindow()), L"Тишанник");
  // The taskbar button's window: a bare popup of no size, nothing of it on the screen.
  RECT app{};
  GetWindowRect(program.ApplicationWindow(), &app);
  EXPECT_TRUE(IsRectEmpty(&app)) << app.right - app.left << "x" << app.bottom - app.top;
  EXPECT_FALSE(GetWindowLongPtrW(program.ApplicationWindow(), GWL_STYLE) & WS_CAPTION);
  EXPECT_TRUE(GetWindowLongPtrW(main, GWL_EXSTYLE) & WS_EX_TOPMOST);
  for (const ids::NamedId& row : ids::kAll) {
    SCOPED_TRACE(row.id);
    const bool timer = row.id == ids::tm_dvtch || row.id == ids::tm_act;  // no window
    EXPECT_EQ(program.Control(row.id) != nullptr, !timer);
  }
  EXPECT_EQ(program.Text(ids::btn_doit), L"Выключить");
  EXPECT_TRUE(program.Visible(ids::btn_doit));
  EXPECT_FALSE(program.Visible(ids::BitBtn_canc));
}

// Wine's desktop makes each taskbar button a child window of its taskbar (drawn by the
// taskbar, without a text of its own): the program's is the one that goes when it ends.
// A desktop without that taskbar has nothing to read here.
int TaskbarButtons(HWND taskbar) {
  int count = 0;
  for (HWND b = FindWindowExW(taskbar, nullptr, L"Button", nullptr); b;
       b = FindWindowExW(taskbar, b, L"Button", nullptr)) {
    if (IsWindowVisible(b)) ++count;
  }
  return count;
}

TEST(WindowFromOutside, TheProgramHasATaskbarButton) {
  TestedProgram program;
  ASSERT_NE(program.MainWindow(), nullptr);
  HWND taskbar = FindWindowW(L"Shell_TrayWnd", nullptr);
  if (!taskbar) GTEST_SKIP() << "no taskbar on this desktop";
  // The button comes a moment after the window.
  ProgramDriver::WaitFor([&] { return TaskbarButtons(taskbar) >= 2; }, 3000);
  const int running = TaskbarButtons(taskbar);
  PostMessageW(program.MainWindow(), WM_CLOSE, 0, 0);
  ASSERT_EQ(program.WaitExit(10000), 0u);
  EXPECT_TRUE(ProgramDriver::WaitFor([&] { return TaskbarButtons(taskbar) == running - 1; }, 5000))
      << running << " buttons while it ran, " << TaskbarButtons(taskbar) << " after";
}

TEST(WindowFromOutside, FocusStartsOnTheMainButtonAndTabGoesRound) {
  TestedProgram program;
  ASSERT_NE(program.MainWindow(), nullptr);
  // Activation settles a little after the window shows.
  ASSERT_TRUE(ProgramDriver::WaitFor(
      [&] { return program.FocusedWindow() == program.Control(ids::btn_doit); }, 5000));

  const int expected[] = {ids::Calendar1, ids::rb1, ids::btn_doit, ids::Calendar1};
  for (int id : expected) {
    SCOPED_TRACE(id);
    program.Key(VK_TAB);
    EXPECT_TRUE(ProgramDriver::WaitFor(
        [&] { return program.FocusedWindow() == program.Control(id); }, 5000))
        << "focus on ID " << GetDlgCtrlID(program.FocusedWindow());
  }
  // Tab never stopped anywhere that would change the window.
  EXPECT_TRUE(program.Visible(ids::btn_doit));
  EXPECT_EQ(program.Text(ids::btn_doit), L"Выключить");
}

TEST(WindowFromOutside, ClosingTheWindowEndsTheProgramWithCodeZero) {
  TestedProgram program;
  ASSERT_NE(program.MainWindow(), nullptr);
  PostMessageW(program.MainWindow(), WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitExit(10000), 0u);
}

}  // namespace
