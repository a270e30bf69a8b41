#include "lib/vcl/Timer.h"

#include <map>
#include <utility>

#include "lib/rtl/SysUtils.h"
#include "lib/vcl/WindowClass.h"

namespace vcl {

namespace {
// The running timers of the thread by the ids Windows gave them. A timer leaves it when
// it stops, so a tick still on its way to one that stopped or went finds no timer.
std::map<UINT_PTR, TTimer*>& RunningTimers() {
  static std::map<UINT_PTR, TTimer*> timers;
  return timers;
}
}  // namespace

TTimer::TTimer(TComponent* owner) : TComponent(owner) {}

TTimer::~TTimer() { Stop(); }

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Update();
}

void TTimer::SetInterval(UINT ms) {
  if (ms == interval_) return;
  interval_ = ms;
  Update();
}

void TTimer::Stop() {
  if (!id_) return;
  KillTimer(nullptr, id_);
  RunningTimers().erase(std::exchange(id_, 0));
}

void TTimer::Update() {
  if (Loading()) return;
  Stop();
  if (!enabled_ || interval_ == 0 || !OnTimer) return;
  // Windows chooses a thread timer's id; asking for a new timer each time makes the
  // interval start afresh.
  const UINT_PTR id = SetTimer(nullptr, 0, interval_, &TTimer::TimerProc);
  if (!id) rtl::RaiseLastOSError(L"cannot start a timer");
  id_ = id;
  RunningTimers()[id] = this;
}

void CALLBACK TTimer::TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  // Called from DispatchMessage: no exception may unwind into Windows.
  Guarded([id]() -> LRESULT {
    auto it = RunningTimers().find(id);
    if (it != RunningTimers().end()) it->second->Tick();
    return 0;
  });
}

bool TTimer::SetProperty(const std::wstring& name, const TPropValue& value) {
  static const TPropertyRow<TTimer> kProperties[] = {
      {L"Enabled", [](TTimer& t, const TPropValue& v) { t.enabled_ = v.AsBool(); }},
      {L"Interval",
       [](TTimer& t, const TPropValue& v) {
         int ms = v.AsInt();
         if (ms < 0) throw rtl::Exception(L"negative interval");
         t.interval_ = static_cast<UINT>(ms);
       }},
  };
  return SetPropertyFrom(kProperties, *this, name, value) || TComponent::SetProperty(name, value);
}

bool TTimer::SetEvent(const std::wstring& name, TNotifyEvent handler) {
  static const TEventRow<TTimer> kEvents[] = {{L"OnTimer", &TTimer::OnTimer}};
  return SetEventFrom(kEvents, *this, name, handler) ||
         TComponent::SetEvent(name, std::move(handler));
}

void TTimer::Loaded() {
  TComponent::Loaded();
  Update();
}

void TTimer::Tick() { FireEvent(OnTimer, this); }

}  // namespace vcl
