// The three spin buttons of the form worked with the mouse: each half of each button
// steps its own label in its own direction, a double click steps twice, and the keyboard
// focus stays where it was.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "tests/support/FormFixture.h"

namespace {

enum class Half { Upper, Lower };

// A point inside a half of a spin button, in its client coordinates.
POINT PointIn(vcl::TControl* spin, Half half) {
  RECT rc{};
  GetClientRect(spin->Handle(), &rc);
  return POINT{rc.right / 2, half == Half::Upper ? rc.bottom / 4 : rc.bottom * 3 / 4};
}

void PostClick(FormFixture& f, vcl::TControl* spin, Half half) {
  const POINT p = PointIn(spin, half);
  PostMessageW(spin->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  PostMessageW(spin->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  f.Pump();
}

struct ClickRow {
  const char* name;
  vcl::TSpinButton* TForm1::*spin;
  Half half;
  const wchar_t* hour;  // before
  const wchar_t* minute;
  const wchar_t* hourAfter;
  const wchar_t* minuteAfter;
  const wchar_t* dateAfter;  // the calendar starts on 10.06.2025, the clock's day
};

const ClickRow kClicks[] = {
    {"hour up", &TForm1::SpinButton3, Half::Upper, L"09", L"59", L"10", L"59", L"10.06.2025"},
    {"hour down", &TForm1::SpinButton3, Half::Lower, L"00", L"00", L"23", L"00", L"10.06.2025"},
    {"minute up", &TForm1::SpinButton2, Half::Upper, L"23", L"59", L"23", L"00", L"10.06.2025"},
    {"minute down", &TForm1::SpinButton2, Half::Lower, L"00", L"10", L"00", L"09", L"10.06.2025"},
    {"month up", &TForm1::SpinButton1, Half::Upper, L"12", L"30", L"12", L"30", L"10.07.2025"},
    // The current month: the step back is refused.
    {"month down", &TForm1::SpinButton1, Half::Lower, L"12", L"30", L"12", L"30", L"10.06.2025"},
};

TEST(SpinButtonsOnTheForm, EachHalfStepsItsOwnLabelItsOwnWay) {
  for (const ClickRow& row : kClicks) {
    SCOPED_TRACE(row.name);
    FormFixture f(2025, 6, 10, 12, 30);
    f.form->lbl_hour->SetCaption(row.hour);
    f.form->lbl_minut->SetCaption(row.minute);
    PostClick(f, f.form->*row.spin, row.half);
    EXPECT_EQ(f.form->lbl_hour->Caption(), row.hourAfter);
    EXPECT_EQ(f.form->lbl_minut->Caption(), row.minuteAfter);
    EXPECT_EQ(f.form->lbl_Date->Caption(), row.dateAfter);
    EXPECT_TRUE(f.boxes.empty());
  }
  // Back down again after a step up: the month spin's lower half does step.
  FormFixture f(2025, 6, 10, 12, 30);
  PostClick(f, f.form->SpinButton1, Half::Upper);
  PostClick(f, f.form->SpinButton1, Half::Upper);
  PostClick(f, f.form->SpinButton1, Half::Lower);
  EXPECT_EQ(f.form->lbl_Date->Caption(), L"10.07.2025");
}

// Puts the real pointer on a screen point (a late pointer event may undo the first move).
void MovePointer(POINT screen) {
  for (int i = 0; i < 20; ++i) {
    SetCursorPos(screen.x, screen.y);
    POINT now{};
    GetCursorPos(&now);
    if (now.x == screen.x && now.y == screen.y) return;
    Sleep(50);
  }
}

// A button event at a screen point, the pointer moved there with it.
void SendButton(POINT screen, DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dx = MulDiv(screen.x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
  input.mi.dy = MulDiv(screen.y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
  input.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &input, sizeof(input));
}

// Real input: the system turns the second press of a quick double click into a
// double-click message for windows that ask for them; the spin button must still count
// both clicks. The focus stays on the control that had it.
TEST(SpinButtonsOnTheForm, AQuickDoubleClickStepsTwiceAndLeavesTheFocus) {
  FormFixture f(2025, 6, 10, 12, 30);
  f.form->Show();
  f.Pump();
  f.form->Calendar1->SetFocus();
  f.form->lbl_minut->SetCaption(L"30");

  POINT p = PointIn(f.form->SpinButton2, Half::Upper);
  ClientToScreen(f.form->SpinButton2->Handle(), &p);
  MovePointer(p);
  f.PumpFor(100);
  SendButton(p, MOUSEEVENTF_LEFTDOWN);
  SendButton(p, MOUSEEVENTF_LEFTUP);
  SendButton(p, MOUSEEVENTF_LEFTDOWN);
  SendButton(p, MOUSEEVENTF_LEFTUP);
  // Well within the 400 ms before a repeat would start, even if the events came late.
  for (int i = 0; i < 30 && f.form->lbl_minut->Caption() != L"32"; ++i) f.PumpFor(50);
  EXPECT_EQ(f.form->lbl_minut->Caption(), L"32");
  f.PumpFor(600);
  EXPECT_EQ(f.form->lbl_minut->Caption(), L"32") << "no repeat after the release";
  EXPECT_EQ(GetFocus(), f.form->Calendar1->Handle()) << GetDlgCtrlID(GetFocus());
}

}  // namespace
