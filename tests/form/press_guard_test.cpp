// A button that has just been shown ignores the user's presses for the double-click
// time: the cancel button right after arming, the main button right after a cancel.
// The edges with the buttons' clock fixed (one millisecond before the double-click time
// ignored, at it accepted) for each kind of press, Esc at once, and a held Enter never.
#include <gtest/gtest.h>

#include <windows.h>

#include "tests/form/countdown_support.h"
#include "tests/support/FormFixture.h"

namespace {

enum class Press { Mouse, SecondClickOfADoubleClick, Space, Enter, HeldEnter };

const char* NameOf(Press press) {
  switch (press) {
    case Press::Mouse: return "mouse";
    case Press::SecondClickOfADoubleClick: return "second click of a double click";
    case Press::Space: return "Space";
    case Press::Enter: return "Enter";
    case Press::HeldEnter: return "held Enter";
  }
  return "?";
}

void PostKey(FormFixture& f, HWND target, UINT message, WPARAM vk, bool repeat = false) {
  const UINT scan = MapVirtualKeyW(static_cast<UINT>(vk), MAPVK_VK_TO_VSC);
  LPARAM lp = 1 | (scan << 16);
  if (message == WM_KEYUP) lp |= (1u << 30) | (1u << 31);
  if (repeat) lp |= 1u << 30;  // the key was already down: the keyboard's repeat
  PostMessageW(target, message, vk, lp);
  f.Pump();
}

// The user's press on `button`, through the message loop as the keyboard and the mouse
// deliver it. Enter goes to the focused window, which the view switch has made `button`.
void PressOn(FormFixture& f, vcl::TControl* button, Press press) {
  HWND hwnd = button->Handle();
  RECT rc{};
  GetClientRect(hwnd, &rc);
  const LPARAM centre = MAKELPARAM(rc.right / 2, rc.bottom / 2);
  switch (press) {
    case Press::Mouse:
      f.ClickControl(button);
      break;
    case Press::SecondClickOfADoubleClick:
      PostMessageW(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, centre);
      PostMessageW(hwnd, WM_LBUTTONUP, 0, centre);
      f.Pump();
      break;
    case Press::Space:
      PostKey(f, hwnd, WM_KEYDOWN, VK_SPACE);
      PostKey(f, hwnd, WM_KEYUP, VK_SPACE);
      break;
    case Press::Enter:
    case Press::HeldEnter:
      ASSERT_EQ(GetFocus(), hwnd) << "the focus is not on the button";
      PostKey(f, hwnd, WM_KEYDOWN, VK_RETURN, press == Press::HeldEnter);
      PostKey(f, hwnd, WM_KEYUP, VK_RETURN);
      break;
  }
}

// The form at 21:00:00.250 with 22:30 chosen, active, the focus on the main button.
void Prepare(FormFixture& f) {
  Choose(f.form, 2025, 6, 23, 22, 30);
  SetForegroundWindow(f.form->Handle());
  f.form->btn_doit->SetFocus();
  f.Pump();
  // Not the usual 500 ms: the buttons take the time the system gives.
  f.doubleClickMs = 640;
}

const Press kPresses[] = {Press::Mouse, Press::SecondClickOfADoubleClick, Press::Space,
                          Press::Enter};

}  // namespace

// Armed by a mouse click on the main button (shown from the start: no wait), the cancel
// button appears; a press on it counts only from the double-click time on.
TEST(PressGuard, TheCancelButtonRightAfterArming) {
  for (Press press : kPresses) {
    SCOPED_TRACE(NameOf(press));
    FormFixture f(2025, 6, 23, 21, 0, 0, 250);
    Prepare(f);
    f.ClickControl(f.form->btn_doit);
    ASSERT_EQ(ViewMismatches(f.form, View::Countdown), "") << "the start-up button waited";
    const std::uint64_t armed = f.inputTickMs;

    f.inputTickMs = armed + 639;
    PressOn(f, f.form->BitBtn_canc, press);
    EXPECT_EQ(ViewMismatches(f.form, View::Countdown), "") << "cancelled within the time";
    EXPECT_TRUE(f.form->tm_act->Enabled());
    EXPECT_EQ(f.form->lbl_ostvr->Caption(), L"5400");

    f.inputTickMs = armed + 640;
    PressOn(f, f.form->BitBtn_canc, press);
    EXPECT_EQ(ViewMismatches(f.form, View::SetUp), "") << "no cancel at the time";
    EXPECT_EQ(f.form->lbl_ostvr->Caption(), L"c");
    EXPECT_FALSE(f.form->tm_act->Enabled());
  }
}

// Cancelled by a press on the cancel button, the main button appears where the cancel
// button was; a press on it arms only from the double-click time on.
TEST(PressGuard, TheMainButtonRightAfterACancel) {
  for (Press press : kPresses) {
    SCOPED_TRACE(NameOf(press));
    FormFixture f(2025, 6, 23, 21, 0, 0, 250);
    Prepare(f);
    f.ClickControl(f.form->btn_doit);
    f.inputTickMs += 10000;
    f.clock.Advance(10000);
    f.ClickControl(f.form->BitBtn_canc);
    ASSERT_EQ(ViewMismatches(f.form, View::SetUp), "");
    const std::uint64_t cancelled = f.inputTickMs;

    f.inputTickMs = cancelled + 639;
    PressOn(f, f.form->btn_doit, press);
    EXPECT_EQ(ViewMismatches(f.form, View::SetUp), "") << "armed within the time";
    EXPECT_EQ(f.form->lbl_ostvr->Caption(), L"c");
    EXPECT_FALSE(f.form->tm_act->Enabled());

    f.inputTickMs = cancelled + 640;
    PressOn(f, f.form->btn_doit, press);
    EXPECT_EQ(ViewMismatches(f.form, View::Countdown), "") << "not armed at the time";
    // 21:00:10.250 now.
    EXPECT_EQ(f.form->lbl_ostvr->Caption(), L"5390");
    EXPECT_TRUE(f.boxes.empty());
  }
}

// Esc is the form's cancel key: it cancels at once, even in the millisecond of arming.
TEST(PressGuard, EscapeCancelsAtOnce) {
  FormFixture f(2025, 6, 23, 21, 0, 0, 250);
  Prepare(f);
  f.ClickControl(f.form->btn_doit);
  ASSERT_EQ(ViewMismatches(f.form, View::Countdown), "");
  PostKey(f, GetFocus(), WM_KEYDOWN, VK_ESCAPE);
  PostKey(f, GetFocus(), WM_KEYUP, VK_ESCAPE);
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
