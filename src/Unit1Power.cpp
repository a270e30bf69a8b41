#include "src/Unit1Power.h"

#include <powrprof.h>

#include <cstring>

#include "lib/vcl/Dialogs.h"
#include "lib/vcl/Handles.h"
#include "lib/vcl/SystemLibrary.h"

static_assert(sizeof(OSVERSIONINFOA) == 148, "the version query expects the 148-byte record");
static_assert(sizeof(TOKEN_PRIVILEGES) == 16, "one privilege entry is 16 bytes");

namespace {

// The platform name of the NT family in the version text; only there is the shutdown
// privilege needed.
const char kWindowsNt[] = "Windows NT";

BOOLEAN CallSetSuspendState(BOOLEAN hibernate, BOOLEAN force, BOOLEAN wakeupEventsDisabled) {
  const auto fn = SYSTEM_FUNCTION(L"powrprof.dll", SetSuspendState);
  if (!fn) return FALSE;
  return fn(hibernate, force, wakeupEventsDisabled);
}

// A handle of the power calls (the token; a power request that was created but not set)
// is closed through the seam, so that tests see it released.
void CloseThroughSeam(HANDLE handle) { PowerSeam().closeHandle(handle); }
using UniqueSeamHandle = vcl::UniqueHandle<HANDLE, CloseThroughSeam>;

// No owner: the program may be ending. Topmost and foreground so that the
// always-on-top main window cannot hide the failure.
void ShowExitError(const wchar_t* failedCall) {
  vcl::ShowMessageBox(nullptr, L"Exit Error", failedCall,
                      MB_OK | MB_TOPMOST | MB_SETFOREGROUND);
}

// Enables SeShutdownPrivilege in the own token; false after showing the failure.
bool EnableShutdownPrivilege() {
  PowerApi& api = PowerSeam();
  DWORD returnLength = 0;
  HANDLE rawToken = nullptr;
  if (!api.openProcessToken(api.getCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY,
                            &rawToken)) {
    ShowExitError(L"OpenProcessToken() Failed");
    return false;
  }
  UniqueSeamHandle token(rawToken);

  TOKEN_PRIVILEGES request{};
  if (!api.lookupPrivilegeValueA(nullptr, "SeShutdownPrivilege",
                                 &request.Privileges[0].Luid)) {
    ShowExitError(L"LookupPrivilegeValue() Failed");
    return false;
  }
  request.PrivilegeCount = 1;
  request.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;

  TOKEN_PRIVILEGES previous{};
  // The result says nothing about whether the privilege was granted: a success
  // leaves ERROR_NOT_ALL_ASSIGNED when the account lacks it, so the last error decides.
  api.adjustTokenPrivileges(token.get(), FALSE, &request, sizeof request, &previous,
                            &returnLength);
  if (api.getLastError() != ERROR_SUCCESS) {
    ShowExitError(L"AdjustTokenPrivileges() Failed");
    return false;
  }
  return true;
}

}  // namespace

PowerApi SystemPowerApi() {
  PowerApi api;
  api.getVersionExA = [](OSVERSIONINFOA* info) { return ::GetVersionExA(info); };
  api.getCurrentProcess = [] { return ::GetCurrentProcess(); };
  api.openProcessToken = [](HANDLE process, DWORD access, HANDLE* token) {
    return ::OpenProcessToken(process, access, token);
  };
  api.lookupPrivilegeValueA = [](const char* system, const char* name, LUID* luid) {
    return ::LookupPrivilegeValueA(system, name, luid);
  };
  api.adjustTokenPrivileges = [](HANDLE token, BOOL disableAll, TOKEN_PRIVILEGES* newState,
                                 DWORD length, TOKEN_PRIVILEGES* previousState,
                                 DWORD* returnLength) {
    return ::AdjustTokenPrivileges(token, disableAll, newState, length, previousState,
                                   returnLength);
  };
  api.getLastError = [] { return ::GetLastError(); };
  api.exitWindowsEx = [](UINT flags, DWORD reason) { return ::ExitWindowsEx(flags, reason); };
  api.setSystemPowerState = [](BOOL suspend, BOOL force) {
    return ::SetSystemPowerState(suspend, force);
  };
  api.setSuspendState = CallSetSuspendState;
  api.closeHandle = [](HANDLE handle) { return ::CloseHandle(handle); };
  // Windows 7's power requests: left empty where this Windows lacks them.
  if (auto create = SYSTEM_FUNCTION(L"kernel32.dll", PowerCreateRequest)) {
    api.powerCreateRequest = create;
  }
  if (auto set = SYSTEM_FUNCTION(L"kernel32.dll", PowerSetRequest)) {
    api.powerSetRequest = set;
  }
  if (auto clear = SYSTEM_FUNCTION(L"kernel32.dll", PowerClearRequest)) {
    api.powerClearRequest = clear;
  }
  api.setThreadExecutionState = [](EXECUTION_STATE flags) {
    return ::SetThreadExecutionState(flags);
  };
  api.createWaitableTimerW = [](SECURITY_ATTRIBUTES* attributes, BOOL manualReset,
                                const wchar_t* name) {
    return ::CreateWaitableTimerW(attributes, manualReset, name);
  };
  api.setWaitableTimer = [](HANDLE timer, const LARGE_INTEGER* dueTime, LONG period,
                            PTIMERAPCROUTINE completion, void* argument, BOOL resume) {
    return ::SetWaitableTimer(timer, dueTime, period, completion, argument, resume);
  };
  // Windows 7's timer with a reason: left empty where this Windows lacks it.
  if (auto setEx = SYSTEM_FUNCTION(L"kernel32.dll", SetWaitableTimerEx)) {
    api.setWaitableTimerEx = setEx;
  }
  api.cancelWaitableTimer = [](HANDLE timer) { return ::CancelWaitableTimer(timer); };
  return api;
}

PowerApi& PowerSeam() {
  static PowerApi api = SystemPowerApi();
  return api;
}

SystemAwakeRequest::SystemAwakeRequest(const std::wstring& reason) {
  PowerApi& api = PowerSeam();
  if (api.powerCreateRequest && api.powerSetRequest && api.powerClearRequest) {
    // Windows copies the text; the context only lends it a writable buffer.
    std::wstring text = reason;
    REASON_CONTEXT context{};
    context.Version = POWER_REQUEST_CONTEXT_VERSION;
    context.Flags = POWER_REQUEST_CONTEXT_SIMPLE_STRING;
    context.Reason.SimpleReasonString = text.data();
    const HANDLE created = api.powerCreateRequest(&context);
    if (created && created != INVALID_HANDLE_VALUE) {
      UniqueSeamHandle unset(created);
      if (api.powerSetRequest(created, PowerRequestSystemRequired)) {
        request_.reset(unset.release());
        return;
      }
    }
  }
  // Vista, or a request refused: the older way, without a reason Windows could show.
  // Zero means refused, but also "no state before" to a thread that never set one: the
  // state is put back at the end in either case, which costs nothing if it was refused.
  if (api.setThreadExecutionState) {
    api.setThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
    executionState_ = true;
  }
}

SystemAwakeRequest::~SystemAwakeRequest() {
  request_.reset();
  PowerApi& api = PowerSeam();
  if (executionState_ && api.setThreadExecutionState) api.setThreadExecutionState(ES_CONTINUOUS);
}

void SystemAwakeRequest::CloseRequest(HANDLE request) {
  PowerApi& api = PowerSeam();
  if (api.powerClearRequest) api.powerClearRequest(request, PowerRequestSystemRequired);
  api.closeHandle(request);
}

SystemWakeTimer::SystemWakeTimer(const std::wstring& reason, std::int64_t dueUtc) {
  PowerApi& api = PowerSeam();
  const HANDLE created = api.createWaitableTimerW(nullptr, TRUE, nullptr);
  if (!created) return;
  UniqueSeamHandle unset(created);
  // Positive: an absolute moment, as a FILETIME in 100-ns steps since 1601 UTC, so that a
  // clock or zone change before then moves nothing.
  LARGE_INTEGER due{};
  due.QuadPart = dueUtc * 10000;
  BOOL set = FALSE;
  if (api.setWaitableTimerEx) {
    // A wake context is what makes this timer wake the system.
    std::wstring text = reason;
    REASON_CONTEXT context{};
    context.Version = POWER_REQUEST_CONTEXT_VERSION;
    context.Flags = POWER_REQUEST_CONTEXT_SIMPLE_STRING;
    context.Reason.SimpleReasonString = text.data();
    set = api.setWaitableTimerEx(created, &due, 0, nullptr, nullptr, &context, 0);
  }
  // Vista, or the reason refused: the older call, which Windows shows without one.
  if (!set) set = api.setWaitableTimer(created, &due, 0, nullptr, nullptr, TRUE);
  if (set) timer_.reset(unset.release());
}

void SystemWakeTimer::CancelAndClose(HANDLE timer) {
  PowerApi& api = PowerSeam();
  api.cancelWaitableTimer(timer);
  api.closeHandle(timer);
}

std::string GetWindowsVersionText() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!PowerSeam().getVersionExA(&info)) return std::string();

  std::string platform;
  switch (info.dwPlatformId) {
    case VER_PLATFORM_WIN32s: platform = "Win32s"; break;
    case VER_PLATFORM_WIN32_WINDOWS: platform = "Windows 95"; break;
    case VER_PLATFORM_WIN32_NT: platform = kWindowsNt; break;
    default: break;
  }
  // The service-pack text need not end in a NUL when it fills the whole array.
  const std::string servicePack(info.szCSDVersion,
                                strnlen(info.szCSDVersion, sizeof info.szCSDVersion));
  return platform + " Version " + std::to_string(info.dwMajorVersion) + "." +
         std::to_string(info.dwMinorVersion) + "\r\n (Build " +
         std::to_string(info.dwBuildNumber) + ": " + servicePack + ")";
}

void PerformPowerAction(int action) {
  const std::string version = GetWindowsVersionText();
  if (version.compare(0, sizeof kWindowsNt - 1, kWindowsNt) == 0 && !EnableShutdownPrivilege()) {
    return;
  }

  PowerApi& api = PowerSeam();
  switch (static_cast<PowerAction>(action)) {
    case PowerAction::PowerOff:
      if (!api.exitWindowsEx(EWX_POWEROFF | EWX_FORCEIFHUNG, 0))
        ShowExitError(L"ExitWindowsEx() Failed");
      break;
    case PowerAction::Restart:
      if (!api.exitWindowsEx(EWX_REBOOT | EWX_FORCEIFHUNG, 0))
        ShowExitError(L"ExitWindowsEx() Failed");
      break;
    case PowerAction::Hibernate:
      // SetSuspendState is the documented call for hibernation where the older one is
      // refused; the user hears of a failure only when both refuse.
      if (!api.setSystemPowerState(FALSE, FALSE) && !api.setSuspendState(TRUE, FALSE, FALSE))
        ShowExitError(L"SetSystemPowerState() Failed");
      break;
    default:
      break;
  }
}
