#include "lib/vcl/StdCtrls.h"

#include <commctrl.h>
#include <vssym32.h>

#include <algorithm>

#include "lib/rtl/SysUtils.h"
#include "lib/vcl/PaintBuffer.h"

namespace vcl {

namespace {
// The colours of a label, radio button or group box: the window text on the face of
// the buttons, as the form around them is painted.
bool ButtonFaceColors(HDC dc, HBRUSH& brush) {
  SetTextColor(dc, SysColor(COLOR_WINDOWTEXT));
  SetBkColor(dc, SysColor(COLOR_BTNFACE));
  brush = ButtonFaceBrush();
  return true;
}
}  // namespace

// ---------------------------------------------------------------- TLabel

TLabel::TLabel(TComponent* owner) : TControl(owner) {}

bool TLabel::SetProperty(const std::wstring& name, const TPropValue& value) {
  static const TPropertyRow<TLabel> kProperties[] = {
      {L"Alignment",
       [](TLabel& l, const TPropValue& v) {
         const std::wstring& a = v.AsIdent();
         if (a == L"taLeftJustify") l.alignment_ = TAlignment::LeftJustify;
         else if (a == L"taRightJustify") l.alignment_ = TAlignment::RightJustify;
         else throw rtl::Exception(L"unknown alignment " + a);
       }},
      {L"AutoSize", [](TLabel& l, const TPropValue& v) { l.autoSize_ = v.AsBool(); }},
  };
  return SetPropertyFrom(kProperties, *this, name, value) || TControl::SetProperty(name, value);
}

void TLabel::Loaded() {
  TControl::Loaded();
  AdjustSize();
}

HWND TLabel::CreateHandle(HWND parentWindow, const RECT& bounds) {
  DWORD align = alignment_ == TAlignment::RightJustify ? SS_RIGHT : SS_LEFT;
  // No SS_NOTIFY: the mouse goes through to the parent, which carries the label's hint.
  return CreateSystemWindow(L"STATIC", BaseStyle() | align | SS_NOPREFIX, 0, parentWindow,
                            bounds, TMessages::SystemOnly);
}

void TLabel::CaptionChanged() { AdjustSize(); }

void TLabel::AdjustSize() {
  if (!autoSize_ || Loading()) return;
  const std::wstring text = Caption().empty() ? std::wstring(L" ") : Caption();
  const int dpi = Dpi();
  if (text == measured_.text && Font() == measured_.font && dpi == measured_.dpi &&
      Width() == measured_.width && Height() == measured_.height) {
    return;
  }
  UniqueWindowDC dc = GetDCScoped(Handle());
  if (!dc) return;
  UniqueSelection font = SelectScoped(dc.get(), FontHandle());
  RECT r{0, 0, 0, 0};
  DrawTextW(dc.get(), text.c_str(), static_cast<int>(text.size()), &r,
            DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
  const int width = MulDiv(r.right - r.left, 96, dpi);
  const int height = MulDiv(r.bottom - r.top, 96, dpi);
  measured_ = TMeasured{text, Font(), dpi, width, height};
  int left = Left();
  if (alignment_ == TAlignment::RightJustify) left = Left() + Width() - width;
  if (width != Width() || height != Height() || left != Left()) {
    SetBounds(left, Top(), width, height);
    if (Handle()) InvalidateRect(Handle(), nullptr, TRUE);
  }
}

bool TLabel::OnCtlColor(HDC dc, HBRUSH& brush) { return ButtonFaceColors(dc, brush); }

// ---------------------------------------------------------------- TButton

TButton::TButton(TComponent* owner) : TControl(owner) { SetTabStop(true); }

bool TButton::SetProperty(const std::wstring& name, const TPropValue& value) {
  static const TPropertyRow<TButton> kProperties[] = {
      {L"Cancel", [](TButton& b, const TPropValue& v) { b.cancel_ = v.AsBool(); }},
      {L"Default", IgnoreBool},
  };
  return SetPropertyFrom(kProperties, *this, name, value) || TControl::SetProperty(name, value);
}

HWND TButton::CreateHandle(HWND parentWindow, const RECT& bounds) {
  return CreateSystemWindow(L"BUTTON", BaseStyle() | BS_PUSHBUTTON, 0, parentWindow, bounds);
}

void TButton::Click() { FireEvent(OnClick, this); }

const TButton::TPress* TButton::pressing_ = nullptr;

void TButton::SetVisible(bool visible) {
  if (visible && !Visible()) {
    // Only the user's press guards; whatever guarded an earlier showing is over.
    guarded_ = pressing_ != nullptr;
    if (pressing_) shownBy_ = *pressing_;
  }
  TControl::SetVisible(visible);
}

bool TButton::SameGesture(const TPress& first, const TPress& next) {
  if (first.device != next.device) return false;
  // Press to press, as Windows times a double click; unsigned, so across the wrap too.
  if (static_cast<std::uint32_t>(next.at - first.at) >= InputTiming().doubleClickMs()) {
    return false;
  }
  if (first.device == TDevice::Key) return true;
  // The double-click rectangle is centred on the first click.
  const SIZE size = InputTiming().doubleClickSize();
  const LONG left = first.point.x - size.cx / 2;
  const LONG top = first.point.y - size.cy / 2;
  const RECT around{left, top, left + size.cx, top + size.cy};
  return PtInRect(&around, next.point) != FALSE;
}

void TButton::Press(const TPress& press) {
  if (guarded_ && SameGesture(shownBy_, press)) {
    // A double click has one second click: a third is a press of its own.
    if (press.device == TDevice::Mouse) guarded_ = false;
    return;
  }
  const TPress* outer = pressing_;
  pressing_ = &press;
  Click();
  pressing_ = outer;  // FireEvent hands a handler's error to the error handler
}

LRESULT TButton::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  // The input's own time, not the handling's: arming may keep the queue waiting.
  switch (msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT at{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      ClientToScreen(Handle(), &at);
      pressStart_ = TPress{TDevice::Mouse, InputTiming().messageTimeMs(), at};
      break;
    }
    case WM_KEYDOWN:
      // A held Space repeats; its press began with the first stroke.
      if (wp == VK_SPACE && (lp & (1 << 30)) == 0) {
        pressStart_ = TPress{TDevice::Key, InputTiming().messageTimeMs(), POINT{}};
      }
      break;
    default:
      break;
  }
  return DefaultProc(msg, wp, lp);
}

bool TButton::OnCommand(WORD code) {
  // The mouse and Space; an owner-drawn button reports the second click of a double
  // click as BN_DOUBLECLICKED instead.
  if (code == BN_CLICKED || code == BN_DOUBLECLICKED) {
    Press(pressStart_);
    return true;
  }
  return false;
}

bool TButton::DialogKey(WPARAM key) {
  if (key == VK_RETURN) {
    // Offered while the form handles the key's WM_KEYDOWN: the time is that message's.
    Press(TPress{TDevice::Key, InputTiming().messageTimeMs(), POINT{}});
    return true;
  }
  if (key == VK_ESCAPE && cancel_ && CanFocus()) {
    Click();
    return true;
  }
  return false;
}

// ---------------------------------------------------------------- TBitBtn

namespace {
// The face of a bit button, in design pixels: the glyph's square, the gap between glyph
// and caption, the focus frame's distance from the edge.
constexpr int kGlyphSide = 18;
constexpr int kGlyphSpacing = 4;
constexpr int kFocusInset = 4;
// The cancel cross: its distance from the glyph's edge and its stroke, never thinner
// than kMinCrossStroke device pixels.
constexpr int kCrossInset = 3;
constexpr int kCrossStroke = 3;
constexpr int kMinCrossStroke = 2;
constexpr COLORREF kCrossColour = RGB(200, 0, 0);
// The classic pushed look: the content moves right and down by a device pixel, the
// caption's box down by two.
constexpr int kPushedShift = 1;
constexpr int kPushedTextShift = 2;
}  // namespace

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner) {}

bool TBitBtn::SetProperty(const std::wstring& name, const TPropValue& value) {
  static const TPropertyRow<TBitBtn> kProperties[] = {
      {L"Kind",
       [](TBitBtn& b, const TPropValue& v) {
         const std::wstring& kind = v.AsIdent();
         if (kind != L"bkCancel") throw rtl::Exception(L"unsupported button kind " + kind);
         b.cancel_ = true;
       }},
  };
  return SetPropertyFrom(kProperties, *this, name, value) || TButton::SetProperty(name, value);
}

HWND TBitBtn::CreateHandle(HWND parentWindow, const RECT& bounds) {
  return CreateSystemWindow(L"BUTTON", BaseStyle() | BS_OWNERDRAW, 0, parentWindow, bounds);
}

LRESULT TBitBtn::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_MOUSEMOVE:
      if (!hot_) {
        hot_ = true;
        TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, Handle(), 0};
        TrackMouseEvent(&tme);
        InvalidateRect(Handle(), nullptr, FALSE);
      }
      break;
    case WM_MOUSELEAVE:
      hot_ = false;
      InvalidateRect(Handle(), nullptr, FALSE);
      break;
    default:
      break;
  }
  return TButton::WndProc(msg, wp, lp);
}

void TBitBtn::DrawCancelGlyph(HDC dc, const RECT& box, COLORREF text, bool enabled) const {
  // The stock cancel mark: a red cross, grey when the button is disabled. Under high
  // contrast the user chose the colours: the cross takes the caption's.
  const COLORREF colour = !enabled || HighContrastSeam()() ? text : kCrossColour;
  const int inset = Scaled(kCrossInset);
  UniquePen pen(CreatePen(PS_SOLID, std::max(kMinCrossStroke, Scaled(kCrossStroke)), colour));
  UniqueSelection select = SelectScoped(dc, pen.get());
  MoveToEx(dc, box.left + inset, box.top + inset, nullptr);
  LineTo(dc, box.right - inset, box.bottom - inset);
  MoveToEx(dc, box.right - inset, box.top + inset, nullptr);
  LineTo(dc, box.left + inset, box.bottom - inset);
}

bool TBitBtn::OnDrawItem(DRAWITEMSTRUCT* dis) {
  HDC dc = dis->hDC;
  RECT rc = dis->rcItem;
  const bool pressed = (dis->itemState & ODS_SELECTED) != 0;
  const bool disabled = (dis->itemState & ODS_DISABLED) != 0;
  const bool focused = (dis->itemState & ODS_FOCUS) != 0;

  // The caption in the text colour of the face it lies on: the theme's on a themed face.
  COLORREF textColour = SysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
  UniqueTheme theme = OpenTheme(Handle(), L"BUTTON");
  if (theme) {
    int state = disabled ? PBS_DISABLED : pressed ? PBS_PRESSED : hot_ ? PBS_HOT
                : focused ? PBS_DEFAULTED : PBS_NORMAL;
    if (uxtheme::IsThemeBackgroundPartiallyTransparent(theme.get(), BP_PUSHBUTTON, state)) {
      FillRect(dc, &rc, ButtonFaceBrush());
    }
    uxtheme::DrawThemeBackground(theme.get(), dc, BP_PUSHBUTTON, state, &rc, nullptr);
    textColour = ThemeTextColor(theme.get(), BP_PUSHBUTTON, state, textColour,
                                SysColor(COLOR_BTNFACE));
  } else {
    FillRect(dc, &rc, ButtonFaceBrush());
    DrawFrameControl(dc, &rc, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
  }

  UniqueSelection font = SelectScoped(dc, FontHandle());
  const std::wstring& text = Caption();
  RECT textRect{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &textRect,
            DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  const int glyph = Scaled(kGlyphSide);
  const int spacing = Scaled(kGlyphSpacing);
  const int contentWidth = glyph + spacing + (textRect.right - textRect.left);
  int x = rc.left + ((rc.right - rc.left) - contentWidth) / 2;
  int yMid = (rc.top + rc.bottom) / 2;
  if (pressed) {
    x += kPushedShift;
    yMid += kPushedShift;
  }
  if (cancel_) {
    RECT g{x, yMid - glyph / 2, x + glyph, yMid - glyph / 2 + glyph};
    DrawCancelGlyph(dc, g, textColour, !disabled);
  }
  RECT t{x + glyph + spacing, rc.top, rc.right, rc.bottom};
  if (pressed) t.top += kPushedTextShift;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, textColour);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &t,
            DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
  if (focused && !(dis->itemState & ODS_NOFOCUSRECT)) {
    RECT f = rc;
    InflateRect(&f, -Scaled(kFocusInset), -Scaled(kFocusInset));
    DrawFocusRect(dc, &f);
  }
  return true;
}

// ---------------------------------------------------------------- TRadioButton

TRadioButton::TRadioButton(TComponent* owner) : TControl(owner) {}

bool TRadioButton::Checked() const { return checked_; }

void TRadioButton::SetChecked(bool checked) {
  checked_ = checked;
  if (Handle()) SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  if (checked) UncheckSiblings();
}

void TRadioButton::UncheckSiblings() {
  if (!Owner()) return;
  for (TComponent* c : Owner()->Components()) {
    auto* other = dynamic_cast<TRadioButton*>(c);
    if (other && other != this && other->Parent() == Parent() && other->checked_) {
      other->checked_ = false;
      if (other->Handle()) SendMessageW(other->Handle(), BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
}

bool TRadioButton::SetProperty(const std::wstring& name, const TPropValue& value) {
  static const TPropertyRow<TRadioButton> kProperties[] = {
      {L"Checked", [](TRadioButton& r, const TPropValue& v) { r.SetChecked(v.AsBool()); }},
  };
  return SetPropertyFrom(kProperties, *this, name, value) || TControl::SetProperty(name, value);
}

HWND TRadioButton::CreateHandle(HWND parentWindow, const RECT& bounds) {
  // The first radio button of its container starts the group that arrow keys move in.
  DWORD group = TabOrder() == 0 ? WS_GROUP : 0;
  return CreateSystemWindow(L"BUTTON", (BaseStyle() & ~WS_TABSTOP) | BS_AUTORADIOBUTTON | group,
                            0, parentWindow, bounds, TMessages::SystemOnly);
}

void TRadioButton::HandleCreated() {
  // Only the checked button of a group is a tab stop; BM_SETCHECK keeps that up.
  SendMessageW(Handle(), BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool TRadioButton::OnCommand(WORD code) {
  if (code != BN_CLICKED) return false;
  const bool now = SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED;
  if (now && !checked_) {
    checked_ = true;
    UncheckSiblings();
    if (!Loading()) FireEvent(OnClick, this);
  }
  return true;
}

bool TRadioButton::DialogKey(WPARAM key) {
  const bool forward = key == VK_DOWN || key == VK_RIGHT;
  if ((!forward && key != VK_UP && key != VK_LEFT) || !Owner()) return false;
  // The next radio button of the group in tab order (the previous one going back), round
  // from the last to the first: the nearest beyond this one, else the first of all.
  const auto before = [forward](const TRadioButton* a, const TRadioButton* b) {
    return forward ? a->TabOrder() < b->TabOrder() : a->TabOrder() > b->TabOrder();
  };
  TRadioButton* nearest = nullptr;
  TRadioButton* first = nullptr;
  for (TComponent* c : Owner()->Components()) {
    auto* other = dynamic_cast<TRadioButton*>(c);
    if (!other || other == this || other->Parent() != Parent() || !other->CanFocus()) continue;
    if (before(this, other) && (!nearest || before(other, nearest))) nearest = other;
    if (!first || before(other, first)) first = other;
  }
  TRadioButton* next = nearest ? nearest : first;
  if (!next) return true;
  next->SetFocus();
  // As the dialog manager does: the button's own click checks it, unchecks the others
  // and reports BN_CLICKED, so the reached button acts as if clicked.
  if (!next->checked_) SendMessageW(next->Handle(), BM_CLICK, 0, 0);
  return true;
}

bool TRadioButton::OnCtlColor(HDC dc, HBRUSH& brush) { return ButtonFaceColors(dc, brush); }

// ---------------------------------------------------------------- TGroupBox

TGroupBox::TGroupBox(TComponent* owner) : TControl(owner) {}

HWND TGroupBox::CreateHandle(HWND parentWindow, const RECT& bounds) {
  return CreateSystemWindow(L"BUTTON", (BaseStyle() & ~WS_TABSTOP) | BS_GROUPBOX | WS_CLIPCHILDREN,
                            WS_EX_CONTROLPARENT, parentWindow, bounds);
}

bool TGroupBox::OnCtlColor(HDC dc, HBRUSH& brush) { return ButtonFaceColors(dc, brush); }

void TGroupBox::HandleCreated() { MatchCaptionToFace(); }

void TGroupBox::MatchCaptionToFace() {
  // Under visual styles the box draws its caption in the theme's colour, made for the
  // theme's face, but the caption lies on the form's face, which is the scheme's (and
  // black text on a dark scheme's black vanished). Where the two do not stand apart the
  // box is drawn the classic way: its caption in the scheme's text colour
  // (WM_CTLCOLORSTATIC).
  bool classic = false;
  if (UniqueTheme theme = OpenTheme(nullptr, L"BUTTON")) {
    COLORREF caption = 0;
    classic = SUCCEEDED(uxtheme::GetThemeColor(theme.get(), BP_GROUPBOX, GBS_NORMAL,
                                               TMT_TEXTCOLOR, &caption)) &&
              !ColorsStandApart(caption, SysColor(COLOR_BTNFACE));
  }
  if (classic == classicLook_) return;
  classicLook_ = classic;
  // A class list that names no class leaves the box without a theme (an empty one Wine
  // takes for none given). Sends WM_THEMECHANGED, which finds the look decided.
  uxtheme::SetWindowTheme(Handle(), classic ? L" " : nullptr, classic ? L" " : nullptr);
}

LRESULT TGroupBox::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  if (ReflectMessage(msg, wp, lp, result)) return result;
  switch (msg) {
    case WM_NCHITTEST:
      // A group box is normally transparent to the mouse; this one takes clicks.
      return HTCLIENT;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      pressed_ = true;
      SetCapture(Handle());
      return 0;
    case WM_LBUTTONUP: {
      if (!pressed_) return 0;
      pressed_ = false;
      ReleaseCapture();
      POINT pt{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      RECT rc;
      GetClientRect(Handle(), &rc);
      if (PtInRect(&rc, pt)) FireEvent(OnClick, this);
      return 0;
    }
    case WM_CAPTURECHANGED:
      pressed_ = false;
      break;
    case WM_THEMECHANGED:
    case WM_SYSCOLORCHANGE:
      MatchCaptionToFace();
      break;
    case WM_ERASEBKGND: {
      RECT rc;
      GetClientRect(Handle(), &rc);
      FillRect(reinterpret_cast<HDC>(wp), &rc, ButtonFaceBrush());
      return 1;
    }
    default:
      break;
  }
  return DefaultProc(msg, wp, lp);
}

}  // namespace vcl
