// Labels, buttons, radio buttons, group boxes.
#pragma once

#include <windows.h>

#include "lib/vcl/Controls.h"

namespace vcl {

// A static text that sizes itself to its caption; a right-justified one keeps its
// right edge. Empty captions measure as one blank.
class TLabel : public TControl {
 public:
  enum class TAlignment { LeftJustify, RightJustify };
  explicit TLabel(TComponent* owner);
  TAlignment Alignment() const { return alignment_; }
  // A static text: the mouse goes through it to the parent (HTTRANSPARENT), so a hint
  // shows over its rectangle whether or not it is drawn at the moment.
  bool TakesMouse() const override { return false; }
  bool SetProperty(const std::wstring& name, const TPropValue& value) override;
  bool OnCtlColor(HDC dc, HBRUSH& brush) override;
  void Loaded() override;

 protected:
  HWND CreateHandle(HWND parentWindow, const RECT& bounds) override;
  void CaptionChanged() override;

 private:
  void AdjustSize();
  TAlignment alignment_ = TAlignment::LeftJustify;
  bool autoSize_ = true;
  // What the size was last measured for, and the size it gave: the same text in the same
  // font at the same density is not measured again as the window is made.
  struct TMeasured {
    std::wstring text;
    TFont font;
    int dpi = 0;
    int width = -1;
    int height = -1;
  };
  TMeasured measured_;
};

// A push button. Where it appears in answer to the user's press, under the pointer or
// with the focus, the rest of that gesture must not press it too: the second click of a
// double click whose first click showed it (within the system's double-click time and
// rectangle of that first click), and Enter or Space within the double-click time of the
// key press that showed it. Nothing else is ignored: a press by the other device, a press
// on a button that Esc or the program showed, the form's Esc, Click called by the program.
class TButton : public TControl {
 public:
  explicit TButton(TComponent* owner);
  // What a press does, and what the program calls to press it.
  void Click();
  bool Cancel() const { return cancel_; }
  void SetVisible(bool visible) override;
  bool SetProperty(const std::wstring& name, const TPropValue& value) override;
  bool OnCommand(WORD code) override;
  // Enter presses the focused button; Esc the cancel button while it can take the focus.
  bool DialogKey(WPARAM key) override;

 protected:
  HWND CreateHandle(HWND parentWindow, const RECT& bounds) override;
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;
  bool cancel_ = false;

 private:
  enum class TDevice { Mouse, Key };
  struct TPress {
    TDevice device;
    std::uint32_t at;  // the message time of the input that began it
    POINT point;       // on the screen; the mouse's only
  };
  // A press by the user: ignored when it ends the gesture that showed this button,
  // otherwise Click, with the buttons it shows told which press showed them.
  void Press(const TPress& press);
  // Whether `next` is the rest of the gesture whose press was `first`.
  static bool SameGesture(const TPress& first, const TPress& next);

  static const TPress* pressing_;  // the user's press being acted on, or null
  bool guarded_ = false;           // shown by the user's press `shownBy_`
  TPress shownBy_{};
  // What the window last saw start a press: the mouse (where) or Space, and when.
  TPress pressStart_{TDevice::Mouse, 0, POINT{}};
};

// A push button with a glyph left of its caption. Kind bkCancel gives the stock red
// cross and makes Esc press it.
class TBitBtn : public TButton {
 public:
  explicit TBitBtn(TComponent* owner);
  bool SetProperty(const std::wstring& name, const TPropValue& value) override;
  bool OnDrawItem(DRAWITEMSTRUCT* dis) override;

 protected:
  HWND CreateHandle(HWND parentWindow, const RECT& bounds) override;
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  void DrawCancelGlyph(HDC dc, const RECT& box, COLORREF text, bool enabled) const;
  bool hot_ = false;
};

// OnClick fires only when the user checks it: not when it is already checked, and not
// while the form is being read.
class TRadioButton : public TControl {
 public:
  explicit TRadioButton(TComponent* owner);
  bool Checked() const;
  void SetChecked(bool checked);
  bool SetProperty(const std::wstring& name, const TPropValue& value) override;
  bool OnCommand(WORD code) override;
  bool OnCtlColor(HDC dc, HBRUSH& brush) override;
  // The arrow keys go round the radio buttons of its container that can take the focus,
  // in tab order and from either end to the other, checking the one they reach as a
  // click does.
  bool DialogKey(WPARAM key) override;

 protected:
  HWND CreateHandle(HWND parentWindow, const RECT& bounds) override;
  void HandleCreated() override;

 private:
  void UncheckSiblings();
  bool checked_ = false;
};

// A frame with a caption that holds other controls; OnClick for a click in its free area.
class TGroupBox : public TControl {
 public:
  explicit TGroupBox(TComponent* owner);
  bool OnCtlColor(HDC dc, HBRUSH& brush) override;

 protected:
  HWND CreateHandle(HWND parentWindow, const RECT& bounds) override;
  void HandleCreated() override;
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  // The themed look where the theme's caption colour stands out from the form's face,
  // otherwise the classic one.
  void MatchCaptionToFace();
  bool pressed_ = false;
  bool classicLook_ = false;
};

}  // namespace vcl
