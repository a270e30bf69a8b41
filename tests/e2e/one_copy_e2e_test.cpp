// One schedule per user session, with the real program: a second start brings the first
// forward and ends, unless the window it finds does not answer.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>

#include "lib/vcl/Application.h"
#include "lib/vcl/Handles.h"
#include "tools/driver/ControlIds.h"
#include "tests/support/TestedProgram.h"
#include "tests/support/TrayFromOutside.h"

namespace {

using namespace tray_from_outside;

const wchar_t kTitle[] = L"Тишанник";

// Stepping the pickers must stay within the day and clear of a clock change; false in
// the hour a clock change repeats, whose times are read as the other pass of it.
bool ClearOfTheClock() {
  ProgramDriver::WaitOutsideOfDay(23 * 3600 + 54 * 60, 24 * 3600);
  ProgramDriver::WaitOutsideOfClockChange(6);
  return !ProgramDriver::InARepeatedHour(6);
}

// A window of the running copy's class and title on a thread of this process, which
// either gives every message the default answer (another program's window) or takes none
// (a hung one).
class StandIn {
 public:
  explicit StandIn(bool hung) : hung_(hung) {
    thread_.reset(CreateThread(nullptr, 0, &StandIn::Run, this, 0, nullptr));
    if (thread_) WaitForSingleObject(ready_.get(), 10000);
  }
  ~StandIn() {
    SetEvent(stop_.get());
    if (thread_) WaitForSingleObject(thread_.get(), 10000);
  }
  HWND Window() const { return window_; }

 private:
  static DWORD WINAPI Run(void* self) {
    static_cast<StandIn*>(self)->Loop();
    return 0;
  }
  void Loop() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TApplication";
    RegisterClassW(&wc);
    window_ = CreateWindowExW(0, L"TApplication", kTitle, WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                              wc.hInstance, nullptr);
    SetEvent(ready_.get());
    HANDLE stop = stop_.get();
    if (hung_) {
      WaitForSingleObject(stop, INFINITE);
    } else {
      while (MsgWaitForMultipleObjects(1, &stop, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
      }
    }
    DestroyWindow(window_);
  }

  bool hung_;
  HWND window_ = nullptr;
  vcl::UniqueKernelHandle ready_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  vcl::UniqueKernelHandle stop_{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  vcl::UniqueKernelHandle thread_;
};

std::int64_t Count(const ProgramDriver& program) {
  return ProgramDriver::Number(program.Text(ids::lbl_ostvr));
}

int WindowsOfClass(const wchar_t* className) {
  int n = 0;
  for (HWND w = FindWindowExW(nullptr, nullptr, className, nullptr); w;
       w = FindWindowExW(nullptr, w, className, nullptr)) {
    ++n;
  }
  return n;
}

}  // namespace

// A second start, while the first counts down in the tray or on the screen, brings the
// first forward as a click on its icon does and ends: one window, one countdown.
TEST(OneCopyEndToEnd, ASecondStartBringsTheFirstForwardAndEnds) {
  if (!ClearOfTheClock()) GTEST_SKIP() << "the hour a clock change repeats";
  for (bool inTray : {true, false}) {
    SCOPED_TRACE(inTray ? "the first in the tray" : "the first on the screen");
    TestedProgram first;
    HWND main = first.MainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(first.ArmMinutesAhead(5)) << first.Problem();
    HWND tray = nullptr;
    if (inTray) {
      ASSERT_TRUE(first.MinimiseToTray()) << first.Problem();
      ASSERT_TRUE(ProgramDriver::WaitFor([&] { return (tray = TrayWindow(first)) && IconInTray(tray); }, 10000));
    }

    ProgramDriver second;
    ASSERT_TRUE(second.Start(TestedProgram::Path())) << second.Problem();
    EXPECT_EQ(second.WaitExit(20000), 0u) << "the second start did not end";

    ASSERT_TRUE(ProgramDriver::WaitFor([&] { return IsWindowVisible(main) != FALSE; }, 10000))
        << "the first was not brought forward";
    if (tray) {
      EXPECT_TRUE(ProgramDriver::WaitFor([&] { return !IconInTray(tray); }, 5000)) << "icon left";
    }
    EXPECT_FALSE(IsIconic(main));
    EXPECT_TRUE(IsWindowVisible(first.ApplicationWindow())) << "no taskbar button";
    EXPECT_TRUE(ProgramDriver::WaitFor([&] { return GetForegroundWindow() == main; }, 5000))
        << "not in front";
    EXPECT_EQ(WindowsOfClass(L"TForm1"), 1);
    EXPECT_TRUE(first.InCountdownView()) << "the countdown was lost";
    const std::int64_t count = Count(first);
    EXPECT_TRUE(ProgramDriver::WaitFor([&] { return Count(first) < count; }, 5000));
  }
}

// The running copy is asked through its application window and must give the answer. A
// window of that class and title that does not (another program's), or does not answer
// at all (hung), is no reason to refuse a start: the program starts as usual.
TEST(OneCopyEndToEnd, AWindowThatDoesNotAnswerDoesNotStopAStart) {
  for (bool hung : {false, true}) {
    SCOPED_TRACE(hung ? "a hung window" : "another program's window");
    // The name the running copy claims, held here, and a window as the copy would have it.
    vcl::UniqueKernelHandle claim(
        CreateMutexW(nullptr, FALSE, vcl::TApplication::kSessionClaim));
    ASSERT_TRUE(claim);
    StandIn standIn(hung);
    ASSERT_NE(standIn.Window(), nullptr);
    ASSERT_EQ(FindWindowW(L"TApplication", kTitle), standIn.Window());

    {
      TestedProgram program;
      EXPECT_NE(program.MainWindow(), nullptr) << "the program did not start";
      EXPECT_TRUE(ProgramDriver::WaitFor(
          [&] { return program.MainWindow() && IsWindowVisible(program.MainWindow()); }, 20000));
    }
  }
}
