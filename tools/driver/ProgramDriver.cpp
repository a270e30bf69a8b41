/*
 * Starts a program or attaches to a running one, then works its windows from outside with messages
 * and polls until the effect shows. Start or Attach comes first, as it sets the process that
 * window searches are limited to; Attach also takes the main window, while after Start it has to
 * be looked up. Control lookups go through that main window and give null without it. The arming
 * methods build on these: they step the spin buttons one click at a time, press the button and
 * wait for the countdown view, leaving the reason for a failure in problem_.
 */
#include "tools/driver/ProgramDriver.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "tools/driver/AccessibleReader.h"
#include "tools/driver/ControlIds.h"
#include "tools/driver/Input.h"

namespace {

struct FindData {
  DWORD pid;  // 0: any process
  const wchar_t* className;
  // With an owner set, a window must be both owned by it and visible, whatever shownOnly says.
  HWND owner;
  bool shownOnly;
  HWND found;
};

BOOL CALLBACK FindTopLevel(HWND hwnd, LPARAM lp) {
  auto* data = reinterpret_cast<FindData*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  wchar_t cls[64] = {};
  GetClassNameW(hwnd, cls, 64);
  // TRUE lets EnumWindows go on to the next window; FALSE, returned for the first match, ends the
  // search.
  if ((data->pid && pid != data->pid) || std::wcscmp(cls, data->className) != 0) return TRUE;
  const bool shown = IsWindowVisible(hwnd) != FALSE;
  if (data->owner && (GetWindow(hwnd, GW_OWNER) != data->owner || !shown)) return TRUE;
  if (data->shownOnly && !shown) return TRUE;
  data->found = hwnd;
  return FALSE;
}

HWND FindTopLevelWindow(DWORD pid, const wchar_t* className, HWND owner, bool shownOnly) {
  FindData data{pid, className, owner, shownOnly, nullptr};
  // The return value is no guide here: EnumWindows also returns FALSE when the callback stops it
  // at a match. The result is in data.found.
  EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&data));
  return data.found;
}

// The local time of a moment in milliseconds of UTC, by the zone's rules for that date.
SYSTEMTIME LocalOfUtcMs(std::int64_t ms) {
  // The milliseconds count from 1601, as LocalMs gives them, which is FILETIME's own starting
  // point, so only the unit changes.
  const std::int64_t ticks = ms * 10000;  // 100 ns
  const FILETIME ft{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME utc{}, local{};
  FileTimeToSystemTime(&ft, &utc);
  SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
  return local;
}

std::string Narrow(const wchar_t* text) {
  std::string narrow;
  for (; *text; ++text) narrow += *text < 128 ? static_cast<char>(*text) : '?';
  return narrow;
}

}  // namespace

ProgramDriver::~ProgramDriver() {
  // A wait of zero only asks whether the process still runs. An attached program has started_
  // false and is left running.
  if (started_ && process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_.get(), 1);
    // TerminateProcess returns before the process is gone, so its end is awaited, for 5 seconds at
    // most.
    WaitForSingleObject(process_.get(), 5000);
  }
}

bool ProgramDriver::Start(const std::wstring& exe, WORD showCommand) {
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = showCommand;
  PROCESS_INFORMATION pi{};
  // The quotes keep a path with spaces in one piece. CreateProcessW may write into the command
  // line, so it needs a buffer of its own and not a constant.
  std::wstring commandLine = L"\"" + exe + L"\"";
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &si, &pi)) {
    const DWORD error = GetLastError();
    problem_ = "cannot start the program, error " + std::to_string(error);
    return false;
  }
  process_.reset(pi.hProcess);
  thread_.reset(pi.hThread);
  pid_ = pi.dwProcessId;
  started_ = true;
  // A window taken earlier belongs to another process; the new one has to be found by
  // FindMainWindow or WaitForMainWindow.
  main_ = nullptr;
  problem_.clear();
  return true;
}

bool ProgramDriver::FindMainWindow(const wchar_t* className, bool shownOnly) {
  // A failed look also clears the main window held before, so control lookups then give null.
  main_ = TopLevelWindow(className, nullptr, shownOnly);
  if (!main_) problem_ = "the program has no window of class " + Narrow(className);
  return main_ != nullptr;
}

namespace {

// What a test started without scripts/test lacks for a window to show: an X display,
// and the build's prefix as scripts/test prepares it. Empty when both are there.
std::string MissingForWindows() {
  std::string missing;
  if (GetEnvironmentVariableW(L"DISPLAY", nullptr, 0) == 0) missing = "no X display (DISPLAY)";
  wchar_t prefix[MAX_PATH] = {};
  // The call returns 0 for a variable that is not set and the size needed when the buffer is too
  // small, so a count of MAX_PATH or more means that the path was not read.
  const DWORD n = GetEnvironmentVariableW(L"WINEPREFIX", prefix, MAX_PATH);
  // Wine's drive Z: is the Linux root; scripts/common.sh stamps a prepared prefix.
  std::wstring stamp = L"Z:" + std::wstring(prefix, n < MAX_PATH ? n : 0) + L"/.tish-ready";
  std::replace(stamp.begin(), stamp.end(), L'/', L'\\');
  if (n == 0 || n >= MAX_PATH || GetFileAttributesW(stamp.c_str()) == INVALID_FILE_ATTRIBUTES) {
    missing += std::string(missing.empty() ? "" : " and ") + "no prepared Wine prefix";
  }
  return missing;
}

}  // namespace

bool ProgramDriver::WaitForMainWindow(const wchar_t* className, int timeoutMs) {
  // Only a head start, its result ignored: the polling below decides. It has its own full timeout,
  // so the two waits together can take about twice timeoutMs.
  if (process_) WaitForInputIdle(process_.get(), static_cast<DWORD>(timeoutMs));
  if (WaitFor([&] { return FindMainWindow(className); }, timeoutMs)) return true;
  problem_ = "the program's main window did not appear";
  const std::string missing = MissingForWindows();
  if (!missing.empty()) {
    problem_ += ": " + missing + "; the tests need the X server and the Wine prefix that "
                "scripts/test starts: run them through it, by name, e.g. "
                "scripts/test -R 'e2e\\.window' (see the README)";
  }
  return false;
}

bool ProgramDriver::Attach(const wchar_t* className, int timeoutMs) {
  HWND found = nullptr;
  const auto appeared = [&] {
    found = FindTopLevelWindow(0, className, nullptr, false);
    return found != nullptr;
  };
  if (!WaitFor(appeared, timeoutMs)) {
    problem_ = "the program's window did not appear";
    return false;
  }
  DWORD pid = 0;
  GetWindowThreadProcessId(found, &pid);
  // Enough rights to wait for the end and read the exit code, but not to terminate the process.
  process_.reset(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process_) {
    problem_ = "cannot open the program's process";
    return false;
  }
  thread_.reset();
  pid_ = pid;
  started_ = false;
  main_ = found;
  problem_.clear();
  return true;
}

bool ProgramDriver::AttachShown(const wchar_t* className, int timeoutMs) {
  if (!Attach(className, timeoutMs)) return false;
  if (!WaitFor([this] { return IsWindowVisible(main_) != FALSE; }, 20000)) {
    problem_ = "no visible window";
    return false;
  }
  return true;
}

HWND ProgramDriver::TopLevelWindow(const wchar_t* className, HWND owner, bool shownOnly) const {
  // A process ID of 0 would match windows of any process, so without a program there is no search.
  return pid_ ? FindTopLevelWindow(pid_, className, owner, shownOnly) : nullptr;
}

HWND ProgramDriver::ApplicationWindow() const {
  return main_ ? GetWindow(main_, GW_OWNER) : nullptr;
}

HWND ProgramDriver::Control(int id) const {
  if (!main_) return nullptr;
  HWND hwnd = GetDlgItem(main_, id);
  if (!hwnd) {
    // GetDlgItem looks at direct children only, so a control inside the group box needs a second
    // look from there.
    HWND box = GetDlgItem(main_, ids::GroupBox1);
    if (box) hwnd = GetDlgItem(box, id);
  }
  return hwnd;
}

std::wstring ProgramDriver::TextOf(HWND hwnd) {
  if (!hwnd) return L"<no window>";
  wchar_t buffer[512] = {};
  DWORD_PTR copied = 0;
  // WM_GETTEXT is used because GetWindowText does not read a control of another process. The
  // timeout keeps a hung program from blocking the caller; the buffer then stays empty. At most
  // 511 characters fit beside the terminator.
  SendMessageTimeoutW(hwnd, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG,
                      5000, &copied);
  return buffer;
}

std::wstring ProgramDriver::Text(int id) const { return TextOf(Control(id)); }

bool ProgramDriver::Visible(int id) const {
  HWND hwnd = Control(id);
  return hwnd && IsWindowVisible(hwnd);
}

// The messages are only queued: on return the click may not have been handled yet, so callers wait
// for its effect.
void ProgramDriver::ClickAt(HWND hwnd, int x, int y) {
  const LPARAM at = MAKELPARAM(x, y);
  PostMessageW(hwnd, WM_MOUSEMOVE, 0, at);
  PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
}

void ProgramDriver::Click(int id) const {
  HWND hwnd = Control(id);
  if (!hwnd) return;
  RECT rc{};
  GetClientRect(hwnd, &rc);
  ClickAt(hwnd, rc.right / 2, rc.bottom / 2);
}

HWND ProgramDriver::FocusedWindow() const {
  if (!main_) return nullptr;
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  // GetFocus would only see the calling thread's own focus; this asks the thread that owns the
  // main window.
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(main_, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

void ProgramDriver::Key(WORD vk) const {
  HWND target = FocusedWindow();
  if (!target) target = main_;
  PostKeyStroke(target, vk);
}

bool ProgramDriver::Step(int spinId, int labelId, bool up, int timeoutMs) const {
  HWND spin = Control(spinId);
  if (!spin) return false;
  RECT rc{};
  GetClientRect(spin, &rc);
  // Read before the click is posted: a label that changed in between would otherwise be taken for
  // the old text, and the wait would run out.
  const std::wstring before = Text(labelId);
  // The click lands in the middle of the wanted half: in a button 40 high, at y 10 for up and 30
  // for down.
  ClickAt(spin, rc.right / 2, up ? rc.bottom / 4 : rc.bottom * 3 / 4);
  // Polled often: a picker set from afar may take scores of steps.
  return WaitFor([&] { return Text(labelId) != before; }, timeoutMs, 5);
}

// Going from 58 to 2 with a range of 60 takes four steps: 59, 0, 1, 2. A label that is not a
// number ends it at once, as Number gives -1. The last step is checked after the loop.
bool ProgramDriver::StepTo(int spinId, int labelId, int wanted, int range) const {
  for (int i = 0; i < range; ++i) {
    const std::int64_t shown = Number(Text(labelId));
    if (shown == wanted) return true;
    if (shown < 0 || !Step(spinId, labelId, true)) return false;
  }
  return Number(Text(labelId)) == wanted;
}

bool ProgramDriver::StepMinutesAhead(int minutes) const {
  const std::int64_t start = Number(Text(ids::lbl_minut));
  if (start < 0) return false;
  for (int i = 0; i < minutes; ++i) {
    if (!Step(ids::SpinButton2, ids::lbl_minut, true)) return false;
  }
  // From 50, 15 minutes make 65, so the minute has wrapped and the hour needs one step; 9 minutes
  // make 59 and it stays. Below 60 minutes there is at most one wrap.
  return start + minutes < 60 || Step(ids::SpinButton3, ids::lbl_hour, true);
}

bool ProgramDriver::StepIntoThePast() const {
  // A minute or two back is still ahead in the first pass of the hour a clock change back
  // repeats (its second pass comes); an hour back is past in every hour of the year.
  return Step(ids::SpinButton3, ids::lbl_hour, false);
}

bool ProgramDriver::MinimiseToTray() {
  ::PostMessageW(main_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  // A window that is merely minimised still counts as visible, so this waits until it is really
  // hidden.
  if (!WaitFor([this] { return !::IsWindowVisible(main_); }, 10000)) {
    problem_ = "minimising did not hide the window";
    return false;
  }
  return true;
}

bool ProgramDriver::ArmMinutesAhead(int minutes) {
  // Counts from the minute that the label shows, not from the clock.
  if (!StepMinutesAhead(minutes)) {
    problem_ = "the picker did not step";
    return false;
  }
  Click(ids::btn_doit);
  if (!WaitFor([this] { return InCountdownView(); }, 10000)) {
    problem_ = "no countdown view";
    return false;
  }
  return true;
}

std::int64_t ProgramDriver::ArmWholeMinuteAhead(int minLeadMs) {
  // Time for the clicks on the pickers, which take a few hundred milliseconds each.
  constexpr int kClicksMs = 3000;
  for (int attempt = 0; attempt < 3; ++attempt) {
    SYSTEMTIME t{};
    ::GetLocalTime(&t);
    // At 12:34:20.500 this is 39500. A lead of 30000 plus the 3000 for clicks fits, so the target
    // is 12:35. A lead of 60000 lacks 23500, which rounds up to one more minute: 12:36.
    const int toNextMinute = (60 - t.wSecond) * 1000 - t.wMilliseconds;
    const int missing = minLeadMs + kClicksMs - toNextMinute;
    const int minutesAhead = 1 + (missing > 0 ? (missing + 59999) / 60000 : 0);
    int hour = t.wHour;
    int minute = t.wMinute + minutesAhead;
    hour += minute / 60;
    minute %= 60;
    // The pickers set only the time of day, so a target past midnight is refused.
    if (hour >= 24) {
      problem_ = "the target would fall on the next day";
      return -1;
    }
    SYSTEMTIME target = t;
    target.wHour = static_cast<WORD>(hour);
    target.wMinute = static_cast<WORD>(minute);
    target.wSecond = 0;
    target.wMilliseconds = 0;
    // StepTo only goes up, so a minute just below the shown one takes 59 steps. That can use up
    // the time allowed for clicks, hence the check of the lead afterwards.
    if (!StepTo(ids::SpinButton2, ids::lbl_minut, minute, 60) ||
        !StepTo(ids::SpinButton3, ids::lbl_hour, hour, 24)) {
      problem_ = "the picker did not step";
      return -1;
    }
    if (LocalMs(target) - NowLocalMs() < minLeadMs) continue;  // too slow: again
    Click(ids::btn_doit);
    // The remaining count must also read as a number above zero; an empty label gives -1 and the
    // wait goes on.
    if (!WaitFor([this] { return InCountdownView() && Number(Text(ids::lbl_ostvr)) > 0; }, 10000)) {
      problem_ = "no countdown view";
      return -1;
    }
    return LocalMs(target);
  }
  problem_ = "could not press the button in time";
  return -1;
}

std::optional<SYSTEMTIME> ProgramDriver::ChosenDay() const {
  // Declared before the reader is made, so that COM is still entered while the reader lives.
  ComApartment com;
  const long selected = AccessibleReader(Control(ids::Calendar1)).Selection();
  if (selected < 1 || selected > 31) return std::nullopt;
  return DayOfDateText(Text(ids::lbl_Date), static_cast<int>(selected));
}

// "05.03.2024" with day 5 selected gives the runs 05, 03 and 2024, so the month is 3. "3/5/2024"
// with the same day gives month 3 too, as there the second number matches.
std::optional<SYSTEMTIME> ProgramDriver::DayOfDateText(const std::wstring& text, int selectedDay) {
  // The runs of digits, whatever stands between them (separators, right-to-left marks).
  std::vector<std::wstring> runs;
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] < L'0' || text[i] > L'9') {
      ++i;
      continue;
    }
    const std::size_t from = i;
    while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') ++i;
    runs.push_back(text.substr(from, i - from));
  }
  if (runs.size() != 3) return std::nullopt;
  int year = -1;
  std::vector<int> dayAndMonth;
  for (const std::wstring& run : runs) {
    if (run.size() > 4) return std::nullopt;
    const int value = static_cast<int>(Number(run));
    if (run.size() == 4 && year < 0) {
      year = value;
    } else if (run.size() <= 2) {
      dayAndMonth.push_back(value);
    } else {
      return std::nullopt;  // no year of four digits, or two of them
    }
  }
  if (year < 1 || dayAndMonth.size() != 2) return std::nullopt;
  // Where both read as the selected day, the month is that number too.
  int month = 0;
  if (dayAndMonth[0] == selectedDay) {
    month = dayAndMonth[1];
  } else if (dayAndMonth[1] == selectedDay) {
    month = dayAndMonth[0];
  } else {
    return std::nullopt;
  }
  if (month < 1 || month > 12 || selectedDay < 1 || selectedDay > 31) return std::nullopt;
  SYSTEMTIME day{};
  day.wYear = static_cast<WORD>(year);
  day.wMonth = static_cast<WORD>(month);
  day.wDay = static_cast<WORD>(selectedDay);
  return day;
}

// Seconds count from midnight, so 23:50 is 85800. The start must be below the end: a span across
// midnight would never match.
void ProgramDriver::WaitOutsideOfDay(int fromSecond, int toSecond) {
  const auto secondOfDay = [] {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    return (now.wHour * 60 + now.wMinute) * 60 + now.wSecond;
  };
  while (secondOfDay() >= fromSecond && secondOfDay() < toSecond) Sleep(1000);
}

void ProgramDriver::WaitOutsideOfClockChange(int minutes) {
  const auto changeAhead = [minutes] {
    const std::int64_t now = NowUtcMs();
    const std::int64_t then = now + minutes * 60000LL;
    // Local time minus UTC is the zone's offset; it is compared now and at the later moment. Going
    // from UTC+1 to UTC+2, for example, 3600000 differs from 7200000.
    return LocalMs(LocalOfUtcMs(now)) - now != LocalMs(LocalOfUtcMs(then)) - then;
  };
  while (changeAhead()) Sleep(1000);
}

bool ProgramDriver::InARepeatedHour(int minutes) {
  const std::int64_t then = NowUtcMs() + minutes * 60000LL;
  // A round trip from UTC to local and back. In a repeated hour two moments share one local time,
  // so a moment in the pass not chosen comes back an hour off.
  return UtcMsOfLocal(LocalOfUtcMs(then)) != then;
}

// Not the plain opposite of InSetUpView: while controls are still being switched, or without a
// main window, both are false.
bool ProgramDriver::InCountdownView() const {
  return Visible(ids::BitBtn_canc) && Visible(ids::lbl_ostvr) && !Visible(ids::btn_doit) &&
         !Visible(ids::Calendar1);
}

bool ProgramDriver::InSetUpView() const {
  return !Visible(ids::BitBtn_canc) && !Visible(ids::lbl_ostvr) && Visible(ids::btn_doit) &&
         Visible(ids::Calendar1);
}

DWORD ProgramDriver::WaitExit(int timeoutMs) const {
  // Without a process this returns at once, with the same value as for one still running.
  if (!process_) return STILL_ACTIVE;
  WaitForSingleObject(process_.get(), static_cast<DWORD>(timeoutMs));
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(process_.get(), &code);
  return code;
}

bool ProgramDriver::WaitFor(const std::function<bool()>& condition, int timeoutMs, int pollMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    // Checked before the time, so the condition is tried at least once even with a timeout of 0,
    // and once more after the last sleep.
    if (condition()) return true;
    // The unsigned difference stays right when the tick count wraps round to 0.
    if (static_cast<int>(GetTickCount() - start) > timeoutMs) return false;
    Sleep(static_cast<DWORD>(pollMs));
  }
}

std::int64_t ProgramDriver::Number(const std::wstring& text) {
  // Eighteen digits always fit in 64 bits. Signs and spaces are refused as well, so -1 can only
  // mean that the text is no number.
  if (text.empty() || text.size() > 18) return -1;
  std::int64_t value = 0;
  for (wchar_t c : text) {
    if (c < L'0' || c > L'9') return -1;
    value = value * 10 + (c - L'0');
  }
  return value;
}

bool ProgramDriver::MovePointer(int x, int y) {
  // Forty tries, 50 ms apart, give up after about two seconds.
  for (int i = 0; i < 40; ++i) {
    SetCursorPos(x, y);
    // Under a virtual desktop a late pointer event can undo the move: look again later.
    Sleep(50);
    POINT now{};
    if (GetCursorPos(&now) && now.x == x && now.y == y) return true;
  }
  return false;
}

std::int64_t ProgramDriver::LocalMs(const SYSTEMTIME& t) {
  FILETIME ft{};
  SystemTimeToFileTime(&t, &ft);
  ULARGE_INTEGER ticks{};
  ticks.LowPart = ft.dwLowDateTime;
  ticks.HighPart = ft.dwHighDateTime;
  // FILETIME counts in units of 100 ns, 10000 to the millisecond. No zone is applied: the fields
  // are converted as they stand, which is why this serves for UTC as well.
  return static_cast<std::int64_t>(ticks.QuadPart / 10000);
}

std::int64_t ProgramDriver::NowLocalMs() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return LocalMs(now);
}

std::int64_t ProgramDriver::UtcMsOfLocal(const SYSTEMTIME& local) {
  SYSTEMTIME utc{};
  TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc);
  return LocalMs(utc);  // the same arithmetic: fields to milliseconds
}

std::int64_t ProgramDriver::NowUtcMs() {
  SYSTEMTIME now{};
  GetSystemTime(&now);
  return LocalMs(now);
}

void ProgramDriver::BroadcastResume() {
  DWORD_PTR result = 0;
  ::SendMessageTimeoutW(HWND_BROADCAST, WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0,
                        SMTO_ABORTIFHUNG, 5000, &result);
}

HWND ProgramDriver::CreateSessionWatchWindow(const wchar_t* className, WNDPROC proc) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = className;
  // Registering fails for a class name this process has already registered, so a second call with
  // the same name gives null.
  if (!RegisterClassW(&wc)) return nullptr;
  return CreateWindowExW(0, className, className, WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                         nullptr, wc.hInstance, nullptr);
}

void PumpMessages(DWORD ms) {
  const DWORD end = GetTickCount() + ms;
  for (;;) {
    MSG msg;
    // The queue is emptied before waiting, as MsgWaitForMultipleObjects wakes for new input and
    // not for messages already seen. With 0 ms the waiting messages are still dispatched once.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    // Taken as signed, the difference turns negative once the end has passed, even where the tick
    // count wraps.
    const auto left = static_cast<LONG>(end - GetTickCount());
    if (left <= 0) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left), QS_ALLINPUT);
  }
}
