// The real program's window read from outside as a screen reader would: every control
// found by its ID with its text and visibility, the keyboard focus at start and the Tab
// order through the set-up view.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/ControlIds.h"
#include "tests/support/ProgramDriver.h"

namespace {

struct ControlRow {
  int id;
  const char* name;
  const wchar_t* text;  // nullptr: filled from the clock, checked elsewhere
  bool visible;
  bool tabStop;
};

const ControlRow kControls[] = {
    {ids::lbl_selDate, "lbl_selDate", L"Выберите дату:", true, false},
    {ids::Calendar1, "Calendar1", nullptr, true, true},
    {ids::SpinButton1, "SpinButton1", L"", true, false},
    {ids::lbl_selTime, "lbl_selTime", L"Выберите время", true, false},
    {ids::lbl_minut, "lbl_minut", nullptr, true, false},
    {ids::lbl_hour, "lbl_hour", nullptr, true, false},
    {ids::SpinButton3, "SpinButton3", L"", true, false},
    {ids::SpinButton2, "SpinButton2", L"", true, false},
    {ids::GroupBox1, "GroupBox1", L"Выберите действие", true, false},
    {ids::rb1, "rb1", L"Выключить", true, true},  // the checked one
    {ids::rb2, "rb2", L"Перезагрузить", true, false},
    {ids::rb3, "rb3", L"В спячку", true, false},
    {ids::btn_doit, "btn_doit", L"Выключить", true, true},
    {ids::lbl_Date, "lbl_Date", nullptr, true, false},
    {ids::lbl_ost1, "lbl_ost1", L"До выключения компьютера", false, false},
    {ids::lbl_ost2, "lbl_ost2", L"осталось:", false, false},
    {ids::lbl_ostvr, "lbl_ostvr", L"", false, false},
    {ids::lbl_osts, "lbl_osts", L"сек.", false, false},
    {ids::BitBtn_canc, "BitBtn_canc", L" отменить", false, true},
    {ids::Label2, "Label2", L"Выбранное время:", false, false},
    {ids::Label1, "Label1", L"", false, false},
};

TEST(WindowFromOutside, EveryControlByItsIdWithItsText) {
  ProgramDriver program;
  ASSERT_NE(program.MainWindow(), nullptr);
  for (const ControlRow& row : kControls) {
    SCOPED_TRACE(row.name);
    HWND hwnd = program.Control(row.id);
    ASSERT_NE(hwnd, nullptr);
    if (row.text) {
      EXPECT_EQ(ProgramDriver::TextOf(hwnd), row.text);
    }
    EXPECT_EQ(program.Visible(row.id), row.visible);
    EXPECT_EQ((GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_TABSTOP) != 0, row.tabStop);
  }
  // The colon blinks, so it is only there or not; its text is the colon.
  EXPECT_EQ(program.Text(ids::lbl_dvtch), L":");
}

TEST(WindowFromOutside, FocusStartsOnTheMainButtonAndTabGoesRound) {
  ProgramDriver program;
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

}  // namespace
