// Minimising the real program into the notification area and clicking its icon there.
#include <gtest/gtest.h>
#include <windows.h>

#include "tools/driver/ControlIds.h"
#include "tests/support/TestedProgram.h"
#include "tests/support/TrayFromOutside.h"

namespace {

using tray_from_outside::ClickIcon;
using tray_from_outside::IconInTray;
using tray_from_outside::TrayWindow;

TEST(TrayEndToEnd, MinimisingGoesToTheTrayAndAClickComesBack) {
  TestedProgram program;
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  // The icon's window is made with the icon.
  EXPECT_EQ(TrayWindow(program), nullptr) << "no icon and no window for it before minimising";

  // The message is only posted, so nothing has happened yet when the call returns; the waits below
  // give the program time to act on it.
  PostMessageW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  HWND tray = nullptr;
  // Each try stores its result in tray, so the handle is set once the wait succeeds. The window
  // can exist before its icon does, hence the second wait.
  ASSERT_TRUE(ProgramDriver::WaitFor([&] { return (tray = TrayWindow(program)) != nullptr; }, 10000));
  ASSERT_TRUE(ProgramDriver::WaitFor([&] { return IconInTray(tray); }, 10000));
  EXPECT_FALSE(IsWindowVisible(main));
  EXPECT_FALSE(IsWindowVisible(program.ApplicationWindow())) << "no taskbar button";

  ClickIcon(tray);
  ASSERT_TRUE(ProgramDriver::WaitFor([&] { return IsWindowVisible(main) != FALSE; }, 10000));
  // Awaited apart from the window, since the icon may go a little later than the window shows. A
  // failure here still lets the checks below run.
  EXPECT_TRUE(ProgramDriver::WaitFor([&] { return !IconInTray(tray); }, 5000));
  EXPECT_TRUE(IsWindowVisible(program.ApplicationWindow()));
  EXPECT_FALSE(IsIconic(main));
  EXPECT_TRUE(GetWindowLongPtrW(main, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_TRUE(program.Visible(ids::btn_doit));
}

TEST(TrayEndToEnd, StartedMinimisedGoesStraightToTheTray) {
  // The show command alone asks for the minimised state: no SC_MINIMIZE is posted in this test.
  TestedProgram program(SW_SHOWMINNOACTIVE);
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  HWND tray = nullptr;
  ASSERT_TRUE(ProgramDriver::WaitFor([&] { return (tray = TrayWindow(program)) != nullptr; }, 10000));
  ASSERT_TRUE(ProgramDriver::WaitFor([&] { return IconInTray(tray); }, 10000));
  EXPECT_FALSE(IsWindowVisible(main));

  ClickIcon(tray);
  ASSERT_TRUE(ProgramDriver::WaitFor([&] { return IsWindowVisible(main) != FALSE; }, 10000));
  // A minimised window can count as visible too, so the wait above does not prove this.
  EXPECT_FALSE(IsIconic(main)) << "shown in its normal state";
  RECT client{};
  GetClientRect(main, &client);
  // A client rectangle starts at 0, so its right edge is the width.
  EXPECT_EQ(client.right, 403);
}

TEST(TrayEndToEnd, ClosingTheProgramTakesTheIconAway) {
  TestedProgram program;
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  PostMessageW(main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  HWND tray = nullptr;
  ASSERT_TRUE(ProgramDriver::WaitFor([&] { return (tray = TrayWindow(program)) != nullptr; }, 10000));
  // Without an icon seen here, the last check would pass with nothing taken away.
  ASSERT_TRUE(ProgramDriver::WaitFor([&] { return IconInTray(tray); }, 10000));
  // Closing from the taskbar menu reaches the application window.
  PostMessageW(program.ApplicationWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
  // The exit comes first, so that the icon is looked for only after the program has had its time
  // to end.
  EXPECT_EQ(program.WaitExit(10000), 0u);
  EXPECT_FALSE(IconInTray(tray));
}

}  // namespace
