// A button shown in answer to the user's press ignores the rest of that gesture and
// nothing else: the second click of a double click whose first click showed it (within
// the double-click time and rectangle of that click), Enter or Space within the
// double-click time of the key press that showed it. A switch made by Esc, by the other
// device or by the program guards nothing; Esc acts at once; a held Enter never presses.
// The buttons' clock and the double-click rectangle are fixed; one gesture per row.
#include <gtest/gtest.h>

#include <windows.h>


#include "tests/form/countdown_support.h"
#include "tests/support/FormFixture.h"
#include "tools/driver/Input.h"

namespace {

enum class Press {
  Mouse,
  SecondClickOfADoubleClick,  // as an owner-drawn button hears it: WM_LBUTTONDBLCLK
  Space,
  Enter,
  HeldEnter,
  Escape,   // the form's cancel key, to whichever window has the focus
  Program,  // Click called by the program
};

// A point of the screen over both buttons: the cancel button lies under the left part
// of the main button, so a second click there lands on the one the first click showed.
POINT WhereBothButtonsAre(FormFixture& f) {
  RECT main{}, cancel{}, both{};
  GetWindowRect(f.form->btn_doit->Handle(), &main);
  GetWindowRect(f.form->BitBtn_canc->Handle(), &cancel);
  IntersectRect(&both, &main, &cancel);
  return POINT{(both.left + both.right) / 2, (both.top + both.bottom) / 2};
}

// The user's press on `button`, through the message loop as the keyboard and the mouse
// deliver it; a mouse press at `at` on the screen. Enter goes to the focused window,
// which the view switch has made `button`.
void PressOn(FormFixture& f, vcl::TButton* button, Press press, POINT at = POINT{}) {
  HWND hwnd = button->Handle();
  ScreenToClient(hwnd, &at);
  const LPARAM point = MAKELPARAM(at.x, at.y);
  switch (press) {
    case Press::Mouse:
    case Press::SecondClickOfADoubleClick:
      PostMessageW(hwnd, press == Press::Mouse ? WM_LBUTTONDOWN : WM_LBUTTONDBLCLK, MK_LBUTTON,
                   point);
      PostMessageW(hwnd, WM_LBUTTONUP, 0, point);
      f.Pump();
      break;
    case Press::Space:
      PostKey(hwnd, WM_KEYDOWN, VK_SPACE);
      f.Pump();
      PostKey(hwnd, WM_KEYUP, VK_SPACE);
      f.Pump();
      break;
    case Press::Enter:
    case Press::HeldEnter:
      ASSERT_EQ(GetFocus(), hwnd) << "the focus is not on the button";
      PostKey(hwnd, WM_KEYDOWN, VK_RETURN, press == Press::HeldEnter);
      f.Pump();
      PostKey(hwnd, WM_KEYUP, VK_RETURN);
      f.Pump();
      break;
    case Press::Escape:
      PostKey(GetFocus(), WM_KEYDOWN, VK_ESCAPE);
      f.Pump();
      PostKey(GetFocus(), WM_KEYUP, VK_ESCAPE);
      f.Pump();
      break;
    case Press::Program:
      button->Click();
      break;
  }
}

// The form at 21:00:00.250 with 22:30 chosen, active, the focus on the main button.
void Prepare(FormFixture& f) {
  Choose(f.form, 2025, 6, 23, 22, 30);
  SetForegroundWindow(f.form->Handle());
  f.form->btn_doit->SetFocus();
  f.Pump();
  // Not Windows' defaults (500 ms, 4 x 4): the buttons take what the system gives. The
  // rectangle around a click at (x, y) reaches from x - 5 to x + 4 and y - 3 to y + 2.
  f.doubleClickMs = 640;
  f.doubleClickSize = SIZE{10, 6};
}

enum class Switch { Arm, Cancel };

struct GuardRow {
  const char* name;
  Switch view;   // Arm: `first` on the main button, `second` on the cancel button
  Press first;   // the press that switches the view
  unsigned afterMs;
  Press second;  // the next press, on the button just shown
  POINT offset;  // of a second click from the first, on the screen
  bool acts;
};

const GuardRow kGuardRows[] = {
    {"a double click arms once", Switch::Arm, Press::Mouse, 80, Press::Mouse, {0, 0}, false},
    {"the second click as a double-click message", Switch::Arm, Press::Mouse, 80,
     Press::SecondClickOfADoubleClick, {0, 0}, false},
    {"second click 1 ms within the double-click time", Switch::Arm, Press::Mouse, 639,
     Press::Mouse, {0, 0}, false},
    {"second click at the double-click time", Switch::Arm, Press::Mouse, 640, Press::Mouse,
     {0, 0}, true},
    {"second click at the rectangle's top left corner", Switch::Arm, Press::Mouse, 80,
     Press::Mouse, {-5, -3}, false},
    {"second click at its bottom right corner", Switch::Arm, Press::Mouse, 80, Press::Mouse,
     {4, 2}, false},
    {"second click right of the rectangle", Switch::Arm, Press::Mouse, 80, Press::Mouse, {5, 0},
     true},
    {"second click left of it", Switch::Arm, Press::Mouse, 80, Press::Mouse, {-6, 0}, true},
    {"second click below it", Switch::Arm, Press::Mouse, 80, Press::Mouse, {0, 3}, true},
    {"second click above it", Switch::Arm, Press::Mouse, 80, Press::Mouse, {0, -4}, true},
    {"Enter-Enter within the double-click time", Switch::Arm, Press::Enter, 639, Press::Enter,
     {0, 0}, false},
    {"Enter, Enter at the double-click time", Switch::Arm, Press::Enter, 640, Press::Enter,
     {0, 0}, true},
    {"Space-Space", Switch::Arm, Press::Space, 300, Press::Space, {0, 0}, false},
    {"Enter, then Space", Switch::Arm, Press::Enter, 300, Press::Space, {0, 0}, false},
    {"Space, then Enter", Switch::Arm, Press::Space, 300, Press::Enter, {0, 0}, false},
    {"Enter arms, a click on the cancel button 300 ms later", Switch::Arm, Press::Enter, 300,
     Press::Mouse, {0, 0}, true},
    {"a click arms, Enter 300 ms later", Switch::Arm, Press::Mouse, 300, Press::Enter, {0, 0},
     true},
    {"a click arms, Space at once", Switch::Arm, Press::Mouse, 0, Press::Space, {0, 0}, true},
    {"the program arms, a click at once", Switch::Arm, Press::Program, 0, Press::Mouse, {0, 0},
     true},
    {"the program arms, Enter at once", Switch::Arm, Press::Program, 0, Press::Enter, {0, 0},
     true},
    {"a click arms, a held Enter 300 ms later", Switch::Arm, Press::Mouse, 300, Press::HeldEnter,
     {0, 0}, false},
    {"a double click cancels once", Switch::Cancel, Press::Mouse, 80, Press::Mouse, {0, 0},
     false},
    {"Enter-Enter on the cancel button", Switch::Cancel, Press::Enter, 300, Press::Enter,
     {0, 0}, false},
    {"Esc, then a click on the main button 300 ms later", Switch::Cancel, Press::Escape, 300,
     Press::Mouse, {0, 0}, true},
    {"Esc, then a click at once", Switch::Cancel, Press::Escape, 0, Press::Mouse, {0, 0}, true},
    {"Esc, then Enter at once", Switch::Cancel, Press::Escape, 0, Press::Enter, {0, 0}, true},
    {"a click cancels, Enter at once", Switch::Cancel, Press::Mouse, 0, Press::Enter, {0, 0},
     true},
};

}  // namespace

TEST(PressGuard, OnlyTheRestOfTheGestureThatShowedTheButtonIsIgnored) {
  for (const GuardRow& r : kGuardRows) {
    SCOPED_TRACE(r.name);
    FormFixture f(2025, 6, 23, 21, 0, 0, 250);
    Prepare(f);
    const bool arm = r.view == Switch::Arm;
    vcl::TButton* const shows = arm ? f.form->btn_doit : f.form->BitBtn_canc;
    vcl::TButton* const shown = arm ? static_cast<vcl::TButton*>(f.form->BitBtn_canc)
                                    : f.form->btn_doit;
    if (!arm) {
      f.form->btn_doit->Click();
      f.inputTickMs += 10000;
      f.clock.Advance(10000);
    }
    const View before = arm ? View::SetUp : View::Countdown;
    const View after = arm ? View::Countdown : View::SetUp;
    const POINT at = WhereBothButtonsAre(f);

    PressOn(f, shows, r.first, at);
    ASSERT_EQ(ViewMismatches(f.form, after), "") << "the first press did not switch";
    f.inputTickMs += r.afterMs;
    PressOn(f, shown, r.second, POINT{at.x + r.offset.x, at.y + r.offset.y});

    EXPECT_EQ(ViewMismatches(f.form, r.acts ? before : after), "")
        << (r.acts ? "the press was ignored" : "the press acted");
    EXPECT_EQ(f.form->tm_act->Enabled(), r.acts ? !arm : arm);
    EXPECT_TRUE(f.boxes.empty());
  }
}

// Arming takes its time (it repaints and asks Windows to keep the computer awake) while
// the second click of a double click waits in the queue: the click is timed by when it
// came, not by when it is handled, and is ignored; a press that came later than the
// double-click time still acts, however quick the handling.
TEST(PressGuard, TheSecondClickIsTimedByItsOwnMessage) {
  struct Row {
    const char* name;
    Press second;
    unsigned cameAfterMs;  // the first click
    bool acts;
  };
  const Row rows[] = {
      {"a click 80 ms after, handled a second later", Press::Mouse, 80, false},
      {"Enter 80 ms after", Press::Enter, 80, false},
      {"a click 700 ms after", Press::Mouse, 700, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    FormFixture f(2025, 6, 23, 21, 0, 0, 250);
    Prepare(f);
    const POINT at = WhereBothButtonsAre(f);
    ScopedOverride<PowerApi> slowArming(PowerSeam());
    PowerSeam().powerCreateRequest = [&, create = PowerSeam().powerCreateRequest](REASON_CONTEXT* why) {
      f.inputTickMs += r.cameAfterMs;
      if (r.second == Press::Mouse) {
        POINT client = at;
        ScreenToClient(f.form->BitBtn_canc->Handle(), &client);
        PostMessageW(f.form->BitBtn_canc->Handle(), WM_LBUTTONDOWN, MK_LBUTTON,
                     MAKELPARAM(client.x, client.y));
        PostMessageW(f.form->BitBtn_canc->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(client.x, client.y));
      } else {
        // The focus is on the cancel button by the time the key is read.
        const LPARAM scan = MapVirtualKeyW(VK_RETURN, MAPVK_VK_TO_VSC) << 16;
        PostMessageW(f.form->BitBtn_canc->Handle(), WM_KEYDOWN, VK_RETURN, 1 | scan);
      }
      f.inputTickMs += 1000;  // the rest of the arming
      return create(why);
    };
    PressOn(f, f.form->btn_doit, r.second == Press::Mouse ? Press::Mouse : Press::Enter, at);
    f.Pump();
    EXPECT_EQ(ViewMismatches(f.form, r.acts ? View::SetUp : View::Countdown), "")
        << (r.acts ? "the press was ignored" : "the second press of the gesture acted");
  }
}

// A double click has one second click: a third click, even within the double-click
// time and rectangle of the first, is a press of its own.
TEST(PressGuard, AThirdClickActs) {
  FormFixture f(2025, 6, 23, 21, 0, 0, 250);
  Prepare(f);
  const POINT at = WhereBothButtonsAre(f);
  PressOn(f, f.form->btn_doit, Press::Mouse, at);
  f.inputTickMs += 100;
  PressOn(f, f.form->BitBtn_canc, Press::Mouse, at);
  ASSERT_EQ(ViewMismatches(f.form, View::Countdown), "") << "the second click cancelled";
  f.inputTickMs += 100;
  PressOn(f, f.form->BitBtn_canc, Press::Mouse, at);
  EXPECT_EQ(ViewMismatches(f.form, View::SetUp), "") << "the third click was ignored";
  EXPECT_EQ(f.form->lbl_ostvr->Caption(), L"c");
}

// Esc is the form's cancel key: it cancels at once, even in the millisecond of arming.
TEST(PressGuard, EscapeCancelsAtOnce) {
  FormFixture f(2025, 6, 23, 21, 0, 0, 250);
  Prepare(f);
  f.ClickControl(f.form->btn_doit);
  ASSERT_EQ(ViewMismatches(f.form, View::Countdown), "");
  PostKey(GetFocus(), WM_KEYDOWN, VK_ESCAPE);
  f.Pump();
  PostKey(GetFocus(), WM_KEYUP, VK_ESCAPE);
  f.Pump();
  EXPECT_EQ(ViewMismatches(f.form, View::SetUp), "");
  EXPECT_EQ(f.form->lbl_ostvr->Caption(), L"c");
}

// Enter held down repeats (the key was already down): the repeats press nothing, long
// after the double-click time too, whichever button has the focus; the next stroke does.
TEST(PressGuard, AHeldEnterPressesOnce) {
  FormFixture f(2025, 6, 23, 21, 0, 0, 250);
  Prepare(f);
  PressOn(f, f.form->btn_doit, Press::Enter);
  ASSERT_EQ(ViewMismatches(f.form, View::Countdown), "") << "Enter did not arm";
  f.inputTickMs += 5000;
  PressOn(f, f.form->BitBtn_canc, Press::HeldEnter);
  EXPECT_EQ(ViewMismatches(f.form, View::Countdown), "") << "a repeat cancelled";
  PressOn(f, f.form->BitBtn_canc, Press::Enter);
  ASSERT_EQ(ViewMismatches(f.form, View::SetUp), "") << "the next stroke did not cancel";

  f.inputTickMs += 5000;
  PressOn(f, f.form->btn_doit, Press::HeldEnter);
  EXPECT_EQ(ViewMismatches(f.form, View::SetUp), "") << "a repeat armed";
  PressOn(f, f.form->btn_doit, Press::Enter);
  EXPECT_EQ(ViewMismatches(f.form, View::Countdown), "") << "the next stroke did not arm";
}
