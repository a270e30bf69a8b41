// Drives the real program from the choice to the power request: finds its window, steps
// the minute (and hour) pickers to the next whole minute at least a few seconds ahead,
// presses the main button, minimises the window into the tray, and then watches the
// Wine session end with a hidden top-level window of its own. Run only in a Wine prefix
// of its own (countdown_session_end.sh): the request ends every process of the prefix.
//
// Writes one line per event to standard output, unbuffered, so that the lines survive
// the process being ended:
//   ready / target ... / armed <count> ... / minimised / count <n> /
//   WM_QUERYENDSESSION at <ms after the target> / program ended by itself with exit code
//   <n> / WM_ENDSESSION wParam=<n> / FAIL ...
// Exit codes of its own: 2 set-up failed, 3 nothing ended it in time, 5 a check failed.
#include <windows.h>

#include <cstdint>
#include <cwctype>
#include <string>

#include "tests/support/ControlIds.h"

namespace {

constexpr UINT_PTR kPollTimer = 1;
constexpr UINT_PTR kGiveUpTimer = 2;
// Longer than any count armed here, shorter than the script's own limit.
constexpr UINT kGiveUpMs = 150000;
// The target is the first whole minute at least this far ahead when the button is pressed.
constexpr int kMinLeadMs = 5000;

HWND g_main = nullptr;
HANDLE g_program = nullptr;  // the program's process, to see it end by itself
std::int64_t g_targetMs = 0;
std::wstring g_lastCount;

void Say(const std::string& line) {
  const std::string text = line + "\n";
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
              &written, nullptr);
}

[[noreturn]] void Fail(const std::string& why) {
  Say("FAIL " + why);
  ::ExitProcess(5);
}

std::string Narrow(const std::wstring& w) {
  std::string s;
  for (wchar_t c : w) s += (c < 128) ? static_cast<char>(c) : '?';
  return s;
}

// Local wall time as milliseconds on one line, comparable with the chosen target.
std::int64_t LocalMs(const SYSTEMTIME& t) {
  FILETIME ft{};
  ::SystemTimeToFileTime(&t, &ft);
  ULARGE_INTEGER ticks{};
  ticks.LowPart = ft.dwLowDateTime;
  ticks.HighPart = ft.dwHighDateTime;
  return static_cast<std::int64_t>(ticks.QuadPart / 10000);
}

std::int64_t NowMs() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  return LocalMs(now);
}

bool WaitFor(bool (*condition)(), int timeoutMs) {
  const DWORD start = ::GetTickCount();
  while (!condition()) {
    if (static_cast<int>(::GetTickCount() - start) > timeoutMs) return false;
    ::Sleep(50);
  }
  return true;
}

HWND Control(int id) {
  HWND hwnd = ::GetDlgItem(g_main, id);
  if (!hwnd) hwnd = ::GetDlgItem(::GetDlgItem(g_main, ids::GroupBox1), id);
  return hwnd;
}

std::wstring Text(HWND hwnd) {
  wchar_t buffer[256] = {};
  DWORD_PTR copied = 0;
  ::SendMessageTimeoutW(hwnd, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG,
                        5000, &copied);
  return buffer;
}

int Number(const std::wstring& text) {
  if (text.empty() || text.size() > 9) return -1;
  for (wchar_t c : text) {
    if (!std::iswdigit(c)) return -1;
  }
  return std::stoi(text);
}

void Click(HWND hwnd, int x, int y) {
  const LPARAM at = MAKELPARAM(x, y);
  ::PostMessageW(hwnd, WM_MOUSEMOVE, 0, at);
  ::PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
}

// One click on the upper half of a spin button, then the wait until its label stepped.
void StepUp(int spin, int label) {
  HWND hwnd = Control(spin);
  RECT rc{};
  ::GetClientRect(hwnd, &rc);
  const std::wstring before = Text(Control(label));
  Click(hwnd, rc.right / 2, rc.bottom / 4);
  const DWORD start = ::GetTickCount();
  while (Text(Control(label)) == before) {
    if (::GetTickCount() - start > 10000) Fail("the picker did not step");
    ::Sleep(20);
  }
}

BOOL CALLBACK FindForm(HWND hwnd, LPARAM) {
  wchar_t cls[32] = {};
  ::GetClassNameW(hwnd, cls, 32);
  if (std::wstring(cls) == L"TForm1") {
    g_main = hwnd;
    return FALSE;
  }
  return TRUE;
}

bool FormFound() {
  ::EnumWindows(FindForm, 0);
  return g_main != nullptr;
}

bool InCountdownView() {
  return ::IsWindowVisible(Control(ids::BitBtn_canc)) && !::IsWindowVisible(Control(ids::btn_doit)) &&
         Number(Text(Control(ids::lbl_ostvr))) > 0;
}

bool Hidden() { return !::IsWindowVisible(g_main); }

// Sets the pickers to the first whole minute at least kMinLeadMs ahead (plus time for
// the clicks) and presses the button; tries again if the clicks took too long.
void ArmNextMinute() {
  for (int attempt = 0; attempt < 3; ++attempt) {
    SYSTEMTIME t{};
    ::GetLocalTime(&t);
    const int lead = (60 - t.wSecond) * 1000 - t.wMilliseconds;
    const int minutesAhead = lead >= kMinLeadMs + 3000 ? 1 : 2;
    int hour = t.wHour;
    int minute = t.wMinute + minutesAhead;
    if (minute >= 60) {
      minute -= 60;
      ++hour;
    }
    if (hour >= 24) Fail("the target would fall on the next day");
    SYSTEMTIME target = t;
    target.wHour = static_cast<WORD>(hour);
    target.wMinute = static_cast<WORD>(minute);
    target.wSecond = 0;
    target.wMilliseconds = 0;

    while (Number(Text(Control(ids::lbl_minut))) != minute) StepUp(ids::SpinButton2, ids::lbl_minut);
    while (Number(Text(Control(ids::lbl_hour))) != hour) StepUp(ids::SpinButton3, ids::lbl_hour);

    const std::int64_t before = NowMs();
    if (LocalMs(target) - before < kMinLeadMs) continue;  // too slow: choose again
    g_targetMs = LocalMs(target);
    Say("target " + std::to_string(hour) + ":" + std::to_string(minute) + " in " +
        std::to_string(g_targetMs - before) + " ms");

    HWND button = Control(ids::btn_doit);
    RECT rc{};
    ::GetClientRect(button, &rc);
    Click(button, rc.right / 2, rc.bottom / 2);
    if (!WaitFor(InCountdownView, 10000)) Fail("no countdown view");
    const int count = Number(Text(Control(ids::lbl_ostvr)));
    const std::int64_t after = NowMs();
    Say("armed " + std::to_string(count));
    // Seconds left when pressed (truncated, plus one), less what passed until the read.
    if (count > (g_targetMs - before) / 1000 + 2 || count < (g_targetMs - after) / 1000 - 1)
      Fail("count " + std::to_string(count) + " does not match the target");
    return;
  }
  Fail("could not press the button in time");
}

LRESULT CALLBACK WatchProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER:
      if (wp == kGiveUpTimer) {
        Say("gave up");
        ::ExitProcess(3);
      }
      if (wp == kPollTimer && g_main && ::IsWindow(g_main)) {
        const std::wstring count = Text(Control(ids::lbl_ostvr));
        if (count != g_lastCount) {
          g_lastCount = count;
          Say("count " + Narrow(count));
        }
      }
      return 0;
    case WM_QUERYENDSESSION: {
      Say("WM_QUERYENDSESSION at " + std::to_string(NowMs() - g_targetMs) + " ms after the target");
      // The program asks to terminate right after its request, so it ends by itself at
      // once; the session end would only kill it later (with exit code 0 as well).
      if (g_program && ::WaitForSingleObject(g_program, 3000) == WAIT_OBJECT_0) {
        DWORD code = STILL_ACTIVE;
        ::GetExitCodeProcess(g_program, &code);
        Say("program ended by itself with exit code " + std::to_string(code));
      } else {
        Say("program still running at the session end");
      }
      return TRUE;
    }
    case WM_ENDSESSION:
      // Keep running: the session end itself must end the process.
      Say("WM_ENDSESSION wParam=" + std::to_string(wp) + " lParam=" + std::to_string(lp));
      return 0;
    default:
      return ::DefWindowProcW(hwnd, msg, wp, lp);
  }
}

}  // namespace

int main() {
  WNDCLASSW wc{};
  wc.lpfnWndProc = WatchProc;
  wc.hInstance = ::GetModuleHandleW(nullptr);
  wc.lpszClassName = L"TishCountdownWatcher";
  if (!::RegisterClassW(&wc)) return 2;
  // A hidden top-level window (not message-only): those are the ones told of the end.
  HWND hwnd = ::CreateWindowExW(0, wc.lpszClassName, L"countdown watcher", WS_OVERLAPPEDWINDOW, 0,
                                0, 100, 100, nullptr, nullptr, wc.hInstance, nullptr);
  if (!hwnd) return 2;
  ::SetTimer(hwnd, kGiveUpTimer, kGiveUpMs, nullptr);
  Say("ready");

  if (!WaitFor(FormFound, 60000)) Fail("the program's window did not appear");
  DWORD pid = 0;
  ::GetWindowThreadProcessId(g_main, &pid);
  g_program = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!g_program) Fail("cannot open the program's process");
  // The window shows its labels once it is visible.
  if (!WaitFor([] { return ::IsWindowVisible(g_main) != FALSE; }, 20000)) Fail("no visible window");
  ArmNextMinute();

  ::PostMessageW(g_main, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  if (!WaitFor(Hidden, 10000)) Fail("minimising did not hide the window");
  Say("minimised");

  ::SetTimer(hwnd, kPollTimer, 200, nullptr);
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  Say("message loop ended");
  return 4;
}
