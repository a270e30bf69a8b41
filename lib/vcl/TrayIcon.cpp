#include "lib/vcl/TrayIcon.h"

#include <versionhelpers.h>

#include <algorithm>
#include <climits>
#include <utility>

#include "lib/rtl/SysUtils.h"
#include "lib/vcl/Controls.h"
#include "lib/vcl/SystemDlls.h"
#include "lib/vcl/WindowClass.h"

namespace vcl {

namespace {

const wchar_t kWindowClass[] = L"TishTrayIconWindow";
const UINT kIconId = 1;

// The limits the header promises are those of the shell's record.
static_assert(sizeof(NOTIFYICONDATAW::szTip) / sizeof(WCHAR) - 1 == TCoolTrayIcon::kMaxTipChars);
static_assert(sizeof(NOTIFYICONDATAW::szInfoTitle) / sizeof(WCHAR) - 1 ==
              TCoolTrayIcon::kMaxBalloonTitleChars);
static_assert(sizeof(NOTIFYICONDATAW::szInfo) / sizeof(WCHAR) - 1 ==
              TCoolTrayIcon::kMaxBalloonTextChars);

// Copies at most N-1 characters and the NUL, never leaving half a surrogate pair.
template <size_t N>
void CopyCut(WCHAR (&dst)[N], const std::wstring& src) {
  size_t n = std::min(src.size(), N - 1);
  if (n > 0 && n < src.size() && IS_HIGH_SURROGATE(src[n - 1])) --n;
  std::copy_n(src.data(), n, dst);
  dst[n] = L'\0';
}

// Shells before Vista refuse the larger record; they lack hBalloonIcon.
DWORD RequestSize() {
  static const DWORD size =
      IsWindowsVistaOrGreater() ? sizeof(NOTIFYICONDATAW) : NOTIFYICONDATAW_V3_SIZE;
  return size;
}

// Quiet time (the first hour after a user's first logon) exists from Windows 7 on.
DWORD QuietTimeFlag() {
  static const DWORD flag = IsWindows7OrGreater() ? NIIF_RESPECT_QUIET_TIME : 0;
  return flag;
}

DWORD BalloonIconFlag(int kind) {
  switch (kind) {
    case TCoolTrayIcon::bkInfo: return NIIF_INFO;
    case TCoolTrayIcon::bkWarning: return NIIF_WARNING;
    case TCoolTrayIcon::bkError: return NIIF_ERROR;
    case TCoolTrayIcon::bkTrayIcon: return NIIF_USER;
    default: return NIIF_NONE;
  }
}

UINT TimeoutMs(int seconds) {
  long long ms = static_cast<long long>(seconds) * 1000;
  return static_cast<UINT>(std::clamp<long long>(ms, 0, UINT_MAX));
}

// An elevated process would not hear TaskbarCreated from the user's shell without this
// (user interface privilege isolation, Windows 7 and later; looked up so that older
// systems still load the program).
void AllowTaskbarCreated(HWND hwnd) {
  const auto filter = SYSTEM_FUNCTION(L"user32.dll", ChangeWindowMessageFilterEx);
  if (!filter) return;
  filter(hwnd, TCoolTrayIcon::TaskbarCreatedMessage(), 1 /* MSGFLT_ALLOW */, nullptr);
}

// The width and height of a small icon at a density: GetSystemMetricsForDpi (Windows 10
// 1607, looked up; declared only for programs that need it, hence the type spelled out),
// else the system's, which is all older systems have.
SIZE SmallIconSize(int dpi) {
  using MetricsForDpiFn = int(WINAPI*)(int, UINT);
  const auto forDpi = SystemFunction<MetricsForDpiFn, L"user32.dll", "GetSystemMetricsForDpi">();
  if (!forDpi) return SIZE{::GetSystemMetrics(SM_CXSMICON), ::GetSystemMetrics(SM_CYSMICON)};
  return SIZE{forDpi(SM_CXSMICON, static_cast<UINT>(dpi)), forDpi(SM_CYSMICON, static_cast<UINT>(dpi))};
}

// An icon resource of the program at `size`: LoadIconWithScaleDown (common controls 6,
// looked up so that the program starts without it) picks the image made for that size or
// scales a larger one down, as LoadIconMetric does for the system's size; else LoadImage's
// scaling.
HICON LoadSmallIcon(const wchar_t* name, SIZE size) {
  const auto scaleDown = SYSTEM_FUNCTION(L"comctl32.dll", LoadIconWithScaleDown);
  HINSTANCE self = ::GetModuleHandleW(nullptr);
  HICON icon = nullptr;
  if (scaleDown && SUCCEEDED(scaleDown(self, name, size.cx, size.cy, &icon)) && icon) return icon;
  return static_cast<HICON>(
      ::LoadImageW(self, name, IMAGE_ICON, size.cx, size.cy, LR_DEFAULTCOLOR));
}

}  // namespace

// shell32 is large and brings more libraries with it; the program needs it only once the
// icon goes to the tray, so it is loaded then, from the system folder, and kept to the
// process's end: the icon's last request comes as the program ends.
ShellNotifyFn& ShellNotifySeam() {
  static ShellNotifyFn fn = [](DWORD message, NOTIFYICONDATAW* data) -> BOOL {
    const auto notify = SYSTEM_FUNCTION(L"shell32.dll", Shell_NotifyIconW);
    if (!notify) return FALSE;
    return notify(message, data);
  };
  return fn;
}

NotificationStateFn& NotificationStateSeam() {
  static NotificationStateFn fn = [](QUERY_USER_NOTIFICATION_STATE* state) -> HRESULT {
    const auto query = SYSTEM_FUNCTION(L"shell32.dll", SHQueryUserNotificationState);
    if (!query) return E_NOTIMPL;  // before Vista
    return query(state);
  };
  return fn;
}

bool TCoolTrayIcon::NotificationsHeldBack() {
  const NotificationStateFn& fn = NotificationStateSeam();
  QUERY_USER_NOTIFICATION_STATE state = QUNS_ACCEPTS_NOTIFICATIONS;
  if (!fn || FAILED(fn(&state))) return false;
  switch (static_cast<int>(state)) {
    case QUNS_BUSY:
    case QUNS_RUNNING_D3D_FULL_SCREEN:
    case QUNS_PRESENTATION_MODE:
    case QUNS_QUIET_TIME:
    case 7:  // QUNS_APP, Windows 8: an application in its own full-screen mode
      return true;
    default:
      return false;
  }
}

UINT TCoolTrayIcon::TaskbarCreatedMessage() {
  static const UINT msg = ::RegisterWindowMessageW(L"TaskbarCreated");
  return msg;
}

TCoolTrayIcon::TCoolTrayIcon(TComponent* owner) : TComponent(owner) {
  if (TApplicationHost* host = ApplicationHost()) {
    std::weak_ptr<int> alive = alive_;
    host->AddShowStateListener([this, alive, host] {
      if (alive.expired()) return;
      if (host->IsMinimized()) {
        ApplicationMinimized();
        return;
      }
      // Brought forward from outside (another start of the program), the window is back:
      // the icon that stood in for it goes, as after a click on it.
      shownInactive_ = false;
      if (minimizeToTray_ && iconVisible_) SetIconVisible(false);
    });
  }
}

TCoolTrayIcon::~TCoolTrayIcon() {
  alive_.reset();
  try {
    if (iconVisible_) RemoveIcon();
  } catch (...) {
    // A destructor must not throw; the shell drops the icon of a dead window anyway.
  }
}

// Made when first needed, so that a program whose icon never shows makes no window for
// it; kept from then on, as the icon may come back.
HWND TCoolTrayIcon::CallbackWindowNeeded() {
  if (hwnd_) return hwnd_.get();
  // Top-level (not message-only): TaskbarCreated is broadcast to top-level windows only,
  // and so is the session's end. Never shown; the tool-window style keeps it off the
  // taskbar all the same.
  HWND hwnd = CreateBoundWindow(kWindowClass, 0, nullptr, WS_EX_TOOLWINDOW, L"", WS_POPUP, 0, 0,
                                0, 0, nullptr, nullptr);
  if (!hwnd) rtl::RaiseLastOSError(L"cannot create the tray icon window");
  AllowTaskbarCreated(hwnd);
  // Until now the icon was loaded for the system's density; the window may be on another.
  ReloadIcon();
  return hwnd;
}

HWND TCoolTrayIcon::MainWindow() const {
  if (mainWindow_) return mainWindow_;
  TApplicationHost* host = ApplicationHost();
  return host ? host->MainWindow() : nullptr;
}

void TCoolTrayIcon::SetIcon(HICON icon) {
  icon_ = icon;
  ModifyIcon(NIF_ICON);
  // The shell has its own copy now, so a loaded icon replaced here can go.
  if (ownedIcon_.get() != icon) ownedIcon_.reset();
}

void TCoolTrayIcon::SetIconResource(const wchar_t* name) {
  if (!LoadOwnIcon(name, IconSizeNow())) {
    std::wstring shown = IS_INTRESOURCE(name)
                             ? rtl::IntToStr(LOWORD(reinterpret_cast<ULONG_PTR>(name)))
                             : std::wstring(name);
    throw rtl::Exception(L"icon resource " + shown + L" not found");
  }
  ModifyIcon(NIF_ICON);
  iconNumber_ = IS_INTRESOURCE(name) ? reinterpret_cast<ULONG_PTR>(name) : 0;
  iconName_ = IS_INTRESOURCE(name) ? std::wstring() : std::wstring(name);
}

SIZE TCoolTrayIcon::IconSizeNow() const { return SmallIconSize(WindowDpi(hwnd_.get())); }

bool TCoolTrayIcon::LoadOwnIcon(const wchar_t* name, SIZE size) {
  UniqueIcon loaded(LoadSmallIcon(name, size));
  if (!loaded) return false;
  icon_ = loaded.get();
  // The shell holds its own copy of the icon shown: the old one can go at once.
  ownedIcon_ = std::move(loaded);
  iconSize_ = size;
  return true;
}

bool TCoolTrayIcon::ReloadIcon() {
  // Only an icon of our own resources can be loaded anew, and only a size that changed
  // needs it; a failed load keeps the old.
  if (!ownedIcon_ || icon_ != ownedIcon_.get()) return false;
  const SIZE size = IconSizeNow();
  if (size.cx == iconSize_.cx && size.cy == iconSize_.cy) return false;
  return LoadOwnIcon(iconNumber_ ? MAKEINTRESOURCEW(iconNumber_) : iconName_.c_str(), size);
}

void TCoolTrayIcon::SetHint(const std::wstring& hint) {
  hint_ = hint;
  ModifyIcon(NIF_TIP);
}

void TCoolTrayIcon::SetShowHint(bool show) {
  showHint_ = show;
  ModifyIcon(NIF_TIP);
}

void TCoolTrayIcon::SetIconVisible(bool visible) {
  if (visible) CallbackWindowNeeded();
  iconVisible_ = visible;
  leftButtonDown_ = false;
  if (visible) {
    AddIcon();
  } else {
    RemoveIcon();
  }
}

NOTIFYICONDATAW TCoolTrayIcon::NewRequest(UINT flags) const {
  NOTIFYICONDATAW data{};
  data.cbSize = RequestSize();
  data.hWnd = hwnd_.get();
  data.uID = kIconId;
  data.uFlags = flags;
  return data;
}

void TCoolTrayIcon::FillTip(NOTIFYICONDATAW& data) const {
  if (showHint_) CopyCut(data.szTip, hint_);
}

BOOL TCoolTrayIcon::Notify(DWORD message, NOTIFYICONDATAW& data) const {
  const ShellNotifyFn& fn = ShellNotifySeam();
  return fn ? fn(message, &data) : FALSE;
}

bool TCoolTrayIcon::AddIcon() {
  NOTIFYICONDATAW data = NewRequest(NIF_MESSAGE | NIF_ICON | NIF_TIP);
  data.uCallbackMessage = kCallbackMessage;
  data.hIcon = icon_ ? icon_ : ::LoadIconW(nullptr, IDI_APPLICATION);
  FillTip(data);
  if (Notify(NIM_ADD, data)) return true;
  // Refused: most likely the icon is there already (a repeated write, or an add that
  // a busy shell timed out on yet kept), so bring that one up to date instead.
  return Notify(NIM_MODIFY, data) != FALSE;
}

void TCoolTrayIcon::RemoveIcon() {
  if (!hwnd_) return;  // never added: there is nothing to take out
  NOTIFYICONDATAW data = NewRequest(0);
  Notify(NIM_DELETE, data);
}

void TCoolTrayIcon::ModifyIcon(UINT flags) {
  if (!iconVisible_) return;  // kept for the next add
  NOTIFYICONDATAW data = NewRequest(flags);
  if (flags & NIF_ICON) data.hIcon = icon_ ? icon_ : ::LoadIconW(nullptr, IDI_APPLICATION);
  if (flags & NIF_TIP) FillTip(data);
  Notify(NIM_MODIFY, data);
}

bool TCoolTrayIcon::ShowBalloonHint(const std::wstring& title, const std::wstring& text,
                                    int iconKind, int timeoutSeconds, bool respectQuietTime) {
  if (!iconVisible_) return false;
  // An empty text with NIF_INFO takes down a balloon still on screen.
  NOTIFYICONDATAW withdraw = NewRequest(NIF_INFO);
  Notify(NIM_MODIFY, withdraw);

  // NIF_INFO alone: the tooltip is left as the last SetHint made it.
  NOTIFYICONDATAW data = NewRequest(NIF_INFO);
  CopyCut(data.szInfoTitle, title);
  CopyCut(data.szInfo, text);
  data.uTimeout = TimeoutMs(timeoutSeconds);
  data.dwInfoFlags = BalloonIconFlag(iconKind) | (respectQuietTime ? QuietTimeFlag() : 0);
  if (data.dwInfoFlags & NIIF_USER) {
    // Windows XP takes the balloon's icon from hIcon, later systems from hBalloonIcon.
    data.hIcon = icon_ ? icon_ : ::LoadIconW(nullptr, IDI_APPLICATION);
    if (data.cbSize >= sizeof(NOTIFYICONDATAW)) data.hBalloonIcon = data.hIcon;
  }
  return Notify(NIM_MODIFY, data) != FALSE;
}

void TCoolTrayIcon::ShowMainForm() {
  shownInactive_ = false;
  TApplicationHost* app = ApplicationHost();
  // Restoring shows the application window again, and with it the taskbar button.
  if (app && app->IsMinimized()) app->Restore();
  if (HWND main = MainWindow()) {
    if (::IsIconic(main)) ::ShowWindow(main, SW_RESTORE);
    ::ShowWindow(main, SW_SHOW);
  }
  if (app) app->BringToFront();
  // The application brings its main form forward; a window of our own needs asking.
  if (mainWindow_ && ::IsWindowVisible(mainWindow_)) ::SetForegroundWindow(mainWindow_);
}

void TCoolTrayIcon::ShowMainFormInactive() {
  TApplicationHost* app = ApplicationHost();
  HWND main = MainWindow();
  if ((app && app->IsMinimized()) || (main && (!::IsWindowVisible(main) || ::IsIconic(main)))) {
    shownInactive_ = true;
  }
  if (app && app->IsMinimized()) app->RestoreInactive();
  if (!main) return;
  ::ShowWindow(main, ::IsIconic(main) ? SW_SHOWNOACTIVATE : SW_SHOWNA);
  // Shown already, it may be covered by a topmost window the user went back to (a
  // full-screen program): raised above it again. A window that is not topmost now (a
  // box of the program's own lifts it for the box) keeps its place.
  if (::GetWindowLongPtrW(main, GWL_EXSTYLE) & WS_EX_TOPMOST) {
    ::SetWindowPos(main, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

void TCoolTrayIcon::ApplicationMinimized() {
  if (!minimizeToTray_) return;
  shownInactive_ = false;
  MinimizeIntoTray();
}

void TCoolTrayIcon::MinimizeIntoTray() {
  // Before anything is hidden: without the window there would be no way back.
  CallbackWindowNeeded();
  iconVisible_ = true;
  leftButtonDown_ = false;
  TApplicationHost* host = ApplicationHost();
  HWND app = host ? host->Handle() : nullptr;
  if (!AddIcon()) {
    // No tray to go to: a window hidden now could be neither restored nor cancelled.
    // The taskbar button stays the way back, and a new taskbar brings the icon.
    iconVisible_ = false;
    if (app && !::IsWindowVisible(app)) ::ShowWindow(app, SW_SHOWMINNOACTIVE);
    return;
  }
  if (HWND main = MainWindow()) ::ShowWindow(main, SW_HIDE);
  if (app) ::ShowWindow(app, SW_HIDE);  // no taskbar button
}

namespace {
// Accepted only as False: this icon has no icon list, popup menu or enter and exit events.
template <const wchar_t* kName>
void OnlyFalse(TCoolTrayIcon&, const TPropValue& value) {
  if (value.AsBool()) throw rtl::Exception(std::wstring(kName) + L" True is not supported");
}
const wchar_t kCycleIcons[] = L"CycleIcons";
const wchar_t kLeftPopup[] = L"LeftPopup";
const wchar_t kWantEnterExitEvents[] = L"WantEnterExitEvents";
}  // namespace

bool TCoolTrayIcon::SetProperty(const std::wstring& name, const TPropValue& value) {
  using T = TCoolTrayIcon;
  using V = TPropValue;
  static const TPropertyRow<TCoolTrayIcon> kProperties[] = {
      {L"Icon",
       [](T& t, const V& v) {
         if (v.kind == TPropValue::Kind::Integer) {
           t.SetIconResource(MAKEINTRESOURCEW(v.AsInt()));
         } else if (v.kind == TPropValue::Kind::String) {
           t.SetIconResource(v.AsString().c_str());
         } else {
           t.SetIconResource(v.AsIdent().c_str());
         }
       }},
      {L"Hint", [](T& t, const V& v) { t.SetHint(v.AsString()); }},
      {L"ShowHint", [](T& t, const V& v) { t.SetShowHint(v.AsBool()); }},
      {L"IconVisible", [](T& t, const V& v) { t.SetIconVisible(v.AsBool()); }},
      {L"MinimizeToTray", [](T& t, const V& v) { t.SetMinimizeToTray(v.AsBool()); }},
      {L"Enabled", [](T& t, const V& v) { t.SetEnabled(v.AsBool()); }},
      // No icon list: nothing to pick from or cycle through.
      {L"IconIndex", IgnoreInt},
      {L"CycleInterval", IgnoreInt},
      {kCycleIcons, OnlyFalse<kCycleIcons>},
      {kLeftPopup, OnlyFalse<kLeftPopup>},
      {kWantEnterExitEvents, OnlyFalse<kWantEnterExitEvents>},
  };
  return SetPropertyFrom(kProperties, *this, name, value) || TComponent::SetProperty(name, value);
}

bool TCoolTrayIcon::SetEvent(const std::wstring& name, TNotifyEvent handler) {
  static const TEventRow<TCoolTrayIcon> kEvents[] = {{L"OnClick", &TCoolTrayIcon::OnClick}};
  return SetEventFrom(kEvents, *this, name, handler) ||
         TComponent::SetEvent(name, std::move(handler));
}

LRESULT TCoolTrayIcon::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kCallbackMessage) {
    HandleMouse(LOWORD(lp));
  } else if (msg == TaskbarCreatedMessage()) {
    // The new shell knows none of the old icons, and may have another density.
    ReloadIcon();
    TApplicationHost* host = ApplicationHost();
    if (minimizeToTray_ && host && host->IsMinimized()) {
      // Minimised, in the tray or left on the taskbar when the tray refused the icon:
      // into the new tray, or onto the taskbar should this one refuse it too.
      MinimizeIntoTray();
    } else if (iconVisible_) {
      AddIcon();
    }
  } else if (msg == WM_ENDSESSION && wp) {
    // The session ends and may end the process without destroying anything.
    if (iconVisible_) RemoveIcon();
    iconVisible_ = false;
  } else {
    // The density of the tray's window or the system's changed: the small-icon size may.
    if ((msg == WM_DPICHANGED || msg == WM_SETTINGCHANGE) && ReloadIcon()) ModifyIcon(NIF_ICON);
    return ::DefWindowProcW(hwnd_.get(), msg, wp, lp);
  }
  return 0;
}

void TCoolTrayIcon::HandleMouse(UINT mouseMsg) {
  switch (mouseMsg) {
    case WM_LBUTTONDOWN:
      leftButtonDown_ = true;
      break;
    case WM_LBUTTONUP:
      if (std::exchange(leftButtonDown_, false) && enabled_ && iconVisible_) {
        TNotifyEvent handler = OnClick;  // the handler may replace OnClick
        FireEvent(handler, this);
      }
      break;
    case WM_LBUTTONDBLCLK:
      // The second press of a double click: its first click has already fired.
      leftButtonDown_ = false;
      break;
    default:
      break;
  }
}

}  // namespace vcl
