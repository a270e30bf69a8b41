// The real program started under Wine and its window read from outside as a screen
// reader would: the window itself, every control found by its ID with its text and
// visibility, the keyboard focus at start and the Tab order through the set-up view;
// closing it ends the program.
#include <gtest/gtest.h>

#include <string>

#include "tools/driver/ControlIds.h"
#include "tests/support/TestedProgram.h"

namespace {

struct ControlRow {
  int id;
  const char* name;
  const wchar_t* text;  // nullptr: filled from the clock; only its length is known
  size_t clockTextLength;
  bool visible;
  bool tabStop;
};

const ControlRow kControls[] = {
    {ids::lbl_selDate, "lbl_selDate", L"Выберите дату:", 0, true, false},
    {ids::Calendar1, "Calendar1", nullptr, 0, true, true},
    {ids::SpinButton1, "SpinButton1", L"", 0, true, false},
    {ids::lbl_selTime, "lbl_selTime", L"Выберите время", 0, true, false},
    {ids::lbl_minut, "lbl_minut", nullptr, 2, true, false},
    {ids::lbl_hour, "lbl_hour", nullptr, 2, true, false},
    {ids::SpinButton3, "SpinButton3", L"", 0, true, false},
    {ids::SpinButton2, "SpinButton2", L"", 0, true, false},
    {ids::GroupBox1, "GroupBox1", L"Выберите действие", 0, true, false},
    {ids::rb1, "rb1", L"Выключить", 0, true, true},  // the checked one
    {ids::rb2, "rb2", L"Перезагрузить", 0, true, false},
    {ids::rb3, "rb3", L"В спячку", 0, true, false},
    {ids::btn_doit, "btn_doit", L"Выключить", 0, true, true},
    {ids::lbl_Date, "lbl_Date", nullptr, 10, true, false},  // dd.mm.yyyy
    {ids::lbl_ost1, "lbl_ost1", L"До выключения компьютера", 0, false, false},
    {ids::lbl_ost2, "lbl_ost2", L"осталось:", 0, false, false},
    {ids::lbl_ostvr, "lbl_ostvr", L"", 0, false, false},
    {ids::lbl_osts, "lbl_osts", L"сек.", 0, false, false},
    {ids::BitBtn_canc, "BitBtn_canc", L" отменить", 0, false, true},
    {ids::Label2, "Label2", L"Выбранное время:", 0, false, false},
    {ids::Label1, "Label1", L"", 0, false, false},
};

TEST(WindowFromOutside, TheWindowItself) {
  TestedProgram program;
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
  RECT client{};
  GetClientRect(main, &client);
  EXPECT_EQ(client.right, 403);
  EXPECT_EQ(client.bottom, 325);
  RECT outer{};
  GetWindowRect(main, &outer);
  EXPECT_EQ(outer.left, 197);
  EXPECT_EQ(outer.top, 110);
}

TEST(WindowFromOutside, EveryControlByItsIdWithItsText) {
  TestedProgram program;
  ASSERT_NE(program.MainWindow(), nullptr);
  for (const ControlRow& row : kControls) {
    SCOPED_TRACE(row.name);
    HWND hwnd = program.Control(row.id);
    ASSERT_NE(hwnd, nullptr);
    if (row.text) {
      EXPECT_EQ(ProgramDriver::TextOf(hwnd), row.text);
    } else if (row.clockTextLength) {
      EXPECT_EQ(ProgramDriver::TextOf(hwnd).size(), row.clockTextLength);
    }
    EXPECT_EQ(program.Visible(row.id), row.visible);
    EXPECT_EQ((GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_TABSTOP) != 0, row.tabStop);
  }
  // The colon blinks, so it is only there or not; its text is the colon.
  EXPECT_EQ(program.Text(ids::lbl_dvtch), L":");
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
