// Drives the real program through each arming and end while reading, after every step,
// the calls the program made to the wake timer and the keep-awake functions, as Wine's
// relay trace writes them (wake_timer_relay.sh starts the program with the trace on,
// limited to those functions, into the file named by the first argument):
//   power off armed     - the request (Wine: refused, so the execution state) and a wake
//                         timer set with a reason, due 150 s before the chosen moment
//                         (read from the timer itself: the trace shows only a pointer)
//   a resume broadcast  - while armed and hidden in the tray: the hold taken again, the
//                         timer set again for the same instant
//   cancel              - both released
//   a resume broadcast  - in the set-up view: nothing
//   restart armed       - the hold, and no wake timer; cancel releases it
//   hibernation armed   - the hold and a wake timer, due as for power off; closing the
//                         window releases both
//
// Writes one line per step ("<step>: <calls>") and "FAIL ..." on the first difference.
// Exit codes: 0 every step as expected, 1 a check failed.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "lib/vcl/Handles.h"
#include "tools/driver/ControlIds.h"
#include "tools/driver/Output.h"
#include "tools/driver/ProgramDriver.h"

namespace {

ProgramDriver g_program;
std::string g_tracePath;
size_t g_seen = 0;  // calls of the trace already taken by earlier steps

// The traced calls in order: the function's name, for the execution state its flags,
// the only argument that tells something here ("SetThreadExecutionState(80000001)"), and
// for setting the timer whether it succeeded ("SetWaitableTimerEx=1").
std::vector<std::string> TracedCalls() {
  std::vector<std::string> calls;
  FILE* file = std::fopen(g_tracePath.c_str(), "rb");
  if (!file) return calls;
  char line[4096];
  while (std::fgets(line, sizeof line, file)) {
    const std::string text(line);
    const size_t ret = text.find(":Ret  KERNEL32.SetWaitableTimer");
    if (ret != std::string::npos && !calls.empty()) {
      const size_t value = text.find("retval=");
      if (value != std::string::npos) {
        calls.back() += std::strtoull(text.c_str() + value + 7, nullptr, 16) != 0 ? "=1" : "=0";
      }
      continue;
    }
    const size_t call = text.find(":Call KERNEL32.");
    if (call == std::string::npos) continue;
    const size_t nameAt = call + 15;
    const size_t open = text.find('(', nameAt);
    if (open == std::string::npos) continue;
    std::string name = text.substr(nameAt, open - nameAt);
    if (name == "SetThreadExecutionState") {
      const size_t close = text.find(')', open);
      if (close != std::string::npos) name += text.substr(open, close - open + 1);
    }
    calls.push_back(name);
  }
  std::fclose(file);
  return calls;
}

std::string Joined(const std::vector<std::string>& calls) {
  std::string text;
  for (const std::string& call : calls) text += (text.empty() ? "" : " ") + call;
  return text.empty() ? "(none)" : text;
}

// After `step`, the new calls must be `expected`, exactly: waits for them to appear,
// then a little longer, so that an extra one is seen too.
void Expect(const std::string& step, const std::vector<std::string>& expected) {
  std::vector<std::string> fresh;
  auto read = [&] {
    const std::vector<std::string> all = TracedCalls();
    fresh.assign(all.begin() + static_cast<std::ptrdiff_t>(std::min(g_seen, all.size())), all.end());
    return fresh.size() >= expected.size();
  };
  ProgramDriver::WaitFor(read, 10000, 100);
  ::Sleep(700);
  read();
  Say(step + ": " + Joined(fresh));
  if (fresh != expected) Fail(step + ": expected " + Joined(expected));
  g_seen += fresh.size();
}

void Choose(int radio) {
  g_program.Click(radio);
  const HWND button = g_program.Control(radio);
  if (!ProgramDriver::WaitFor(
          [&] { return ::SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }, 5000)) {
    Fail("the action's radio button was not checked");
  }
}

void Arm() {
  g_program.Click(ids::btn_doit);
  if (!ProgramDriver::WaitFor([] { return g_program.InCountdownView(); }, 10000)) {
    Fail("no countdown view");
  }
}

void Cancel() {
  g_program.Click(ids::BitBtn_canc);
  if (!ProgramDriver::WaitFor([] { return g_program.InSetUpView(); }, 10000)) {
    Fail("no set-up view after the cancel");
  }
}

// The handle the program last passed to SetWaitableTimerEx, from the trace; null for none.
HANDLE LastTimerInTrace() {
  FILE* file = std::fopen(g_tracePath.c_str(), "rb");
  if (!file) return nullptr;
  unsigned long long handle = 0;
  char line[4096];
  while (std::fgets(line, sizeof line, file)) {
    const char* call = std::strstr(line, ":Call KERNEL32.SetWaitableTimerEx(");
    if (call) handle = std::strtoull(std::strchr(call, '(') + 1, nullptr, 16);
  }
  std::fclose(file);
  return reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(handle));
}

// ntdll's query of a timer: what Windows itself holds as the due time.
struct TimerBasicInformation {
  LARGE_INTEGER remainingTime;  // 100 ns steps
  BOOLEAN timerState;
};
using NtQueryTimerFn = LONG(WINAPI*)(HANDLE, int, void*, ULONG, ULONG*);

// The chosen moment in UTC milliseconds: the program's date label at the pickers' hour
// and minute, converted as the program converts it, so that a clock change between now
// and then counts as the timer counts it.
std::int64_t ChosenMomentMs() {
  const std::optional<SYSTEMTIME> day = g_program.ChosenDay();
  if (!day) Fail("the date label does not show the calendar's day");
  SYSTEMTIME t = *day;
  t.wHour = static_cast<WORD>(ProgramDriver::Number(g_program.Text(ids::lbl_hour)));
  t.wMinute = static_cast<WORD>(ProgramDriver::Number(g_program.Text(ids::lbl_minut)));
  return ProgramDriver::UtcMsOfLocal(t);
}

// The program's timer, duplicated from its process and asked for its remaining time,
// must be due 150 s before `momentMs`, give or take the two seconds of the readings.
void ExpectDueBefore(const std::string& step, std::int64_t momentMs) {
  const HANDLE theirs = LastTimerInTrace();
  if (!theirs) Fail(step + ": no timer handle in the trace");
  vcl::UniqueKernelHandle program(::OpenProcess(PROCESS_DUP_HANDLE, FALSE, g_program.ProcessId()));
  HANDLE raw = nullptr;
  if (!program || !::DuplicateHandle(program.get(), theirs, ::GetCurrentProcess(), &raw,
                                     TIMER_QUERY_STATE, FALSE, 0)) {
    Fail(step + ": cannot reach the program's timer, error " + std::to_string(::GetLastError()));
  }
  vcl::UniqueKernelHandle timer(raw);
  const auto query = reinterpret_cast<NtQueryTimerFn>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryTimer")));
  TimerBasicInformation info{};
  ULONG length = 0;
  if (!query || query(timer.get(), 0, &info, sizeof info, &length) < 0) {
    Fail(step + ": the timer cannot be queried");
  }
  const std::int64_t dueMs = ProgramDriver::NowUtcMs() + info.remainingTime.QuadPart / 10000;
  const std::int64_t early = momentMs - dueMs;
  Say(step + ": the timer is due " + std::to_string(early) + " ms before the moment");
  if (early < 148000 || early > 152000) Fail(step + ": expected 150000 ms before the moment");
}

const char kHold[] = "PowerCreateRequest";  // Wine: a stub that refuses
const char kStateOn[] = "SetThreadExecutionState(80000001)";
const char kStateOff[] = "SetThreadExecutionState(80000000)";
const char kTimer[] = "CreateWaitableTimerW";
const char kWake[] = "SetWaitableTimerEx=1";  // Wine 8 has it
const char kCancelTimer[] = "CancelWaitableTimer";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) Fail("usage: wake_timer_driver <relay trace file>");
  g_tracePath = argv[1];
  OnFail() = [] {
    if (::IsWindow(g_program.MainWindow())) ::PostMessageW(g_program.MainWindow(), WM_CLOSE, 0, 0);
  };
  Say("ready");
  if (!g_program.AttachShown(L"TForm1", 60000)) Fail(g_program.Problem());
  Expect("started", {});

  // A month ahead: nothing acts while the steps run, at any time of day.
  if (!g_program.Step(ids::SpinButton1, ids::lbl_Date, true)) Fail("the month did not step");
  Choose(ids::rb1);
  Arm();
  Expect("power off armed", {kHold, kStateOn, kTimer, kWake});
  const std::int64_t moment = ChosenMomentMs();
  ExpectDueBefore("power off armed", moment);

  if (!g_program.MinimiseToTray()) Fail(g_program.Problem());
  ProgramDriver::BroadcastResume();
  Expect("resume while armed in the tray", {kStateOff, kHold, kStateOn, kCancelTimer, kTimer, kWake});
  ExpectDueBefore("resume while armed in the tray", moment);

  ::PostMessageW(g_program.ApplicationWindow(), WM_SYSCOMMAND, SC_RESTORE, 0);
  if (!ProgramDriver::WaitFor([] { return ::IsWindowVisible(g_program.MainWindow()) != FALSE; },
                              10000)) {
    Fail("the window did not come back");
  }
  Cancel();
  Expect("cancel", {kStateOff, kCancelTimer});

  ProgramDriver::BroadcastResume();
  Expect("resume in the set-up view", {});

  Choose(ids::rb2);
  Arm();
  Expect("restart armed", {kHold, kStateOn});
  Cancel();
  Expect("cancel", {kStateOff});

  Choose(ids::rb3);
  Arm();
  Expect("hibernation armed", {kHold, kStateOn, kTimer, kWake});
  ExpectDueBefore("hibernation armed", ChosenMomentMs());
  ::PostMessageW(g_program.MainWindow(), WM_CLOSE, 0, 0);
  const DWORD code = g_program.WaitExit(20000);
  if (code != 0) Fail("the program did not end with exit code 0 (" + std::to_string(code) + ")");
  Expect("window closed", {kStateOff, kCancelTimer});
  Say("PASS");
  return 0;
}
