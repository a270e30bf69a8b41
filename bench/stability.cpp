// Runs the real form for many arm/cancel cycles and for a long countdown driven by a
// fake clock that moves one second per tick, and reports what the process holds before
// and after: our own count of owned handles (windows, fonts, bitmaps, DCs, icons,
// themes), the windows the thread has as the window manager sees them, and private
// bytes. Windows' GUI object counters read 0 under Wine, hence our own count.
//
// Writes "key value" lines; a broken expectation is a "FAIL ..." line and exit code 1.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lib/vcl/Application.h"
#include "lib/vcl/Handles.h"
#include "tests/support/FormFixture.h"
#include "tools/driver/Output.h"

namespace {

constexpr int kWarmUpCycles = 100;
constexpr int kCycles = 1000;
constexpr int kTicks = 10000;
constexpr UINT kNoRealTicksMs = 0x7FFFFFFF;


struct Snapshot {
  long handles;
  int windows;
  long privateKb;
  long long heapBytes;
};

BOOL CALLBACK CountOne(HWND, LPARAM lp) {
  ++*reinterpret_cast<int*>(lp);
  return TRUE;
}

BOOL CALLBACK CountWithChildren(HWND hwnd, LPARAM lp) {
  ++*reinterpret_cast<int*>(lp);
  ::EnumChildWindows(hwnd, CountOne, lp);
  return TRUE;
}

// Top-level, child and message-only windows of this thread.
int ThreadWindows() {
  int count = 0;
  ::EnumThreadWindows(::GetCurrentThreadId(), CountWithChildren, reinterpret_cast<LPARAM>(&count));
  for (HWND w = ::FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); w;
       w = ::FindWindowExW(HWND_MESSAGE, w, nullptr, nullptr)) {
    if (::GetWindowThreadProcessId(w, nullptr) == ::GetCurrentThreadId()) ++count;
  }
  return count;
}

// Bytes in use in all of the process's heaps: unlike private bytes, which move in whole
// pages, this sees a leak of a few bytes per cycle.
long long HeapBytes() {
  std::vector<HANDLE> heaps(64);
  DWORD count = ::GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
  if (count == 0 || count > heaps.size()) Fail("GetProcessHeaps failed");
  long long total = 0;
  for (DWORD i = 0; i < count; ++i) {
    if (!::HeapLock(heaps[i])) continue;
    PROCESS_HEAP_ENTRY entry{};
    while (::HeapWalk(heaps[i], &entry)) {
      if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) total += entry.cbData;
    }
    ::HeapUnlock(heaps[i]);
  }
  return total;
}

Snapshot Take() {
  PROCESS_MEMORY_COUNTERS_EX pmc{};
  pmc.cb = sizeof(pmc);
  if (!::GetProcessMemoryInfo(::GetCurrentProcess(),
                              reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof(pmc))) {
    Fail("GetProcessMemoryInfo failed");
  }
  // Both fields are the process's commit charge; Wine fills only the older one.
  const SIZE_T commit =
      pmc.cb >= sizeof(pmc) && pmc.PrivateUsage ? pmc.PrivateUsage : pmc.PagefileUsage;
  return {vcl::LiveHandleCount().load(), ThreadWindows(), static_cast<long>(commit / 1024),
          HeapBytes()};
}

void Report(const char* when, const Snapshot& s) {
  Say(std::string("handles_") + when + " " + std::to_string(s.handles));
  Say(std::string("windows_") + when + " " + std::to_string(s.windows));
  Say(std::string("private_kb_") + when + " " + std::to_string(s.privateKb));
  Say(std::string("heap_bytes_") + when + " " + std::to_string(s.heapBytes));
}

class Run {
 public:
  // 18:00:30.250 local; the pickers are set to 20:48 once: every arming then finds
  // 10,049.75 seconds to go and starts at 10050.
  Run() : f_(2025, 6, 23, 18, 0, 30, 250) {
    // Only this program ticks the timers: real ticks would come at random points
    // between the fake seconds.
    form()->tm_act->SetInterval(kNoRealTicksMs);
    form()->tm_dvtch->SetInterval(kNoRealTicksMs);
    for (int i = 0; i < 2; ++i) form()->SpinButton3UpClick(form()->SpinButton3);
    for (int i = 0; i < 48; ++i) form()->SpinButton2UpClick(form()->SpinButton2);
    if (form()->lbl_hour->Caption() != L"20" || form()->lbl_minut->Caption() != L"48") {
      Fail("the pickers did not reach 20:48");
    }
    // The requests that keep the computer awake, counted: each arming takes one, each
    // cancel gives it back.
    PowerApi& api = PowerSeam();
    api.powerCreateRequest = [this](REASON_CONTEXT*) {
      ++awakeRequests_;
      return kAwakeRequest;
    };
    api.closeHandle = [this](HANDLE h) -> BOOL {
      if (h == kAwakeRequest) --awakeRequests_;
      return TRUE;
    };
  }

  TForm1* form() { return f_.form; }

  void Arm() {
    f_.clock.SetLocal(2025, 6, 23, 18, 0, 30, 250);
    // A person's pause: a button just shown ignores presses for the double-click time.
    f_.inputTickMs += f_.doubleClickMs;
    f_.ClickControl(form()->btn_doit);
    if (form()->lbl_ostvr->Caption() != L"10050" || !form()->BitBtn_canc->Visible()) {
      Fail("arming did not start the countdown at 10050");
    }
    if (awakeRequests_ != 1) Fail("arming did not hold exactly one request to stay awake");
  }

  void Cancel() {
    f_.inputTickMs += f_.doubleClickMs;
    f_.ClickControl(form()->BitBtn_canc);
    if (!form()->btn_doit->Visible() || form()->tm_act->Enabled()) Fail("cancel did not return");
    if (awakeRequests_ != 0) Fail("cancel left the request to stay awake open");
  }

  // One countdown tick a second later, as the timer would fire it, and what it drew.
  void Tick() {
    f_.TickCountdown();
    f_.Pump();
    for (const RecordedShellCall& call : f_.shellCalls) {
      if ((call.data.uFlags & NIF_INFO) && call.data.szInfo[0]) ++balloons_;
    }
    // The recorder would otherwise grow with every tooltip change.
    f_.shellCalls.clear();
  }

  void Blink() {
    form()->tm_dvtch->Tick();
    f_.Pump();
  }

  void Cycle() {
    Arm();
    Tick();
    Cancel();
    Blink();
  }

  // Half the ticks with the window shown, half with it in the tray.
  void Countdown(int ticks) {
    Arm();
    for (int i = 0; i < ticks / 2; ++i) Tick();
    vcl::Application()->Minimize();
    f_.Pump();
    for (int i = ticks / 2; i < ticks; ++i) Tick();
    form()->cticClick(form()->ctic);
    f_.Pump();
    const std::wstring left = form()->lbl_ostvr->Caption();
    Cancel();
    if (left != std::to_wstring(10050 - ticks)) {
      Fail("the countdown did not follow the ticks: " + std::string(left.begin(), left.end()));
    }
  }

  int Balloons() const { return balloons_; }
  bool Terminated() const { return f_.TerminateRequested(); }

 private:
  const HANDLE kAwakeRequest = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0x7004));
  FormFixture f_;
  int balloons_ = 0;
  int awakeRequests_ = 0;
};

}  // namespace

int main() {
  // The first line written would otherwise allocate the output buffer (4 KB) between
  // the first count and the second.
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  Run run;
  // Every path first, so that one-time allocations (fonts, themes, the tray icon,
  // caches) are not counted as growth.
  for (int i = 0; i < kWarmUpCycles; ++i) run.Cycle();
  run.Countdown(600);
  const Snapshot before = Take();
  Report("before", before);

  // The path in between goes to the log too: steady growth is a leak, a single step
  // is more likely the heap taking a page once.
  for (int i = 1; i <= kCycles; ++i) {
    run.Cycle();
    if (i % 100 == 0) {
      const Snapshot now = Take();
      Say("at_cycle_" + std::to_string(i) + " private_kb " + std::to_string(now.privateKb) +
          " heap_bytes " + std::to_string(now.heapBytes));
    }
  }
  Report("after_cycles", Take());

  const int balloonsBefore = run.Balloons();
  run.Countdown(kTicks);  // from 10050 down to 50: both warnings come, in the tray
  Report("after_ticks", Take());

  if (run.Balloons() - balloonsBefore != 2) Fail("expected the two warnings during the ticks");
  if (run.Terminated()) Fail("the program asked to end");
  Say("cycles " + std::to_string(kCycles));
  Say("ticks " + std::to_string(kTicks));
  return 0;
}
