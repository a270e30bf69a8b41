#include "tests/support/ProgramDriver.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
struct FindData {
  DWORD pid;
  const wchar_t* className;
  HWND owner;
  HWND found;
};

BOOL CALLBACK FindTopLevel(HWND hwnd, LPARAM lp) {
  auto* data = reinterpret_cast<FindData*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  wchar_t cls[64] = {};
  GetClassNameW(hwnd, cls, 64);
  if (pid != data->pid || wcscmp(cls, data->className) != 0) return TRUE;
  if (data->owner && (GetWindow(hwnd, GW_OWNER) != data->owner || !IsWindowVisible(hwnd))) return TRUE;
  data->found = hwnd;
  return FALSE;
}
}  // namespace

#define TISH_WIDEN2(x) L##x
#define TISH_WIDEN(x) TISH_WIDEN2(x)

std::wstring ProgramDriver::ProgramPath() { return TISH_WIDEN(TISH_PROGRAM_EXE); }

ProgramDriver::ProgramDriver(WORD showCommand) {
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = showCommand;
  PROCESS_INFORMATION pi{};
  std::wstring path = ProgramPath();
  std::vector<wchar_t> cmd(path.begin(), path.end());
  cmd.insert(cmd.begin(), L'"');
  cmd.push_back(L'"');
  cmd.push_back(0);
  if (!CreateProcessW(path.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi)) {
    ADD_FAILURE() << "cannot start the program, error " << GetLastError();
    return;
  }
  process_.reset(pi.hProcess);
  thread_.reset(pi.hThread);
  pid_ = pi.dwProcessId;
  tid_ = pi.dwThreadId;
  WaitForInputIdle(pi.hProcess, 20000);
  bool found = WaitFor(
      [this] {
        main_ = TopLevelWindow(L"TForm1");
        return main_ != nullptr;
      },
      20000);
  if (!found) ADD_FAILURE() << "the program's main window did not appear";
}

ProgramDriver::~ProgramDriver() {
  if (process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
    TerminateProcess(process_.get(), 1);
    WaitForSingleObject(process_.get(), 5000);
  }
}

HWND ProgramDriver::TopLevelWindow(const wchar_t* className, HWND owner) const {
  FindData data{pid_, className, owner, nullptr};
  EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&data));
  return data.found;
}

HWND ProgramDriver::ApplicationWindow() const { return main_ ? GetWindow(main_, GW_OWNER) : nullptr; }

HWND ProgramDriver::Control(int id) const {
  if (!main_) return nullptr;
  HWND hwnd = GetDlgItem(main_, id);
  if (!hwnd) {
    HWND box = GetDlgItem(main_, 9);  // the group box holds the radio buttons
    if (box) hwnd = GetDlgItem(box, id);
  }
  return hwnd;
}

std::wstring ProgramDriver::TextOf(HWND hwnd) {
  if (!hwnd) return L"<no window>";
  wchar_t buffer[512] = {};
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(hwnd, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG,
                      5000, &copied);
  return buffer;
}

std::wstring ProgramDriver::Text(int id) const { return TextOf(Control(id)); }

bool ProgramDriver::Visible(int id) const {
  HWND hwnd = Control(id);
  return hwnd && IsWindowVisible(hwnd);
}

void ProgramDriver::ClickAt(HWND hwnd, int x, int y) const {
  LPARAM at = MAKELPARAM(x, y);
  PostMessageW(hwnd, WM_MOUSEMOVE, 0, at);
  PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(hwnd, WM_LBUTTONUP, 0, at);
}

void ProgramDriver::Click(int id) const {
  HWND hwnd = Control(id);
  RECT rc{};
  GetClientRect(hwnd, &rc);
  ClickAt(hwnd, rc.right / 2, rc.bottom / 2);
}

HWND ProgramDriver::FocusedWindow() const {
  GUITHREADINFO info{};
  info.cbSize = sizeof(info);
  if (!GetGUIThreadInfo(tid_, &info)) return nullptr;
  return info.hwndFocus;
}

void ProgramDriver::Key(WORD vk) const {
  HWND target = FocusedWindow();
  if (!target) target = main_;
  UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
  PostMessageW(target, WM_KEYDOWN, vk, 1 | (scan << 16));
  PostMessageW(target, WM_KEYUP, vk, 1 | (scan << 16) | (1u << 30) | (1u << 31));
}

bool ProgramDriver::WaitFor(const std::function<bool()>& condition, int timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (condition()) return true;
    if (static_cast<int>(GetTickCount() - start) > timeoutMs) return false;
    Sleep(50);
  }
}

DWORD ProgramDriver::WaitExit(int timeoutMs) const {
  if (!process_) return STILL_ACTIVE;
  WaitForSingleObject(process_.get(), static_cast<DWORD>(timeoutMs));
  DWORD code = STILL_ACTIVE;
  GetExitCodeProcess(process_.get(), &code);
  return code;
}
