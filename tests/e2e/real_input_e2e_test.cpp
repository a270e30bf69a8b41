// The real program under Wine, driven with real input (SendInput) as a person's hand
// gives it: a double click on the main button arms and leaves the countdown armed, a
// click right after Esc arms again, the keyboard focus follows the view so that Enter
// arms and cancels in turn, a held Enter presses once, and after the refusal box Enter
// presses the main button again.
#include <gtest/gtest.h>

#include <windows.h>

#include "tools/driver/ControlIds.h"
#include "tests/support/TestedProgram.h"

namespace {

// A target three minutes ahead cannot be chosen from here on: its minute would fall
// into the next day, which the calendar does not follow.
constexpr int kLateEvening = 23 * 3600 + 56 * 60 + 30;
constexpr int kMidnight = 24 * 3600;

// Nor where the clocks change within it: a minute in the skipped hour stands for a moment
// already past.
bool WaitForAClearTime() {
  ProgramDriver::WaitOutsideOfDay(kLateEvening, kMidnight);
  ProgramDriver::WaitOutsideOfClockChange(5);
  return true;
}

void SendMouse(DWORD flags) {
  INPUT input{};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  SendInput(1, &input, sizeof(input));
}

// A key going down (again, while held, is the keyboard's repeat) or up.
void SendKey(WORD vk, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &input, sizeof(input));
}

void Stroke(WORD vk) {
  SendKey(vk, false);
  Sleep(30);
  SendKey(vk, true);
}

// The real pointer at a point of a window's client area; false if it would not stay.
bool PointerAt(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  return ProgramDriver::MovePointer(p.x, p.y);
}

// The waits a person makes between presses: past the system's double-click time.
// One real click where the pointer is, the button held 30 ms.
void Click() {
  SendMouse(MOUSEEVENTF_LEFTDOWN);
  Sleep(30);
  SendMouse(MOUSEEVENTF_LEFTUP);
}

DWORD PastDoubleClickTime() { return GetDoubleClickTime() + 300; }

bool FocusOn(const ProgramDriver& program, int id) {
  return ProgramDriver::WaitFor([&] { return program.FocusedWindow() == program.Control(id); },
                                5000);
}

// The box owned by the application window, or null.
HWND RefusalBox(const ProgramDriver& program) {
  return program.TopLevelWindow(L"#32770", program.ApplicationWindow());
}

}  // namespace

// The program started where a target three minutes ahead can still be chosen, and that
// target chosen: the main button arms a countdown of two to three minutes. Closed at the
// end as the user closes it, ending with status 0.
class RealInputArming : public testing::Test {
 protected:
  void SetUp() override {
    if (ProgramDriver::InARepeatedHour(5)) GTEST_SKIP() << "the hour a clock change repeats";
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(program.StepMinutesAhead(3));
  }
  void TearDown() override {
    if (!main) return;
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitExit(10000), 0u);
  }

  const bool clearTime_ = WaitForAClearTime();
  TestedProgram program;
  HWND main = program.MainWindow();
};

// The cancel button lies under the left part of the main button: the second click of a
// double click there lands on it as it appears. It must not cancel what the first armed;
// a single click on it later cancels.
TEST_F(RealInputArming, ADoubleClickArmsAndALaterClickCancels) {
  ASSERT_TRUE(PointerAt(main, 230, 292));

  // Two clicks 80 ms apart, press to press. A test starved between them for most of the
  // double-click time gave no double click: that try does not count.
  bool doubleClicked = false;
  for (int attempt = 0; attempt < 3 && !doubleClicked; ++attempt) {
    SCOPED_TRACE(attempt);
    ASSERT_TRUE(ProgramDriver::WaitFor([&] { return program.InSetUpView(); }, 10000));
    Sleep(PastDoubleClickTime());
    const DWORD first = GetTickCount();
    Click();
    Sleep(50);
    Click();
    doubleClicked = GetTickCount() - first < GetDoubleClickTime() / 2;
    ASSERT_TRUE(ProgramDriver::WaitFor([&] { return program.InCountdownView(); }, 10000))
        << "the first click did not arm";
    if (!doubleClicked) program.Key(VK_ESCAPE);
  }
  ASSERT_TRUE(doubleClicked) << "this machine gave no double click in three tries";

  // Long past the second click: still counting down.
  Sleep(PastDoubleClickTime());
  EXPECT_TRUE(program.InCountdownView()) << "the second click cancelled";
  EXPECT_GE(ProgramDriver::Number(program.Text(ids::lbl_ostvr)), 1);

  RECT cancel{};
  GetClientRect(program.Control(ids::BitBtn_canc), &cancel);
  ASSERT_TRUE(PointerAt(program.Control(ids::BitBtn_canc), cancel.right / 2, cancel.bottom / 2));
  Click();
  EXPECT_TRUE(ProgramDriver::WaitFor([&] { return program.InSetUpView(); }, 10000))
      << "a single click on the cancel button did not cancel";
  EXPECT_EQ(program.Text(ids::lbl_ostvr), L"c");

}

// Esc cancels, and a click on the main button right after it, well within the
// double-click time, arms again: a view switched by the keyboard guards nothing against
// the mouse.
TEST_F(RealInputArming, AClickRightAfterEscArms) {
  // The main button's centre: clear of the cancel button, which would take a click there.
  HWND doit = program.Control(ids::btn_doit);
  RECT button{};
  GetClientRect(doit, &button);
  ASSERT_TRUE(PointerAt(doit, button.right / 2, button.bottom / 2));
  Click();
  ASSERT_TRUE(ProgramDriver::WaitFor([&] { return program.InCountdownView(); }, 10000))
      << "the click did not arm";

  // A test starved between Esc and the click for most of the double-click time proves
  // nothing: that try does not count.
  bool quick = false;
  for (int attempt = 0; attempt < 3 && !quick; ++attempt) {
    SCOPED_TRACE(attempt);
    Sleep(PastDoubleClickTime());
    const DWORD escape = GetTickCount();
    Stroke(VK_ESCAPE);
    ASSERT_TRUE(ProgramDriver::WaitFor([&] { return program.InSetUpView(); }, 10000, 10))
        << "Esc did not cancel";
    Sleep(150);
    Click();
    quick = GetTickCount() - escape < GetDoubleClickTime();
    ASSERT_TRUE(ProgramDriver::WaitFor([&] { return program.InCountdownView(); }, 10000))
        << "the click " << GetTickCount() - escape << " ms after Esc did not arm";
  }
  ASSERT_TRUE(quick) << "this machine gave no click within the double-click time of Esc";
  EXPECT_GE(ProgramDriver::Number(program.Text(ids::lbl_ostvr)), 1);

  Stroke(VK_ESCAPE);
  EXPECT_TRUE(ProgramDriver::WaitFor([&] { return program.InSetUpView(); }, 10000));
}

// The focus goes to the button of the view that shows: after arming Enter cancels, after
// cancelling Enter arms again. The key held down after arming repeats, and the repeats
// do not cancel.
TEST_F(RealInputArming, EnterArmsAndCancelsInTurn) {
  ASSERT_TRUE(FocusOn(program, ids::btn_doit));

  SendKey(VK_RETURN, false);
  ASSERT_TRUE(ProgramDriver::WaitFor([&] { return program.InCountdownView(); }, 10000))
      << "Enter on the main button did not arm";
  EXPECT_TRUE(FocusOn(program, ids::BitBtn_canc));
  Sleep(PastDoubleClickTime());
  SendKey(VK_RETURN, false);  // still held: the keyboard repeats it
  SendKey(VK_RETURN, false);
  Sleep(PastDoubleClickTime());
  SendKey(VK_RETURN, true);
  EXPECT_TRUE(program.InCountdownView()) << "the held Enter cancelled";

  Sleep(PastDoubleClickTime());
  Stroke(VK_RETURN);
  ASSERT_TRUE(ProgramDriver::WaitFor([&] { return program.InSetUpView(); }, 10000))
      << "Enter on the cancel button did not cancel";
  EXPECT_EQ(program.Text(ids::lbl_ostvr), L"c");
  EXPECT_TRUE(FocusOn(program, ids::btn_doit));

  Sleep(PastDoubleClickTime());
  Stroke(VK_RETURN);
  EXPECT_TRUE(ProgramDriver::WaitFor([&] { return program.InCountdownView(); }, 10000))
      << "Enter after the cancel did not arm again";
  EXPECT_TRUE(FocusOn(program, ids::BitBtn_canc));

  Stroke(VK_ESCAPE);
  EXPECT_TRUE(ProgramDriver::WaitFor([&] { return program.InSetUpView(); }, 10000));
}

// After the refusal box is closed with Enter, the focus is back on the main button:
// Enter presses it again, and the box shows again.
TEST(RealInputEndToEnd, AfterTheRefusalBoxEnterPressesTheMainButtonAgain) {
  ProgramDriver::WaitOutsideOfDay(0, 2 * 60 + 10);
  TestedProgram program;
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(program.StepIntoThePast());
  ASSERT_TRUE(FocusOn(program, ids::btn_doit));

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    Stroke(VK_RETURN);
    HWND box = nullptr;
    ASSERT_TRUE(ProgramDriver::WaitFor([&] { return (box = RefusalBox(program)) != nullptr; },
                                       10000))
        << "Enter did not press the main button";
    // The box takes the keyboard once it is the active window.
    ASSERT_TRUE(ProgramDriver::WaitFor([&] { return GetForegroundWindow() == box; }, 5000));
    Sleep(200);
    Stroke(VK_RETURN);
    ASSERT_TRUE(ProgramDriver::WaitFor([&] { return !IsWindow(box); }, 10000))
        << "Enter did not close the box";
    EXPECT_TRUE(FocusOn(program, ids::btn_doit))
        << "focus on ID " << GetDlgCtrlID(program.FocusedWindow());
    EXPECT_TRUE(program.InSetUpView());
  }

  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.WaitExit(10000), 0u);
}
