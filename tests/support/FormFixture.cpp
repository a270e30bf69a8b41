#include "tests/support/FormFixture.h"

#include <cstring>
#include <stdexcept>

#include "lib/vcl/Application.h"
#include "tools/driver/Input.h"

FormFixture::FormFixture(int year, int month, int day, int hour, int minute, int second, int msec,
                         const TIME_ZONE_INFORMATION& zone, const wchar_t* locale)
    : clock(year, month, day, hour, minute, second, msec, zone),
      settings(rtl::TFormatSettings::ForLocale(locale)) {
  vcl::InputTiming() = {[this] { return inputTickMs.MessageTime(); },
                         [this] { return doubleClickMs; },
                         [this] { return doubleClickSize; }};

  vcl::MessageBoxSeam() = [this](HWND owner, const std::wstring& text, const std::wstring& caption,
                                 UINT style) {
    boxes.push_back({owner, text, caption, style});
    if (onBox) onBox(boxes.back());
    return IDOK;
  };

  // Windows NT whose privilege calls succeed; requests are recorded, not made.
  PowerApi fake = SystemPowerApi();
  fake.getVersionExA = [](OSVERSIONINFOA* info) {
    info->dwMajorVersion = 6;
    info->dwMinorVersion = 1;
    info->dwBuildNumber = 7601;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    strcpy(info->szCSDVersion, "Service Pack 1");
    return TRUE;
  };
  fake.getCurrentProcess = [] { return reinterpret_cast<HANDLE>(-1); };
  fake.openProcessToken = [](HANDLE, DWORD, HANDLE* token) {
    *token = reinterpret_cast<HANDLE>(0x1234);
    return TRUE;
  };
  fake.lookupPrivilegeValueA = [](const char*, const char*, LUID* luid) {
    luid->LowPart = 19;
    luid->HighPart = 0;
    return TRUE;
  };
  fake.adjustTokenPrivileges = [](HANDLE, BOOL, TOKEN_PRIVILEGES*, DWORD, TOKEN_PRIVILEGES*,
                                  DWORD*) { return TRUE; };
  fake.getLastError = [] { return DWORD{0}; };
  fake.closeHandle = [](HANDLE) { return TRUE; };
  fake.exitWindowsEx = [this](UINT flags, DWORD) {
    powerCalls.push_back({"ExitWindowsEx", flags});
    return TRUE;
  };
  fake.setSystemPowerState = [this](BOOL suspend, BOOL) {
    powerCalls.push_back({"SetSystemPowerState", static_cast<unsigned>(suspend)});
    return TRUE;
  };
  fake.setSuspendState = [this](BOOLEAN hibernate, BOOLEAN, BOOLEAN) -> BOOLEAN {
    powerCalls.push_back({"SetSuspendState", hibernate});
    return TRUE;
  };
  // Keeping the computer awake: granted, and nothing reaches Windows.
  fake.powerCreateRequest = [](REASON_CONTEXT*) { return reinterpret_cast<HANDLE>(0x5678); };
  fake.powerSetRequest = [](HANDLE, POWER_REQUEST_TYPE) { return TRUE; };
  fake.powerClearRequest = [](HANDLE, POWER_REQUEST_TYPE) { return TRUE; };
  fake.setThreadExecutionState = [](EXECUTION_STATE) { return EXECUTION_STATE{ES_CONTINUOUS}; };
  // The wake timer likewise: a computer that tests run on must not be woken by them.
  fake.createWaitableTimerW = [](SECURITY_ATTRIBUTES*, BOOL, const wchar_t*) {
    return reinterpret_cast<HANDLE>(0x5680);
  };
  fake.setWaitableTimer = [](HANDLE, const LARGE_INTEGER*, LONG, PTIMERAPCROUTINE, void*, BOOL) {
    return TRUE;
  };
  fake.setWaitableTimerEx = [](HANDLE, const LARGE_INTEGER*, LONG, PTIMERAPCROUTINE, void*,
                               REASON_CONTEXT*, ULONG) { return TRUE; };
  fake.cancelWaitableTimer = [](HANDLE) { return TRUE; };
  PowerSeam() = fake;

  vcl::ShellNotifySeam() = [this](DWORD message, NOTIFYICONDATAW* data) {
    shellCalls.push_back({message, *data});
    if (trayRefused) return FALSE;
    const bool balloon = message == NIM_MODIFY && (data->uFlags & NIF_INFO) && data->szInfo[0];
    return balloon && refuseBalloons ? FALSE : TRUE;
  };
  vcl::NotificationStateSeam() = [this](QUERY_USER_NOTIFICATION_STATE* state) {
    *state = notificationState;
    return notificationResult;
  };

  vcl::TApplication* app = vcl::Application();
  app->Initialize();
  app->SetTitle(L"Тишанник");
  app->ResetTerminated();
  form = app->CreateForm<TForm1>(L"TFORM1");
  ShowWindow(form->Handle(), SW_SHOWNOACTIVATE);
  Pump();
}

FormFixture::~FormFixture() {
  delete form;
  // A terminate request leaves WM_QUIT in the queue; the next test must not see it.
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  vcl::Application()->ResetTerminated();
  // The seams are put back by the members, after the form has gone.
}

void FormFixture::Pump() { vcl::Application()->ProcessMessages(); }

void FormFixture::PumpFor(int ms) {
  const DWORD end = GetTickCount() + static_cast<DWORD>(ms);
  while (static_cast<int>(end - GetTickCount()) > 0) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    Pump();
  }
}

void FormFixture::ClickControl(vcl::TControl* control) {
  RECT rc;
  GetClientRect(control->Handle(), &rc);
  LPARAM at = MAKELPARAM((rc.right - rc.left) / 2, (rc.bottom - rc.top) / 2);
  PostMessageW(control->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(control->Handle(), WM_LBUTTONUP, 0, at);
  Pump();
}

namespace {
const UINT kStampMessage = WM_APP + 1;
}  // namespace

InputClock::InputClock(std::uint32_t startMs) : posted_(startMs), handled_(startMs) {
  if (!CreateBoundWindow(L"TishTestInputClock", 0, nullptr, 0, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                         nullptr)) {
    throw std::runtime_error("InputClock: no window for the stamps");
  }
}

InputClock& InputClock::operator+=(unsigned ms) {
  posted_ += ms;
  PostMessageW(hwnd_.get(), kStampMessage, posted_, 0);
  return *this;
}

LRESULT InputClock::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg != kStampMessage) return DefWindowProcW(hwnd_.get(), msg, wp, lp);
  handled_ = static_cast<std::uint32_t>(wp);
  return 0;
}

bool FormFixture::TerminateRequested() const { return vcl::Application()->Terminated(); }

void FormFixture::TickCountdown(std::int64_t afterMs) {
  clock.Advance(afterMs);
  form->tm_act->Tick();
}

void FormFixture::BroadcastPower(WPARAM event) {
  SendMessageW(vcl::Application()->Handle(), WM_POWERBROADCAST, event, 0);
}

void PressEscape(FormFixture& f) {
  HWND form = f.form->Handle();
  HWND target = GetFocus();
  if (!target || (target != form && !IsChild(form, target))) target = form;
  PostKeyStroke(target, VK_ESCAPE);
  f.Pump();
}
