// Watches a window program from outside, as the operating system sees it: how long it
// takes to show a painted window, how much memory it holds, how much CPU it uses while
// it waits, and when a scheduled power request ends the session.
//
//   bench_measure startup  <exe> <window class>
//   bench_measure steady   <exe> <window class> <seconds> <arm: 0|1>
//   bench_measure punctual <exe> <phase ms>
//   bench_measure tree     <exe> <window class>
//
// Writes "key value" lines to standard output (unbuffered, so that they survive the
// session end); a failure is one "FAIL ..." line and exit code 1.
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "lib/vcl/Handles.h"
#include "tools/driver/ControlIds.h"
#include "tools/driver/Output.h"
#include "tools/driver/ProgramDriver.h"

namespace {

// ---------------------------------------------------------------- output and time


std::string Fixed(double value, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return buf;
}

double MsSince(const LARGE_INTEGER& start) {
  LARGE_INTEGER now, freq;
  ::QueryPerformanceCounter(&now);
  ::QueryPerformanceFrequency(&freq);
  return static_cast<double>(now.QuadPart - start.QuadPart) * 1000.0 /
         static_cast<double>(freq.QuadPart);
}

LARGE_INTEGER Stamp() {
  LARGE_INTEGER t;
  ::QueryPerformanceCounter(&t);
  return t;
}

// Milliseconds since 1601 UTC, as precise as the system gives them.
std::int64_t UtcMsNow() {
  using PreciseFn = void(WINAPI*)(FILETIME*);
  static const PreciseFn precise = reinterpret_cast<PreciseFn>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "GetSystemTimePreciseAsFileTime")));
  FILETIME ft;
  if (precise)
    precise(&ft);
  else
    ::GetSystemTimeAsFileTime(&ft);
  ULARGE_INTEGER v;
  v.LowPart = ft.dwLowDateTime;
  v.HighPart = ft.dwHighDateTime;
  return static_cast<std::int64_t>(v.QuadPart / 10000);
}

std::int64_t FileTimeMs(const FILETIME& ft) {
  ULARGE_INTEGER v;
  v.LowPart = ft.dwLowDateTime;
  v.HighPart = ft.dwHighDateTime;
  return static_cast<std::int64_t>(v.QuadPart / 10000);
}

FILETIME MsFileTime(std::int64_t ms) {
  ULARGE_INTEGER v;
  v.QuadPart = static_cast<ULONGLONG>(ms) * 10000;
  return FILETIME{v.LowPart, v.HighPart};
}

// ---------------------------------------------------------------- the watched process

// The measured program, started and driven through the driver; ended with this object.
class Target {
 public:
  Target(const std::wstring& exe, const std::wstring& windowClass) : windowClass_(windowClass) {
    started_ = Stamp();
    const bool created = program_.Start(exe);
    createdMs_ = MsSince(started_);
    if (!created) Fail(program_.Problem());
  }

  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;

  const ProgramDriver& Program() const { return program_; }
  HANDLE Process() const { return program_.Process(); }
  HWND Main() const { return program_.MainWindow(); }
  // Milliseconds from just before CreateProcess to its return, and to the window shown.
  double CreatedMs() const { return createdMs_; }
  double ShownMs() const { return shownMs_; }

  // Polls until the main window is shown and every part of it has been painted; the
  // milliseconds since just before CreateProcess.
  double WaitShownAndPainted(int timeoutMs) {
    for (;;) {
      if (!Main() && program_.FindMainWindow(windowClass_.c_str(), true)) {
        shownMs_ = MsSince(started_);
      }
      if (Main() && FullyPainted(Main())) return MsSince(started_);
      if (MsSince(started_) > timeoutMs) Fail("no painted window within the time limit");
      if (::WaitForSingleObject(Process(), 0) == WAIT_OBJECT_0) Fail("the program ended");
      ::Sleep(1);
    }
  }

  // Asks the window to close, as its close box does; the exit code.
  DWORD Close() {
    if (Main()) ::PostMessageW(Main(), WM_CLOSE, 0, 0);
    const DWORD code = program_.WaitExit(10000);
    if (code == STILL_ACTIVE) Fail("did not end on close");
    return code;
  }

  // Kernel plus user time so far, in milliseconds. Windows counts it for the process
  // (exited threads included); Wine does not for another process, but does report each
  // of its threads' times. The larger of the two is right on both.
  double CpuMs() const {
    FILETIME created, exited, kernel, user;
    if (!::GetProcessTimes(Process(), &created, &exited, &kernel, &user)) {
      Fail("GetProcessTimes failed, error " + std::to_string(::GetLastError()));
    }
    const double process = (Ticks(kernel) + Ticks(user)) / 10000.0;
    const double threads = ThreadsCpuMs();
    return process > threads ? process : threads;
  }

  // Working set and private bytes, in KB.
  void Memory(double& workingSetKb, double& privateKb) const {
    PROCESS_MEMORY_COUNTERS_EX pmc{};
    pmc.cb = sizeof(pmc);
    if (!::GetProcessMemoryInfo(Process(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc),
                                sizeof(pmc))) {
      Fail("GetProcessMemoryInfo failed, error " + std::to_string(::GetLastError()));
    }
    workingSetKb = static_cast<double>(pmc.WorkingSetSize) / 1024.0;
    // Both fields are the process's commit charge; Wine fills only the older one.
    const SIZE_T commit =
        pmc.cb >= sizeof(pmc) && pmc.PrivateUsage ? pmc.PrivateUsage : pmc.PagefileUsage;
    privateKb = static_cast<double>(commit) / 1024.0;
  }

 private:
  static double Ticks(const FILETIME& ft) {
    return static_cast<double>((static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) |
                               ft.dwLowDateTime);
  }

  double ThreadsCpuMs() const {
    vcl::UniqueKernelHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0));
    if (!snapshot || snapshot.get() == INVALID_HANDLE_VALUE) {
      snapshot.release();
      Fail("CreateToolhelp32Snapshot failed, error " + std::to_string(::GetLastError()));
    }
    double total = 0;
    THREADENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Thread32First(snapshot.get(), &entry); more;
         more = ::Thread32Next(snapshot.get(), &entry)) {
      if (entry.th32OwnerProcessID != program_.ProcessId()) continue;
      vcl::UniqueKernelHandle thread(
          ::OpenThread(THREAD_QUERY_INFORMATION, FALSE, entry.th32ThreadID));
      FILETIME created, exited, kernel, user;
      if (thread && ::GetThreadTimes(thread.get(), &created, &exited, &kernel, &user)) {
        total += Ticks(kernel) + Ticks(user);
      }
    }
    return total / 10000.0;
  }

  static BOOL CALLBACK ChildPending(HWND hwnd, LPARAM lp) {
    if (::IsWindowVisible(hwnd) && ::GetUpdateRect(hwnd, nullptr, FALSE)) {
      *reinterpret_cast<bool*>(lp) = true;
      return FALSE;
    }
    return TRUE;
  }

  // The window system keeps an update region for each window until its WM_PAINT has
  // drawn it: none left in the window or any visible child means the first frame is
  // complete. Read from outside without sending the program anything.
  static bool FullyPainted(HWND hwnd) {
    if (!::IsWindowVisible(hwnd) || ::GetUpdateRect(hwnd, nullptr, FALSE)) return false;
    bool pending = false;
    ::EnumChildWindows(hwnd, ChildPending, reinterpret_cast<LPARAM>(&pending));
    return !pending;
  }

  std::wstring windowClass_;
  ProgramDriver program_;
  LARGE_INTEGER started_{};
  double createdMs_ = 0;
  double shownMs_ = 0;
};

// ---------------------------------------------------------------- driving the program

// Presses the main button; returns once the countdown view shows a count.
void PressStart(const ProgramDriver& program) {
  program.Click(ids::btn_doit);
  const auto counting = [&] {
    return program.InCountdownView() && ProgramDriver::Number(program.Text(ids::lbl_ostvr)) >= 0;
  };
  if (!ProgramDriver::WaitFor(counting, 5000, 5)) {
    Fail("the countdown did not start (a box may have said why)");
  }
}

// Wine follows the pointer over a themed control (hot tracking) by polling it every
// 10 ms, which Windows does not; a pointer left over the window would be measured as
// the program's CPU time. It rests in the screen's corner, away from both programs.
void ParkPointer() {
  if (!ProgramDriver::MovePointer(0, 0)) Fail("cannot move the pointer out of the way");
}

// ---------------------------------------------------------------- modes

int Startup(const std::wstring& exe, const std::wstring& cls) {
  ParkPointer();
  Target target(exe, cls);
  const double ms = target.WaitShownAndPainted(60000);
  // Memory once the first second has settled (fonts, themes and the like are loaded).
  ::Sleep(1000);
  double ws = 0, priv = 0;
  target.Memory(ws, priv);
  Say("created_ms " + Fixed(target.CreatedMs(), 1));
  Say("shown_ms " + Fixed(target.ShownMs(), 1));
  Say("startup_ms " + Fixed(ms, 1));
  Say("ws_kb " + Fixed(ws, 0));
  Say("private_kb " + Fixed(priv, 0));
  Say("exit_code " + std::to_string(target.Close()));
  return 0;
}

// CPU time over a stretch of wall time, scaled to one minute.
double CpuPerMinute(const Target& target, int seconds) {
  const double cpu0 = target.CpuMs();
  const LARGE_INTEGER wall0 = Stamp();
  ::Sleep(static_cast<DWORD>(seconds) * 1000);
  const double cpu = target.CpuMs() - cpu0;
  return cpu * 60000.0 / MsSince(wall0);
}

int Steady(const std::wstring& exe, const std::wstring& cls, int seconds, bool arm) {
  ParkPointer();
  Target target(exe, cls);
  target.WaitShownAndPainted(60000);
  ::Sleep(1000);
  Say("cpu_setup_ms_per_min " + Fixed(CpuPerMinute(target, seconds), 2));

  long before = 0;
  const ProgramDriver& program = target.Program();
  if (arm) {
    // A month ahead: the countdown starts whatever the hour is now.
    if (!program.Step(ids::SpinButton1, ids::lbl_Date, true)) Fail("the month did not step");
    PressStart(program);
    ::Sleep(1000);
    before = static_cast<long>(ProgramDriver::Number(program.Text(ids::lbl_ostvr)));
  }
  Say("cpu_count_ms_per_min " + Fixed(CpuPerMinute(target, seconds), 2));
  double ws = 0, priv = 0;
  target.Memory(ws, priv);
  Say("ws_kb " + Fixed(ws, 0));
  Say("private_kb " + Fixed(priv, 0));
  if (arm) {
    const long after = static_cast<long>(ProgramDriver::Number(program.Text(ids::lbl_ostvr)));
    // The figure means nothing unless the countdown really ran all along.
    Say("counted " + std::to_string(before - after));
  }
  Say("exit_code " + std::to_string(target.Close()));
  return 0;
}

// ---------------------------------------------------------------- punctuality

LRESULT CALLBACK SessionWatchProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_QUERYENDSESSION:
      Say("session_end_utc_ms " + std::to_string(UtcMsNow()));
      return TRUE;
    case WM_ENDSESSION:
      Say("end_session_utc_ms " + std::to_string(UtcMsNow()) + " " + std::to_string(wp));
      return 0;
    case WM_TIMER:
      Say("gave_up");
      ::ExitProcess(3);
    default:
      return ::DefWindowProcW(hwnd, msg, wp, lp);
  }
}

struct ExitWatch {
  HANDLE process;
};

DWORD WINAPI WatchExit(void* param) {
  HANDLE process = static_cast<ExitWatch*>(param)->process;
  ::WaitForSingleObject(process, INFINITE);
  const std::int64_t at = UtcMsNow();
  DWORD code = 0;
  ::GetExitCodeProcess(process, &code);
  Say("program_exit_utc_ms " + std::to_string(at) + " " + std::to_string(code));
  return 0;
}

struct TickWatch {
  HWND label;
};

// Notes each new number in the countdown label (polled every 20 ms): a lost or late
// tick shows as a long gap between two numbers.
DWORD WINAPI WatchTicks(void* param) {
  HWND label = static_cast<TickWatch*>(param)->label;
  std::wstring last;
  while (::IsWindow(label)) {
    const std::wstring text = ProgramDriver::TextOf(label);
    if (text != last && ProgramDriver::Number(text) >= 0) {
      Say("tick " + std::string(text.begin(), text.end()) + " " + std::to_string(UtcMsNow()));
    }
    last = text;
    ::Sleep(20);
  }
  return 0;
}

SYSTEMTIME LocalOf(std::int64_t utcMs) {
  const FILETIME ft = MsFileTime(utcMs);
  SYSTEMTIME utc, local;
  ::FileTimeToSystemTime(&ft, &utc);
  ::SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
  return local;
}

std::int64_t UtcOfLocal(const SYSTEMTIME& local) {
  SYSTEMTIME utc;
  FILETIME ft;
  if (!::TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc) ||
      !::SystemTimeToFileTime(&utc, &ft)) {
    Fail("cannot convert the local target time");
  }
  return FileTimeMs(ft);
}

void SleepUntil(std::int64_t utcMs) {
  for (;;) {
    const std::int64_t left = utcMs - UtcMsNow();
    if (left <= 0) return;
    ::Sleep(left > 30 ? static_cast<DWORD>(left - 20) : 0);
  }
}

// Arms the program for a whole minute about two minutes ahead, pressing the button at
// `phaseMs` past a whole second, and stays until the power request ends the session.
int Punctual(const std::wstring& exe, int phaseMs) {
  HWND watch = ProgramDriver::CreateSessionWatchWindow(L"TishBenchSessionWatch", SessionWatchProc);
  if (!watch) Fail("cannot create the session watch window");

  // The press comes at second 1 of a minute; the target is two minutes after that
  // minute began. Never across midnight: the calendar holds the start-up day.
  std::int64_t pressAt = 0, targetAt = 0;
  for (;;) {
    const std::int64_t now = UtcMsNow();
    // Local minutes begin with UTC minutes: zones differ by whole minutes.
    std::int64_t minuteStart = now - now % 60000 + 60000;
    // Room to start the program and set the pickers first.
    if (minuteStart + 1000 + phaseMs - now < 8000) minuteStart += 60000;
    pressAt = minuteStart + 1000 + phaseMs;
    targetAt = minuteStart + 120000;
    const SYSTEMTIME press = LocalOf(pressAt), target = LocalOf(targetAt);
    if (press.wDay == target.wDay) break;
    ::Sleep(60000);
  }
  const SYSTEMTIME targetTime = LocalOf(targetAt);

  Target measured(exe, L"TForm1");
  measured.WaitShownAndPainted(60000);
  const ProgramDriver& program = measured.Program();
  if (!program.StepTo(ids::SpinButton3, ids::lbl_hour, targetTime.wHour, 24) ||
      !program.StepTo(ids::SpinButton2, ids::lbl_minut, targetTime.wMinute, 60)) {
    Fail("a picker never reached the wanted value");
  }
  if (UtcOfLocal(targetTime) != targetAt) Fail("the target is not a whole local minute");

  SleepUntil(pressAt);
  const std::int64_t pressed = UtcMsNow();
  PressStart(program);
  Say("target_utc_ms " + std::to_string(targetAt));
  Say("pressed_utc_ms " + std::to_string(pressed));
  const std::wstring count = program.Text(ids::lbl_ostvr);  // digits only
  Say("count " + std::string(count.begin(), count.end()));

  ExitWatch exitWatch{program.Process()};
  vcl::UniqueKernelHandle watcher(::CreateThread(nullptr, 0, WatchExit, &exitWatch, 0, nullptr));
  TickWatch tickWatch{program.Control(ids::lbl_ostvr)};
  vcl::UniqueKernelHandle ticker(::CreateThread(nullptr, 0, WatchTicks, &tickWatch, 0, nullptr));
  if (!watcher || !ticker) Fail("CreateThread failed");
  // Far longer than the countdown: a program that never asks shows as "gave_up".
  ::SetTimer(watch, 1, static_cast<UINT>(targetAt - pressed) + 60000, nullptr);

  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) ::DispatchMessageW(&msg);
  return 4;
}


// ---------------------------------------------------------------- the window tree

std::string Utf8(const std::wstring& text) {
  std::string out(static_cast<size_t>(::WideCharToMultiByte(CP_UTF8, 0, text.c_str(),
                                                             static_cast<int>(text.size()),
                                                             nullptr, 0, nullptr, nullptr)),
                  '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(),
                        static_cast<int>(out.size()), nullptr, nullptr);
  return out;
}

std::string Hex(DWORD value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08lx", static_cast<unsigned long>(value));
  return buf;
}

// One line per window: depth, control ID, class, styles, place in its parent's client
// area (the screen for top-level windows), visibility and text. Two programs that print
// the same lines make the same windows.
void SayWindow(HWND hwnd, int depth) {
  wchar_t cls[128] = L"";
  ::GetClassNameW(hwnd, cls, 128);
  RECT r{};
  ::GetWindowRect(hwnd, &r);
  if (HWND parent = ::GetParent(hwnd); parent && depth > 0) {
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  }
  const LONG style = ::GetWindowLongW(hwnd, GWL_STYLE);
  // Windows' own flags that come and go with focus and state say nothing of what was made.
  const LONG kept = style & ~static_cast<LONG>(WS_VISIBLE | WS_DISABLED | WS_MAXIMIZE | WS_MINIMIZE);
  Say("window " + std::string(static_cast<size_t>(depth) * 2, ' ') + std::to_string(depth) + " id=" +
      std::to_string(depth > 0 ? ::GetDlgCtrlID(hwnd) : 0) + " class=" + Utf8(cls) + " style=" +
      Hex(static_cast<DWORD>(kept)) + " exstyle=" +
      Hex(static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_EXSTYLE)) & ~WS_EX_NOPARENTNOTIFY) +
      " rect=" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
      std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) +
      (::IsWindowVisible(hwnd) ? " shown" : " hidden") + " text=\"" +
      Utf8(ProgramDriver::TextOf(hwnd)) + "\"");
  for (HWND child = ::GetWindow(hwnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    SayWindow(child, depth + 1);
  }
}

DWORD ProcessOf(HWND hwnd) {
  DWORD pid = 0;
  ::GetWindowThreadProcessId(hwnd, &pid);
  return pid;
}

struct ProcessWindows {
  DWORD pid;
  int count;
};

BOOL CALLBACK CountTopLevel(HWND hwnd, LPARAM lp) {
  auto* windows = reinterpret_cast<ProcessWindows*>(lp);
  if (ProcessOf(hwnd) == windows->pid) ++windows->count;
  return TRUE;
}

int CountWindows(HWND hwnd) {
  int n = 1;
  for (HWND child = ::GetWindow(hwnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    n += CountWindows(child);
  }
  return n;
}

// The main window with all its children, then how many windows the process made in all.
int Tree(const std::wstring& exe, const std::wstring& cls) {
  ParkPointer();
  Target target(exe, cls);
  target.WaitShownAndPainted(60000);
  ::Sleep(500);
  SayWindow(target.Main(), 0);
  ProcessWindows topLevel{target.Program().ProcessId(), 0};
  ::EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&topLevel));
  int messageOnly = 0;
  for (HWND w = ::FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); w;
       w = ::FindWindowExW(HWND_MESSAGE, w, nullptr, nullptr)) {
    if (ProcessOf(w) == topLevel.pid) ++messageOnly;
  }
  Say("windows_main " + std::to_string(CountWindows(target.Main())));
  Say("windows_top_level " + std::to_string(topLevel.count));
  Say("windows_message_only " + std::to_string(messageOnly));
  Say("exit_code " + std::to_string(target.Close()));
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"startup" && argc == 4) return Startup(argv[2], argv[3]);
  if (mode == L"steady" && argc == 6) {
    return Steady(argv[2], argv[3], std::wcstol(argv[4], nullptr, 10), argv[5][0] == L'1');
  }
  if (mode == L"punctual" && argc == 4) return Punctual(argv[2], std::wcstol(argv[3], nullptr, 10));
  if (mode == L"tree" && argc == 4) return Tree(argv[2], argv[3]);
  Say("FAIL usage: bench_measure startup|steady|punctual|tree ...");
  return 2;
}
