// The form: a top-level window holding the controls. Its components come from a
// description (FormReader); the application creates its main form.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "lib/vcl/Controls.h"

namespace vcl {

// Where a top-level window of `bounds` (its outer rectangle, title bar included) opens:
// where it is when it lies inside `workArea`, otherwise moved, not resized, just enough
// to lie inside it. One larger than the work area keeps its top-left corner, and with it
// the title bar, inside.
RECT FitIntoWorkArea(const RECT& bounds, const RECT& workArea);

// The work area (the screen less the taskbar and other docked bars) of the monitor a
// window of `bounds` opens on: the one it overlaps most, or the nearest. Tests assign
// their own function and restore it.
using WorkAreaFn = std::function<RECT(const RECT& bounds)>;
WorkAreaFn& WorkAreaSeam();

class TForm : public TControl {
 public:
  explicit TForm(TComponent* owner);
  // The window goes before the fonts its controls draw with.
  ~TForm() override;

  // Shows the window and gives the focus to ActiveControl.
  void Show();
  void RestoreTopmost();
  // Keyboard handling of the message loop: Esc, Enter, Tab and arrows.
  bool PreTranslateMessage(MSG& msg);

  TControl* ActiveControl() const { return activeControl_; }
  // Makes `control` the one with the focus: at once while the form is the active
  // window, otherwise when the form is next activated.
  void SetActiveControl(TControl* control);
  bool StayOnTop() const { return stayOnTop_; }
  int ClientWidth() const { return clientWidth_; }
  int ClientHeight() const { return clientHeight_; }

  bool SetProperty(const std::wstring& name, const TPropValue& value) override;
  bool SetEvent(const std::wstring& name, TNotifyEvent handler) override;

  TFontCache* FontCache() override { return &fonts_; }
  // The form's density: the screen's when the window is made, then its monitor's, then
  // what each WM_DPICHANGED says.
  int Dpi() const override { return dpi_ ? dpi_ : ScreenDpi(); }

  // Fired once the form's window and controls exist (by whoever created the form).
  TNotifyEvent OnCreate;

  // The session ends (WM_ENDSESSION that says so): Windows may end the process as soon
  // as this returns, without destroying anything.
  virtual void SessionEnding() {}

  // The computer has woken from sleep or hibernation: by itself (PBT_APMRESUMEAUTOMATIC,
  // sent after every wake), or with the user there (PBT_APMRESUMESUSPEND). The application
  // tells its main form: the broadcast reaches top-level windows, and this one may be
  // hidden in the tray.
  virtual void Resumed(bool byUser) { (void)byUser; }

  // The system's clock or time zone was changed (WM_TIMECHANGE), told like Resumed.
  virtual void ClockChanged() {}

  // Whether the hint of a control that lets the mouse through (a label) shows over its
  // rectangle now: by default while the control is visible.
  virtual bool HintAreaLive(const TControl& control) const { return control.Visible(); }

  // The window class is named after the form class of the description (TForm1), so
  // tools can find the window by class.
  void SetWindowClassName(const std::wstring& name) { windowClassName_ = name; }

  // A published field of the form class: its control ID, its name, and where a
  // component of the field's own type goes. The ID is written here, not taken from the
  // field's place, so that adding a field renumbers nothing: tools find controls by it.
  class Field {
   public:
    template <typename T>
    Field(int id, const wchar_t* name, T*& slot)
        : id_(id), name_(name), slot_(&slot), bind_(&BindAs<T>) {}
    int Id() const { return id_; }
    const wchar_t* Name() const { return name_; }
    // Stores the component when it is of the field's type (or derived from it); false
    // and nothing stored when it is of another kind.
    bool Bind(TComponent* component) const { return bind_(slot_, component); }

   private:
    template <typename T>
    static bool BindAs(void* slot, TComponent* component) {
      T* typed = dynamic_cast<T*>(component);
      if (typed) *static_cast<T**>(slot) = typed;
      return typed != nullptr;
    }
    int id_;
    const wchar_t* name_;
    void* slot_;
    bool (*bind_)(void* slot, TComponent* component);
  };
  // The form class's published fields and methods, for the description reader.
  virtual std::vector<Field> PublishedFields() { return {}; }
  virtual TNotifyEvent FindMethod(const std::wstring& /*name*/) { return {}; }

 protected:
  HWND CreateHandle(HWND parentWindow, const RECT& bounds) override;
  void HandleCreated() override;
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void OwnedControlChanged(TControl* control) override;

 private:
  void CreateChildWindows();
  DWORD WindowStyle() const;
  DWORD WindowExStyle() const;
  // The outer size of the window whose client area is the design's at `dpi`, with the
  // frame Windows gives a window at that density.
  SIZE WindowSizeAt(int dpi) const;
  // Lays the form out again at `dpi`, the window where Windows suggests (`suggested`, an
  // outer rectangle), wherever that is.
  void ChangeDpi(int dpi, const RECT& suggested);
  // The window at `outer`, then resized, keeping its top-left corner, until its client
  // area is the design's at the form's density.
  void PlaceAt(const RECT& outer);
  void UpdateTooltipFont();
  void CreateChildWindowsOf(TControl* container);
  void AddHints();
  // The hint area of a control that lets the mouse through: its rectangle in its parent's
  // client area while HintAreaLive, else empty.
  RECT HintArea(const TControl& control) const;
  void UpdateHintAreas();
  // The application, when this is its main form (minimising and closing act on it).
  TApplicationHost* HostOfMainForm() const;

  std::wstring windowClassName_ = L"TForm";
  int clientWidth_ = 0;
  int clientHeight_ = 0;
  bool stayOnTop_ = false;
  bool sizeable_ = true;
  bool minimizeBox_ = true;
  bool maximizeBox_ = true;
  std::wstring activeControlName_;
  TControl* activeControl_ = nullptr;
  HWND lastFocus_ = nullptr;
  int dpi_ = 0;  // 0 until the window is made
  // The font before the tooltip, so that it goes after it: the tooltip (no owner, not
  // destroyed with the form) draws with it to its end.
  UniqueFont tooltipFont_;
  UniqueWindow tooltip_;
  struct THintArea {
    TControl* control;
    RECT rect;  // as the tooltip has it
  };
  std::vector<THintArea> hintAreas_;
  TFontCache fonts_;
};

// Helper for a form class: a TNotifyEvent calling a member function.
template <typename F>
TNotifyEvent Method(F* form, void (F::*method)(TObject*)) {
  return [form, method](TObject* sender) { (form->*method)(sender); };
}

}  // namespace vcl
