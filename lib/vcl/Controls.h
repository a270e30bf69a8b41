// The base of every control: a real child window, with design geometry at 96 DPI,
// caption (= window text), visibility, font, hint, tab order and control ID.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>

#include "lib/vcl/Classes.h"
#include "lib/vcl/Handles.h"
#include "lib/vcl/WindowClass.h"

namespace vcl {

// Display density. Design pixels are at 96 DPI; TControl::Scaled maps them to device
// pixels at the control's density (its form's).
int ScreenDpi();
// Tests: the density every window is taken to have; 0 (the default) = the screen's.
int& DpiOverride();
// The system's density, whatever the override says.
int SystemDpi();
// The density of the monitor a window is on: GetDpiForWindow where Windows has it (10
// 1607 and later), else GetDpiForMonitor of its monitor (8.1 and later), else the
// screen's. The override, where set, is the answer.
int WindowDpi(HWND hwnd);
// Where WindowDpi asks; null where Windows lacks the function. Tests replace them.
struct DpiQueries {
  UINT(WINAPI* forWindow)(HWND);
  HRESULT(WINAPI* forMonitor)(HMONITOR, int type, UINT* dpiX, UINT* dpiY);
};
DpiQueries& DpiQuerySeam();

// When and where the user's presses come, as buttons see it: the time of the input
// message being handled (GetMessageTime: milliseconds in 32 bits that wrap after 49.7
// days, so only differences mean anything), the system's double-click time
// (GetDoubleClickTime) and the size of the rectangle around a first click that a second
// one must fall in (SM_CXDOUBLECLK, SM_CYDOUBLECLK), both asked at each use: the user may
// change them. Tests assign their own functions and restore the seam afterwards.
struct InputTimingSeam {
  std::function<std::uint32_t()> messageTimeMs;
  std::function<unsigned()> doubleClickMs;
  std::function<SIZE()> doubleClickSize;
};
InputTimingSeam& InputTiming();
InputTimingSeam SystemInputTiming();

// The system colours our own painting uses: GetSysColor, which tests replace to show a
// change of scheme in-process (under Wine a running program keeps its starting colours).
using SysColorFn = std::function<COLORREF(int index)>;
SysColorFn& SysColorSeam();
COLORREF SysColor(int index);
// A solid brush of SysColor(index): the system's own while the colour is the system's,
// otherwise one made here and replaced when the colour changes.
HBRUSH SysColorBrush(int index);
// Whether a high-contrast scheme is on (SPI_GETHIGHCONTRAST), asked at each paint; tests
// replace it.
using HighContrastFn = std::function<bool()>;
HighContrastFn& HighContrastSeam();

// The background brush of forms and controls (clBtnFace).
HBRUSH ButtonFaceBrush();

struct TFont {
  std::wstring Name = L"MS Sans Serif";
  int Height = -11;  // design pixels, negative = character height
  bool Bold = false;
  BYTE Charset = DEFAULT_CHARSET;
  bool operator==(const TFont& o) const {
    return Name == o.Name && Height == o.Height && Bold == o.Bold && Charset == o.Charset;
  }
};

// The fonts of one form: controls asking for the same font at the same density get the
// same font object, made on first use and released with the cache (the form's).
class TFontCache {
 public:
  HFONT Get(const TFont& font, int dpi);
  // Releases the fonts made for any other density, once no window uses them any more.
  void KeepOnly(int dpi);
  std::size_t Size() const { return fonts_.size(); }

 private:
  using Key = std::tuple<std::wstring, int, bool, BYTE, int>;  // face, height, bold, charset, dpi
  std::map<Key, UniqueFont> fonts_;
};

// A font object of `font` for a density.
HFONT CreateFontAtDpi(const TFont& font, int dpi);

class TControl : public TComponent, public BaseWindow<TControl> {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  // The control it sits in (the form, or a group box). Set before the window exists.
  TControl* Parent() const { return parent_; }
  void SetParent(TControl* parent) { parent_ = parent; }
  // For a control placed straight on a plain window (tests): that window is its parent.
  void SetParentWindow(HWND hwnd) { parentWindow_ = hwnd; }

  // Geometry in design pixels (96 DPI), relative to the parent's client area.
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetBounds(int left, int top, int width, int height);

  const std::wstring& Caption() const { return caption_; }
  virtual void SetCaption(const std::wstring& caption);
  bool Visible() const { return visible_; }
  virtual void SetVisible(bool visible);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  // Own font (ParentFont false) or the parent's.
  const TFont& Font() const;
  void SetFont(const TFont& font);
  bool ParentFont() const { return parentFont_; }
  // Scaled to the control's density; owned by the form's font cache, or here for a
  // control without a form.
  HFONT FontHandle();
  // The fonts shared by this control's form, or null for a control without one.
  virtual TFontCache* FontCache() { return parent_ ? parent_->FontCache() : nullptr; }

  // The display density the control is laid out at: its form's; without a form, the
  // screen's.
  virtual int Dpi() const { return parent_ ? parent_->Dpi() : ScreenDpi(); }
  // Design pixels (96 DPI) in device pixels at the control's density.
  int Scaled(int designPixels) const { return MulDiv(designPixels, Dpi(), 96); }

  const std::wstring& Hint() const { return hint_; }
  bool ShowHint() const { return showHint_; }
  // Whether the window takes the mouse. One that does not (a label) lets it through to
  // its parent, and its hint belongs to its rectangle there, not to its window.
  virtual bool TakesMouse() const { return true; }
  int TabOrder() const { return tabOrder_; }
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool on);
  int ControlId() const { return controlId_; }
  void SetControlId(int id) { controlId_ = id; }

  HWND Handle() const { return hwnd_.get(); }
  // Creates the window under its parent's window (the parent's first).
  void HandleNeeded();
  // Visible and enabled, its parents too, and it takes the focus at all.
  bool CanFocus() const;
  void SetFocus();

  bool SetProperty(const std::wstring& name, const TPropValue& value) override;
  bool SetEvent(const std::wstring& name, TNotifyEvent handler) override;

  // The object behind a window made by TControl (of an own class or subclassed), or null
  // for any other window.
  static TControl* FromHandle(HWND hwnd);
  // A container's window procedure passes WM_COMMAND, WM_NOTIFY, WM_CTLCOLOR* and
  // WM_DRAWITEM here; true when the child control handled it.
  static bool ReflectMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result);
  // Redraws the window and its children before returning.
  void Repaint();
  // The form went over to another density: the window takes the place, size and font
  // that it would have had if it had been made at it.
  void DpiChanged() override;

  // Reflected from the parent window: WM_COMMAND notifications, WM_NOTIFY,
  // WM_CTLCOLOR*, WM_DRAWITEM. Return true when handled.
  virtual bool OnCommand(WORD /*code*/) { return false; }
  virtual bool OnNotify(NMHDR* /*hdr*/, LRESULT& /*result*/) { return false; }
  virtual bool OnCtlColor(HDC /*dc*/, HBRUSH& /*brush*/) { return false; }
  virtual bool OnDrawItem(DRAWITEMSTRUCT* /*dis*/) { return false; }

  // Enter, Esc or an arrow key pressed in the form (VK_RETURN, VK_ESCAPE, VK_LEFT ...
  // VK_DOWN): Enter and the arrows are offered to the control with the focus, Esc to each
  // control in turn until one takes it. True when this control acted on the key.
  virtual bool DialogKey(WPARAM /*key*/) { return false; }

  TNotifyEvent OnClick;

 protected:
  // Makes the window; `bounds` is already scaled. Called once by HandleNeeded.
  virtual HWND CreateHandle(HWND parentWindow, const RECT& bounds) = 0;
  // After the window exists: font, text and the rest applied.
  virtual void HandleCreated() {}
  // The caption changed (labels resize themselves).
  virtual void CaptionChanged() {}
  // A control this one owns was moved, resized, shown or hidden (the form keeps the hint
  // areas of its controls in step).
  virtual void OwnedControlChanged(TControl* /*control*/) {}

  // A window of an own class (registered here on first use) whose messages arrive in
  // WndProc from WM_NCCREATE on.
  HWND CreateOwnWindow(const wchar_t* className, UINT classStyle, DWORD style, DWORD exStyle,
                       HWND parentWindow, const RECT& bounds);
  virtual LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp);
  // System controls (BUTTON, STATIC): created and, where WndProc must see their messages,
  // subclassed, the object being the subclass's reference data; unhandled messages go on
  // to the system's procedure. One whose messages only the system handles is subclassed
  // only on a plain window: under a control of ours it learns of its window's end from
  // that control, and spares every message the subclass chain's property lookups.
  enum class TMessages { ToWndProc, SystemOnly };
  HWND CreateSystemWindow(const wchar_t* className, DWORD style, DWORD exStyle, HWND parentWindow,
                          const RECT& bounds, TMessages messages = TMessages::ToWndProc);
  LRESULT DefaultProc(UINT msg, WPARAM wp, LPARAM lp);
  // Style bits every control window gets: WS_CHILD, WS_VISIBLE per Visible, WS_TABSTOP
  // per TabStop, WS_DISABLED per Enabled.
  DWORD BaseStyle() const;
  RECT ScaledBounds() const;
  HWND ParentWindow() const;
  // Destroys the window now (a form does before its font cache goes).
  void DestroyHandle();

  int width_ = 0;
  int height_ = 0;

 private:
  friend class BaseWindow<TControl>;
  void TellOwner();
  LRESULT HandleMessage(UINT msg, WPARAM wp, LPARAM lp);
  // This control's window is going: the windows of its children that no procedure of
  // ours hears go with it, and their controls forget them.
  void ChildWindowsGoing();
  static LRESULT CALLBACK SubclassProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);

  TControl* parent_ = nullptr;
  HWND parentWindow_ = nullptr;
  bool subclassed_ = false;
  bool unheard_ = false;  // a system control's window not subclassed: see ChildWindowsGoing
  int left_ = 0;
  int top_ = 0;
  std::wstring caption_;
  bool visible_ = true;
  bool enabled_ = true;
  TFont font_;
  bool parentFont_ = true;
  UniqueFont fontHandle_;
  int fontDpi_ = 0;
  std::wstring hint_;
  bool showHint_ = false;
  int tabOrder_ = -1;
  bool tabStop_ = false;
  int controlId_ = 0;
};

}  // namespace vcl
