// An icon in the notification area that can stand in for the minimised main window:
// tooltip, balloon messages, a click event, and minimising the application into it.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <memory>
#include <string>

#include "lib/vcl/Classes.h"
#include "lib/vcl/Handles.h"
#include "lib/vcl/WindowClass.h"

namespace vcl {

// Every request to the notification area goes through this function (Shell_NotifyIconW
// by default) so that tests can record the exact requests. Tests assign and restore it.
using ShellNotifyFn = std::function<BOOL(DWORD message, NOTIFYICONDATAW* data)>;
ShellNotifyFn& ShellNotifySeam();

// Whether the user takes notifications now (SHQueryUserNotificationState by default, from
// the shell32 the icon loaded): tests give every state, or a failure, through this.
using NotificationStateFn = std::function<HRESULT(QUERY_USER_NOTIFICATION_STATE* state)>;
NotificationStateFn& NotificationStateSeam();

class TCoolTrayIcon : public TComponent, public BaseWindow<TCoolTrayIcon> {
 public:
  // What the notification area shows at most, without the terminating NUL.
  static constexpr size_t kMaxTipChars = 127;
  static constexpr size_t kMaxBalloonTitleChars = 63;
  static constexpr size_t kMaxBalloonTextChars = 255;
  // The message the shell sends to CallbackWindow() for mouse events on the icon.
  static constexpr UINT kCallbackMessage = WM_APP + 0x54;

  // Attaches itself to the application in force (minimise to tray). Its hidden callback
  // window is made when the icon first goes into the notification area.
  explicit TCoolTrayIcon(TComponent* owner);
  // Takes the icon out of the notification area.
  ~TCoolTrayIcon() override;

  // The icon shown. SetIcon does not take ownership: the caller keeps it alive while
  // it is set. SetIconResource loads an icon resource of the program at the small-icon
  // size for the density of the callback window (the system's until it exists) and owns
  // it, and loads it again when that size changes: with the window's density
  // (WM_DPICHANGED), the system's settings (WM_SETTINGCHANGE) or a new taskbar. A move
  // of the form is none of its business. A missing resource raises rtl::Exception.
  // Without any icon the system's application icon is shown.
  HICON Icon() const { return icon_; }
  void SetIcon(HICON icon);
  void SetIconResource(const wchar_t* name);

  // The tooltip. Kept whole; the shell is given the first kMaxTipChars characters, at
  // once when the icon is in the notification area, otherwise at the next add.
  const std::wstring& Hint() const { return hint_; }
  void SetHint(const std::wstring& hint);
  // False: the icon shows no tooltip.
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool show);

  // True puts the icon into the notification area with the icon and hint, False takes
  // it out. Writing the value it already has repeats the request harmlessly. Raises
  // rtl::Exception when the callback window cannot be made (the icon stays out).
  bool IconVisible() const { return iconVisible_; }
  void SetIconVisible(bool visible);

  // When True, minimising the application hides the main window and the taskbar
  // button and puts the icon into the notification area. Where the shell refuses the
  // icon (no taskbar running, or one restarting), the application stays minimised on
  // the taskbar with its button instead, and goes into the tray when a taskbar is
  // created anew and takes the icon.
  bool MinimizeToTray() const { return minimizeToTray_; }
  void SetMinimizeToTray(bool on) { minimizeToTray_ = on; }

  // False: clicks on the icon are ignored.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool on) { enabled_ = on; }

  // The left button pressed and released on the icon, fired at the release. A double
  // click counts as one click.
  TNotifyEvent OnClick;

  // Brings the main window back: the application restored if minimised, its taskbar
  // button shown, the main window out of the minimised state and shown, the
  // application in the foreground. The icon stays; the caller decides about it.
  void ShowMainForm();
  // Brings the main window back as ShowMainForm does, but without activating anything:
  // shown and in its topmost place (raised there again when it was shown already, as
  // another topmost window may cover it), the foreground window and the keyboard focus
  // left where they are.
  void ShowMainFormInactive();
  // Whether the main window is up because ShowMainFormInactive brought it back, and not
  // the user: false again once the user brings it back (ShowMainForm, the application
  // brought forward) or minimises it.
  bool ShownInactive() const { return shownInactive_; }

  // The icon of a balloon: 0 to 4, numbered as the shell's flags for them.
  enum TBalloonKind : int {
    bkNone = NIIF_NONE,
    bkInfo = NIIF_INFO,
    bkWarning = NIIF_WARNING,
    bkError = NIIF_ERROR,
    bkTrayIcon = NIIF_USER,  // the tray icon itself
  };

  // Withdraws any balloon still shown, then shows `text` under `title` for
  // timeoutSeconds with the icon of iconKind, a TBalloonKind (another value shows
  // none). With respectQuietTime, Windows drops it unshown during the user's quiet time
  // (where Windows has one); a warning the user must see goes without. Returns whether
  // the shell accepted; false without asking it while the icon is not in the
  // notification area.
  bool ShowBalloonHint(const std::wstring& title, const std::wstring& text, int iconKind,
                       int timeoutSeconds, bool respectQuietTime = true);

  // Whether Windows would hold a balloon back now: a full-screen program, presentation
  // settings, an application in its own mode, quiet time, or the user busy otherwise.
  // False where the state cannot be had, and for a user who is away (locked, screen
  // saver, another session): a balloon waits for that user's return.
  static bool NotificationsHeldBack();

  // Form description: Icon (a name or number of an icon resource), Hint, ShowHint,
  // IconVisible, MinimizeToTray, Enabled, and IconIndex, CycleInterval, CycleIcons,
  // LeftPopup, WantEnterExitEvents, which accept only what this component does
  // (no icon list, no popup menu, no enter/exit events).
  bool SetProperty(const std::wstring& name, const TPropValue& value) override;
  // OnClick only.
  bool SetEvent(const std::wstring& name, TNotifyEvent handler) override;

  // The window that minimising hides and ShowMainForm brings back; by default (null)
  // the application's main form. Tests without a form set a window of their own.
  void SetMainWindow(HWND hwnd) { mainWindow_ = hwnd; }
  HWND MainWindow() const;

  // The hidden top-level window that receives the icon's messages, TaskbarCreated and
  // the session's end; null until the icon first went into the notification area, then
  // kept for the component's life.
  HWND CallbackWindow() const { return hwnd_.get(); }
  // The shell's broadcast when the taskbar is created anew (the shell restarted).
  static UINT TaskbarCreatedMessage();

 private:
  friend class BaseWindow<TCoolTrayIcon>;
  HWND CallbackWindowNeeded();
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
  void HandleMouse(UINT mouseMsg);
  void ApplicationMinimized();
  // Into the tray where the shell takes the icon, the window and taskbar button hidden;
  // otherwise the application is left minimised on the taskbar, its button shown.
  void MinimizeIntoTray();
  NOTIFYICONDATAW NewRequest(UINT flags) const;
  void FillTip(NOTIFYICONDATAW& data) const;
  BOOL Notify(DWORD message, NOTIFYICONDATAW& data) const;
  bool AddIcon();
  void RemoveIcon();
  void ModifyIcon(UINT flags);
  // The small-icon size for the callback window's density (the system's before it exists).
  SIZE IconSizeNow() const;
  // Loads an icon resource of the program at `size` and owns it; false, the old kept,
  // when it would not load.
  bool LoadOwnIcon(const wchar_t* name, SIZE size);
  // Loads the icon resource again when IconSizeNow is not the loaded size; false when
  // nothing was loaded.
  bool ReloadIcon();

  HICON icon_ = nullptr;
  UniqueIcon ownedIcon_;
  SIZE iconSize_{};  // what ownedIcon_ was loaded for
  // The resource of ownedIcon_ (a name, or a number as MAKEINTRESOURCE has it), to load
  // it again at another size.
  std::wstring iconName_;
  ULONG_PTR iconNumber_ = 0;
  std::wstring hint_;
  bool showHint_ = true;
  bool iconVisible_ = false;
  bool minimizeToTray_ = false;
  bool enabled_ = true;
  bool leftButtonDown_ = false;
  bool shownInactive_ = false;
  HWND mainWindow_ = nullptr;
  // The application keeps its listeners for good; they check this before using us.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace vcl
