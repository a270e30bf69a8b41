// Timers: each running timer is a thread timer of its own, with no window, so one
// started, stopped or destroyed leaves the others alone; a tick on its way to a timer
// that stopped or went is dropped; ticks come in any loop, a message box's too.
#include <gtest/gtest.h>

#include <windows.h>

#include <exception>
#include <memory>
#include <vector>

#include "lib/rtl/SysUtils.h"
#include "lib/vcl/Handles.h"
#include "lib/vcl/Timer.h"
#include "lib/vcl/WindowClass.h"
#include "tests/support/HostWindow.h"
#include "tests/support/ScopedOverride.h"

namespace {

BOOL CALLBACK CountWindow(HWND, LPARAM count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

int ThreadTopLevelWindows() {
  int n = 0;
  EnumThreadWindows(GetCurrentThreadId(), &CountWindow, reinterpret_cast<LPARAM>(&n));
  return n;
}

struct CountingTimer {
  explicit CountingTimer(vcl::TComponent* owner, UINT ms) : timer(vcl::Create<vcl::TTimer>(owner)) {
    timer->SetInterval(ms);
    timer->OnTimer = [this](vcl::TObject*) { ++ticks; };
    timer->SetEnabled(false);
    timer->SetEnabled(true);  // starts with the handler in place
  }
  vcl::TTimer* timer;
  int ticks = 0;
};

TEST(Timer, TimersTickOnTheirOwnWithNoWindow) {
  const int windowsBefore = ThreadTopLevelWindows();
  auto owner = std::make_unique<vcl::TComponent>(nullptr);
  CountingTimer fast(owner.get(), 50);
  CountingTimer slow(owner.get(), 400);
  CountingTimer stopped(owner.get(), 50);
  EXPECT_EQ(ThreadTopLevelWindows(), windowsBefore) << "a timer made a window";

  stopped.timer->SetEnabled(false);
  PumpMessages(1000);
  EXPECT_GE(fast.ticks, 5);
  EXPECT_GE(slow.ticks, 1);
  EXPECT_LT(slow.ticks, fast.ticks);
  EXPECT_EQ(stopped.ticks, 0);

  // Destroying one timer leaves the other ticking.
  delete slow.timer;
  const int fastBefore = fast.ticks;
  PumpMessages(300);
  EXPECT_GT(fast.ticks, fastBefore);
  owner.reset();
  EXPECT_EQ(ThreadTopLevelWindows(), windowsBefore);
}

TEST(Timer, SettingEnabledToItsValueKeepsTheIntervalRunningAndReEnablingStartsAfresh) {
  vcl::TComponent owner(nullptr);
  CountingTimer t(&owner, 300);
  // Written again every 100 ms: the interval must not start over, so it still ticks.
  for (int i = 0; i < 10; ++i) {
    t.timer->SetEnabled(true);
    PumpMessages(100);
  }
  EXPECT_GE(t.ticks, 2);

  // Stopped and started every 100 ms: each start is a fresh 300 ms, so none comes.
  t.ticks = 0;
  for (int i = 0; i < 10; ++i) {
    t.timer->SetEnabled(false);
    t.timer->SetEnabled(true);
    PumpMessages(100);
  }
  EXPECT_EQ(t.ticks, 0);
}

// A timer stopped, given a long interval or destroyed while its tick is due: that tick
// must not run, whether it still waits in the queue or a loop has already taken it and
// dispatches it afterwards. The other timer's tick, due alike, still runs.
TEST(Timer, ATickDueWhenItsTimerStopsOrGoesDoesNotRun) {
  enum class Change { Disable, LongInterval, Destroy };
  const struct {
    const char* name;
    Change change;
    bool taken;  // the tick already taken from the queue, dispatched after the change
  } cases[] = {
      {"disabled, queued", Change::Disable, false},
      {"disabled, taken", Change::Disable, true},
      {"long interval, queued", Change::LongInterval, false},
      {"long interval, taken", Change::LongInterval, true},
      {"destroyed, queued", Change::Destroy, false},
      {"destroyed, taken", Change::Destroy, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vcl::TComponent owner(nullptr);
    CountingTimer other(&owner, 20);
    auto changed = std::make_unique<CountingTimer>(&owner, 20);
    Sleep(150);  // both ticks are due, none dispatched
    std::vector<MSG> taken;
    MSG msg;
    while (c.taken && taken.size() < 10 && PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
      taken.push_back(msg);
    }
    switch (c.change) {
      case Change::Disable: changed->timer->SetEnabled(false); break;
      case Change::LongInterval: changed->timer->SetInterval(60000); break;
      case Change::Destroy: delete changed->timer; break;
    }
    for (const MSG& m : taken) DispatchMessageW(&m);
    PumpMessages(100);
    EXPECT_EQ(changed->ticks, 0);
    EXPECT_GE(other.ticks, 1);
  }
}

// An exception from a tick's handler goes to the error handler, as a window's would, and
// the timer goes on ticking.
TEST(Timer, AHandlerThatRaisesIsReportedAndTheTimerKeepsTicking) {
  int reported = 0;
  ScopedOverride<vcl::ExceptionHandlerFn> handler(
      vcl::ExceptionHandler(), [&](const std::exception&) { ++reported; });
  vcl::TComponent owner(nullptr);
  CountingTimer t(&owner, 30);
  t.timer->OnTimer = [&](vcl::TObject*) {
    ++t.ticks;
    throw rtl::Exception(L"сбой");
  };
  PumpMessages(600);
  EXPECT_GE(t.ticks, 2);
  EXPECT_EQ(reported, t.ticks);
}

// A message box runs a loop of its own; the timers tick in it. The box closes on the
// third tick it sees; should none come, a watchdog thread closes it so that the test
// fails instead of hanging.
TEST(Timer, TicksComeWhileAMessageBoxRunsItsLoop) {
  static const wchar_t kCaption[] = L"Timer test box";
  struct Watchdog {
    static DWORD WINAPI Run(void* done) {
      if (WaitForSingleObject(done, 20000) == WAIT_TIMEOUT) {
        if (HWND box = FindWindowW(L"#32770", kCaption)) PostMessageW(box, WM_COMMAND, IDOK, 0);
      }
      return 0;
    }
  };
  vcl::TComponent owner(nullptr);
  int inBox = 0;
  bool closedByTick = false;
  CountingTimer t(&owner, 50);
  t.timer->OnTimer = [&](vcl::TObject*) {
    HWND box = FindWindowW(L"#32770", kCaption);
    if (box && GetWindowThreadProcessId(box, nullptr) == GetCurrentThreadId() && ++inBox == 3) {
      closedByTick = true;
      PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
  };
  vcl::UniqueKernelHandle done(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(done);
  vcl::UniqueKernelHandle watchdog(CreateThread(nullptr, 0, &Watchdog::Run, done.get(), 0, nullptr));
  ASSERT_TRUE(watchdog);
  MessageBoxW(nullptr, L"The timer closes this box.", kCaption, MB_OK);
  SetEvent(done.get());
  WaitForSingleObject(watchdog.get(), INFINITE);
  EXPECT_TRUE(closedByTick) << "ticks seen in the box: " << inBox;
  EXPECT_GE(inBox, 3);
}

}  // namespace
