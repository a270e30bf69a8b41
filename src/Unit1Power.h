// The power routines of Unit1: describe the running Windows, keep it awake while a
// countdown runs, and ask it to power off, restart or hibernate. Every Windows call goes
// through PowerSeam() so that tests can stand in for the system; the program uses the
// real functions.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "lib/vcl/Handles.h"

// The actions PerformPowerAction carries out, as the codes 1, 2 and 3 it takes.
enum class PowerAction : int { PowerOff = 1, Restart = 2, Hibernate = 3 };

struct PowerApi {
  std::function<BOOL(OSVERSIONINFOA* info)> getVersionExA;
  std::function<HANDLE()> getCurrentProcess;
  std::function<BOOL(HANDLE process, DWORD access, HANDLE* token)> openProcessToken;
  std::function<BOOL(const char* system, const char* name, LUID* luid)> lookupPrivilegeValueA;
  std::function<BOOL(HANDLE token, BOOL disableAll, TOKEN_PRIVILEGES* newState, DWORD length,
                     TOKEN_PRIVILEGES* previousState, DWORD* returnLength)>
      adjustTokenPrivileges;
  std::function<DWORD()> getLastError;
  std::function<BOOL(UINT flags, DWORD reason)> exitWindowsEx;
  std::function<BOOL(BOOL suspend, BOOL force)> setSystemPowerState;
  // SetSuspendState of powrprof.dll, loaded from the system folder at the first call;
  // FALSE when the library or the function cannot be had.
  std::function<BOOLEAN(BOOLEAN hibernate, BOOLEAN force, BOOLEAN wakeupEventsDisabled)>
      setSuspendState;
  std::function<BOOL(HANDLE handle)> closeHandle;
  // Windows 7's power requests, looked up in kernel32 when the program starts: empty
  // where Windows lacks them (Vista), so that the program still starts there.
  std::function<HANDLE(REASON_CONTEXT* reason)> powerCreateRequest;
  std::function<BOOL(HANDLE request, POWER_REQUEST_TYPE type)> powerSetRequest;
  std::function<BOOL(HANDLE request, POWER_REQUEST_TYPE type)> powerClearRequest;
  std::function<EXECUTION_STATE(EXECUTION_STATE flags)> setThreadExecutionState;
  // The wake timer. SetWaitableTimerEx is Windows 7's, looked up like the power requests
  // and empty where Windows lacks it; the others exist everywhere.
  std::function<HANDLE(SECURITY_ATTRIBUTES* attributes, BOOL manualReset, const wchar_t* name)>
      createWaitableTimerW;
  std::function<BOOL(HANDLE timer, const LARGE_INTEGER* dueTime, LONG period,
                     PTIMERAPCROUTINE completion, void* argument, BOOL resume)>
      setWaitableTimer;
  std::function<BOOL(HANDLE timer, const LARGE_INTEGER* dueTime, LONG period,
                     PTIMERAPCROUTINE completion, void* argument, REASON_CONTEXT* wakeContext,
                     ULONG tolerableDelay)>
      setWaitableTimerEx;
  std::function<BOOL(HANDLE timer)> cancelWaitableTimer;
};

// The table in force. Tests assign their own functions and restore it afterwards.
PowerApi& PowerSeam();
// The real Windows functions.
PowerApi SystemPowerApi();

// Keeps the system, not the display, from sleeping by itself for as long as it lives
// (an idle timeout would otherwise put the computer to sleep before the chosen moment):
// a power request carrying `reason`, which `powercfg /requests` shows, where Windows has
// them and grants one; otherwise the thread's execution state. Sleep the user asks for
// is not blocked. When neither is granted nothing is held, and nothing is shown.
class SystemAwakeRequest {
 public:
  explicit SystemAwakeRequest(const std::wstring& reason);
  ~SystemAwakeRequest();
  SystemAwakeRequest(const SystemAwakeRequest&) = delete;
  SystemAwakeRequest& operator=(const SystemAwakeRequest&) = delete;

 private:
  static void CloseRequest(HANDLE request);
  vcl::UniqueHandle<HANDLE, CloseRequest> request_;
  bool executionState_ = false;
};

// Wakes the computer from sleep or hibernation at `dueUtc` (milliseconds since 1601, UTC)
// for as long as it lives, so that a computer put to sleep still acts at the moment: a
// waitable timer that may resume the system, carrying `reason` (`powercfg /waketimers`
// shows it) where Windows takes one. Windows' own "Allow wake timers" setting decides
// whether it really wakes. Cancelled and closed when it goes; when Windows refuses it
// nothing is held, and nothing is shown.
class SystemWakeTimer {
 public:
  SystemWakeTimer(const std::wstring& reason, std::int64_t dueUtc);
  SystemWakeTimer(const SystemWakeTimer&) = delete;
  SystemWakeTimer& operator=(const SystemWakeTimer&) = delete;

 private:
  static void CancelAndClose(HANDLE timer);
  vcl::UniqueHandle<HANDLE, CancelAndClose> timer_;
};

// "Windows NT Version 6.1\r\n (Build 7601: Service Pack 1)", in the ANSI code page;
// empty when the version query fails.
std::string GetWindowsVersionText();

// Requests the action of the code (a PowerAction; any other code requests nothing), on
// the NT family after enabling the shutdown privilege. Failures are shown in a box;
// always returns.
void PerformPowerAction(int action);
inline void PerformPowerAction(PowerAction action) { PerformPowerAction(static_cast<int>(action)); }
