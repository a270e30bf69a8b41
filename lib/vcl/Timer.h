// The timer component.
#pragma once

#include <windows.h>

#include "lib/vcl/Classes.h"

namespace vcl {

// Ticks every Interval ms while Enabled. Enabling starts a fresh interval; ticks are
// messages of the loop, so one never interrupts a handler and at most one is pending.
// Each running timer is a thread timer with no window: whichever loop runs, a message
// box's too, dispatches its WM_TIMER to one timer procedure, which finds the timer by
// the id Windows gave it at its start.
class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  UINT Interval() const { return interval_; }
  void SetInterval(UINT ms);
  bool SetProperty(const std::wstring& name, const TPropValue& value) override;
  bool SetEvent(const std::wstring& name, TNotifyEvent handler) override;
  void Loaded() override;
  // Runs one tick now (tests drive timers without waiting).
  void Tick();

  TNotifyEvent OnTimer;

 private:
  static void CALLBACK TimerProc(HWND, UINT, UINT_PTR id, DWORD);
  void Update();
  void Stop();
  UINT_PTR id_ = 0;  // of the running Windows timer, a new one at each start; 0: stopped
  bool enabled_ = true;
  UINT interval_ = 1000;
};

}  // namespace vcl
