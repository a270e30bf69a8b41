#include "lib/vcl/Application.h"

#include <commctrl.h>

#include <memory>

#include "lib/rtl/FormatSettings.h"
#include "lib/rtl/SysUtils.h"
#include "lib/vcl/Dialogs.h"
#include "lib/vcl/FormReader.h"
#include "lib/vcl/SystemDlls.h"
#include "lib/vcl/WindowClass.h"

namespace vcl {

namespace {
const wchar_t kAppClass[] = L"TApplication";

std::wstring MessageOf(const std::exception& error) {
  if (auto* e = dynamic_cast<const rtl::Exception*>(&error)) return e->Message();
  const char* what = error.what();
  return std::wstring(what, what + strlen(what));
}

bool StartedMinimized() {
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  GetStartupInfoW(&si);
  if (!(si.dwFlags & STARTF_USESHOWWINDOW)) return false;
  switch (si.wShowWindow) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
      return true;
    default:
      return false;
  }
}

// How long a second start looks for the running copy's window (it may be starting
// itself), and how long it waits for one answer: a copy that takes longer is taken for
// hung, and the second start goes on as the first.
constexpr DWORD kFindRunningCopyMs = 3000;
constexpr UINT kAnswerMs = 2000;

// Asks a window that may be the running copy's whether it is (wParam 0), then, given the
// right to take the foreground, which this newly started process holds, to come forward
// (wParam 1). A window that gives no answer in time, or another one, is no copy of ours.
bool AskToComeForward(HWND window) {
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  if (pid == GetCurrentProcessId()) return false;
  const auto ask = [window](WPARAM what) {
    DWORD_PTR answer = 0;
    return SendMessageTimeoutW(window, TApplication::BringForwardMessage(), what, 0,
                               SMTO_ABORTIFHUNG | SMTO_BLOCK, kAnswerMs, &answer) &&
           answer == static_cast<DWORD_PTR>(TApplication::kBroughtForward);
  };
  if (!ask(0)) return false;
  AllowSetForegroundWindow(pid);
  return ask(1);
}
}  // namespace

UINT TApplication::BringForwardMessage() {
  static const UINT msg = RegisterWindowMessageW(L"TishBringForward");
  return msg;
}

bool TApplication::HandedOverToRunningCopy(const wchar_t* title) {
  SetLastError(ERROR_SUCCESS);
  sessionClaim_.reset(CreateMutexW(nullptr, FALSE, kSessionClaim));
  // Refused access, the name is held too, by a copy of higher rights: ask it all the same.
  const DWORD error = GetLastError();
  if (error != ERROR_ALREADY_EXISTS && error != ERROR_ACCESS_DENIED) return false;
  for (const DWORD start = GetTickCount(); GetTickCount() - start < kFindRunningCopyMs; Sleep(50)) {
    HWND w = nullptr;
    bool found = false;
    while ((w = FindWindowExW(nullptr, w, kAppClass, title))) {
      if (AskToComeForward(w)) return true;
      found = true;
    }
    // Windows there, and none gave the answer: not ours, or hung.
    if (found) return false;
  }
  return false;
}

TApplication* Application() {
  static std::unique_ptr<TApplication> app = std::make_unique<TApplication>();
  return app.get();
}

TApplication::TApplication() : TApplicationHost(nullptr) {
  ExceptionHandler() = [this](const std::exception& error) { ShowException(error); };
  ApplicationHost() = this;
}

TApplication::~TApplication() {
  DestroyComponents();
  ExceptionHandler() = nullptr;
  if (ApplicationHost() == this) ApplicationHost() = nullptr;
  // The window goes with the base, after the members.
}

void TApplication::DestroyComponents() {
  // Forms and their components go before the window that owns them.
  while (!Components().empty()) delete Components().back();
}

void TApplication::Initialize() {
  if (hwnd_) return;
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  comctl32::InitCommonControlsEx(&icc);
  // A window of no size that carries the taskbar button and owns the main form, so the
  // form itself stays off the taskbar and boxes owned by it stay with the program. Made a
  // bare popup at once: a caption taken away afterwards costs a frame change (about 20 ms
  // under Wine) at every start.
  HWND hwnd = CreateBoundWindow(
      kAppClass, 0, LoadIconW(GetModuleHandleW(nullptr), L"MAINICON"), 0, title_.c_str(),
      WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPSIBLINGS,
      GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr,
      nullptr);
  if (!hwnd) rtl::RaiseLastOSError(L"cannot create the application window");
}

void TApplication::SetTitle(const std::wstring& title) {
  title_ = title;
  if (hwnd_) SetWindowTextW(hwnd_.get(), title_.c_str());
}

void TApplication::LoadForm(TForm& form, const wchar_t* resourceName) {
  if (!mainForm_) mainForm_ = &form;
  ReadFormResource(form, resourceName);
  // OnCreate before the windows: the texts it gives its controls go into their windows as
  // they are made, not into windows already made, measured and drawn.
  FireEvent(form.OnCreate, &form);
  form.HandleNeeded();
}

void TApplication::ComponentRemoved(TComponent* component) {
  if (component == mainForm_) mainForm_ = nullptr;
}

void TApplication::Run() {
  if (mainForm_) {
    if (StartedMinimized()) {
      mainForm_->HandleNeeded();
      Minimize();
    } else {
      ShowWindow(hwnd_.get(), SW_SHOWNA);
      mainForm_->Show();
    }
  }
  MSG msg;
  while (!terminated_) {
    BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    if (mainForm_ && mainForm_->PreTranslateMessage(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  terminated_ = true;
}

void TApplication::ProcessMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      terminated_ = true;
      break;
    }
    if (mainForm_ && mainForm_->PreTranslateMessage(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void TApplication::Terminate() {
  terminated_ = true;
  PostQuitMessage(0);
}

void TApplication::Minimize() {
  if (minimized_) return;
  minimized_ = true;
  HWND form = mainForm_ ? mainForm_->Handle() : nullptr;
  if (form) {
    focusBeforeMinimize_ = GetFocus();
    if (focusBeforeMinimize_ && !IsChild(form, focusBeforeMinimize_)) focusBeforeMinimize_ = nullptr;
    // Windows hides owned windows with their minimised owner; Wine does not.
    ShowWindow(form, SW_HIDE);
  }
  ShowWindow(hwnd_.get(), SW_MINIMIZE);
  for (auto& listener : showStateListeners_) listener();
}

void TApplication::Restore() {
  // Shown again without activation, the application's window may still be minimised.
  if (!minimized_ && !IsIconic(hwnd_.get())) return;
  minimized_ = false;
  ShowWindow(hwnd_.get(), SW_RESTORE);
  if (mainForm_ && mainForm_->Handle()) {
    HWND form = mainForm_->Handle();
    if (IsIconic(form)) ShowWindow(form, SW_RESTORE);
    ShowWindow(form, SW_SHOW);
    mainForm_->RestoreTopmost();
    if (focusBeforeMinimize_ && IsWindow(focusBeforeMinimize_)) {
      ::SetFocus(focusBeforeMinimize_);
    } else if (TControl* active = mainForm_->ActiveControl(); active && active->CanFocus()) {
      // Started minimised: nothing had the focus yet.
      active->SetFocus();
    }
  }
}

void TApplication::RestoreInactive() {
  if (!minimized_) return;
  minimized_ = false;
  // The taskbar button comes back as it was, minimised: restoring the application's window
  // would activate it (under Wine even with SW_SHOWNOACTIVATE). A click on the button
  // restores it as usual.
  ShowWindow(hwnd_.get(), SW_SHOWNA);
  if (mainForm_ && mainForm_->Handle()) {
    HWND form = mainForm_->Handle();
    ShowWindow(form, SW_SHOWNOACTIVATE);
    mainForm_->RestoreTopmost();
    // The focus the form had comes back when the user activates it (WM_ACTIVATE).
  }
}

void TApplication::BringToFront() {
  HWND target = mainForm_ && mainForm_->Handle() && IsWindowVisible(mainForm_->Handle())
                    ? mainForm_->Handle()
                    : hwnd_.get();
  SetForegroundWindow(target);
}

void TApplication::AddShowStateListener(std::function<void()> listener) {
  showStateListeners_.push_back(std::move(listener));
}

void TApplication::BringForward() {
  Restore();  // from the tray or the taskbar; nothing when it is not minimised
  HWND form = mainForm_ ? mainForm_->Handle() : nullptr;
  if (form) {
    if (IsIconic(form)) ShowWindow(form, SW_RESTORE);
    ShowWindow(form, SW_SHOW);
  }
  if (form && !IsWindowEnabled(form)) {
    // A box of ours is open over the form, which gave up its topmost place for it: the
    // box comes to the front, the form stays under it.
    SetForegroundWindow(GetLastActivePopup(hwnd_.get()));
  } else {
    // Above a topmost window that covers it, too.
    if (form) mainForm_->RestoreTopmost();
    BringToFront();
  }
  for (auto& listener : showStateListeners_) listener();
}

int TApplication::MessageBoxOwned(const std::wstring& text, const std::wstring& caption, UINT style) {
  HWND form = mainForm_ ? mainForm_->Handle() : nullptr;
  const bool lift = form && mainForm_->StayOnTop() && IsWindowVisible(form);
  const bool enabled = form && IsWindowEnabled(form);
  HWND focus = form ? GetFocus() : nullptr;
  if (focus && !IsChild(form, focus)) focus = nullptr;
  // Wine takes a form out of the topmost band only when some window lies between it and
  // its owner: a hidden one, made now, lies there (a new window goes below the topmost
  // ones) for the box's time.
  UniqueWindow between;
  if (lift) {
    between.reset(CreateWindowExW(WS_EX_TOOLWINDOW, L"Static", L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr));
    SetWindowPos(form, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  if (enabled) EnableWindow(form, FALSE);
  int result = ShowMessageBox(hwnd_.get(), text, caption, style);
  if (enabled) EnableWindow(form, TRUE);
  if (lift) {
    mainForm_->RestoreTopmost();
    SetActiveWindow(form);
  }
  // The focus goes back where it was. The form comes back to the front while still
  // disabled, and a disabled window takes no focus, so its own activation could not.
  if (focus && IsWindow(focus) && IsWindowVisible(focus) && IsWindowEnabled(focus)) {
    ::SetFocus(focus);
  }
  return result;
}

void TApplication::ShowException(const std::exception& error) {
  MessageBoxOwned(rtl::ErrorBoxText(MessageOf(error)), title_, MB_OK | MB_ICONERROR);
}

LRESULT TApplication::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == BringForwardMessage()) {
    // Ending already: the new start had better go on as a program of its own.
    if (terminated_) return 0;
    if (wp == 1) BringForward();
    return kBroughtForward;
  }
  switch (msg) {
    case WM_SYSCOMMAND:
      switch (wp & 0xFFF0) {
        case SC_MINIMIZE:
          Minimize();
          return 0;
        case SC_RESTORE:
          Restore();
          return 0;
        case SC_CLOSE:
          if (mainForm_ && mainForm_->Handle()) PostMessageW(mainForm_->Handle(), WM_CLOSE, 0, 0);
          return 0;
        default:
          break;
      }
      break;
    case WM_ACTIVATE:
      // Clicking the taskbar button activates this window: hand it to the form.
      if (LOWORD(wp) != WA_INACTIVE && mainForm_ && mainForm_->Handle() &&
          IsWindowVisible(mainForm_->Handle())) {
        SetActiveWindow(mainForm_->Handle());
        return 0;
      }
      break;
    case WM_SETTINGCHANGE:
      rtl::RefreshFormatSettings();
      break;
    case WM_CLOSE:
      if (mainForm_ && mainForm_->Handle()) PostMessageW(mainForm_->Handle(), WM_CLOSE, 0, 0);
      return 0;
    case WM_ENDSESSION:
      if (wp) Terminate();
      return 0;
    case WM_POWERBROADCAST:
      // Windows sends the first after every wake, the second when the user is there.
      if ((wp == PBT_APMRESUMEAUTOMATIC || wp == PBT_APMRESUMESUSPEND) && mainForm_) {
        mainForm_->Resumed(wp == PBT_APMRESUMESUSPEND);
      }
      return TRUE;
    case WM_TIMECHANGE:
      if (mainForm_) mainForm_->ClockChanged();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_.get(), msg, wp, lp);
}

}  // namespace vcl
