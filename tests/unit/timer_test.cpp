// Timers: every timer of the thread ticks through one shared hidden window, each
// under an id of its own, so one started, stopped or destroyed leaves the others alone.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>

#include "lib/vcl/StdCtrls.h"
#include "tests/support/HostWindow.h"

namespace {

int TimerWindows() { return ThreadWindowsOfClass(L"TTimerWindow"); }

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

TEST(Timer, TimersTickOnTheirOwnThroughOneWindowThatGoesWithTheLast) {
  auto owner = std::make_unique<vcl::TComponent>(nullptr);
  EXPECT_EQ(TimerWindows(), 0) << "no timer, no window";
  CountingTimer fast(owner.get(), 50);
  CountingTimer slow(owner.get(), 400);
  CountingTimer stopped(owner.get(), 50);
  EXPECT_EQ(TimerWindows(), 1);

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
  EXPECT_EQ(TimerWindows(), 0);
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

}  // namespace
