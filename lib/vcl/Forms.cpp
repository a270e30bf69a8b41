#include "lib/vcl/Forms.h"

#include <commctrl.h>

#include <algorithm>

#include "lib/rtl/FormatSettings.h"
#include "lib/rtl/SysUtils.h"
#include "lib/vcl/SystemLibrary.h"

namespace vcl {

namespace {
// Sent before WM_DPICHANGED from Windows 10 1703 on; the headers name it for that version.
constexpr UINT kGetDpiScaledSize = 0x02E4;

BOOL CALLBACK ForwardToChild(HWND child, LPARAM message) {
  const auto* m = reinterpret_cast<const MSG*>(message);
  SendMessageW(child, m->message, m->wParam, m->lParam);
  return TRUE;
}

bool NoModifiers() {
  return GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0;
}
}  // namespace

RECT FitIntoWorkArea(const RECT& bounds, const RECT& workArea) {
  // Per axis: back over the far edge first, then over the near edge, which wins.
  const auto shift = [](LONG low, LONG high, LONG areaLow, LONG areaHigh) {
    LONG by = 0;
    if (high > areaHigh) by = areaHigh - high;
    if (low + by < areaLow) by = areaLow - low;
    return by;
  };
  RECT r = bounds;
  OffsetRect(&r, shift(r.left, r.right, workArea.left, workArea.right),
             shift(r.top, r.bottom, workArea.top, workArea.bottom));
  return r;
}

WorkAreaFn& WorkAreaSeam() {
  static WorkAreaFn fn = [](const RECT& bounds) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (GetMonitorInfoW(MonitorFromRect(&bounds, MONITOR_DEFAULTTONEAREST), &info)) {
      return info.rcWork;
    }
    RECT work{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
      work = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    return work;
  };
  return fn;
}

TForm::TForm(TComponent* owner) : TControl(owner) {}

TForm::~TForm() { DestroyHandle(); }

TApplicationHost* TForm::HostOfMainForm() const {
  TApplicationHost* host = ApplicationHost();
  return host && Handle() && host->MainWindow() == Handle() ? host : nullptr;
}

bool TForm::SetProperty(const std::wstring& name, const TPropValue& value) {
  using V = TPropValue;
  static const TPropertyRow<TForm> kProperties[] = {
      {L"ClientWidth", [](TForm& f, const V& v) { f.clientWidth_ = v.AsInt(); }},
      {L"ClientHeight", [](TForm& f, const V& v) { f.clientHeight_ = v.AsInt(); }},
      {L"BorderStyle",
       [](TForm& f, const V& v) {
         const std::wstring& s = v.AsIdent();
         if (s == L"bsSingle") f.sizeable_ = false;
         else if (s == L"bsSizeable") f.sizeable_ = true;
         else throw rtl::Exception(L"unsupported border style " + s);
       }},
      {L"BorderIcons",
       [](TForm& f, const V& v) {
         if (v.kind != TPropValue::Kind::Set) throw rtl::Exception(L"expected a set");
         f.minimizeBox_ = f.maximizeBox_ = false;
         for (const auto& item : v.items) {
           if (item == L"biMinimize") f.minimizeBox_ = true;
           else if (item == L"biMaximize") f.maximizeBox_ = true;
           else if (item != L"biSystemMenu") throw rtl::Exception(L"unknown border icon " + item);
         }
       }},
      {L"FormStyle",
       [](TForm& f, const V& v) {
         const std::wstring& s = v.AsIdent();
         if (s == L"fsStayOnTop") f.stayOnTop_ = true;
         else if (s == L"fsNormal") f.stayOnTop_ = false;
         else throw rtl::Exception(L"unsupported form style " + s);
       }},
      {L"ActiveControl", [](TForm& f, const V& v) { f.activeControlName_ = v.AsIdent(); }},
      {L"Color",
       [](TForm&, const V& v) {
         if (v.AsIdent() != L"clBtnFace") throw rtl::Exception(L"only clBtnFace is supported");
       }},
      {L"Icon", IgnoreIdent},  // the program icon resource; see HandleCreated
      {L"DefaultMonitor", IgnoreIdent},
      {L"Position", IgnoreIdent},
      {L"OldCreateOrder", IgnoreBool},
      {L"Scaled", IgnoreBool},
      {L"PixelsPerInch", IgnoreInt},
      {L"TextHeight", IgnoreInt},
  };
  return SetPropertyFrom(kProperties, *this, name, value) || TControl::SetProperty(name, value);
}

bool TForm::SetEvent(const std::wstring& name, TNotifyEvent handler) {
  static const TEventRow<TForm> kEvents[] = {{L"OnCreate", &TForm::OnCreate}};
  return SetEventFrom(kEvents, *this, name, handler) ||
         TControl::SetEvent(name, std::move(handler));
}

DWORD TForm::WindowStyle() const {
  DWORD style = WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  if (minimizeBox_) style |= WS_MINIMIZEBOX;
  if (maximizeBox_) style |= WS_MAXIMIZEBOX;
  if (sizeable_) style |= WS_THICKFRAME;
  return style;
}

DWORD TForm::WindowExStyle() const {
  return WS_EX_CONTROLPARENT | (stayOnTop_ ? WS_EX_TOPMOST : 0);
}

SIZE TForm::WindowSizeAt(int dpi) const {
  // Looked up: Windows before 10 has one density, and the frame of AdjustWindowRectEx.
  // Declared only for programs that need Windows 10, hence the type spelled out.
  using AdjustForDpiFn = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  const auto adjustForDpi =
      SystemFunction<AdjustForDpiFn, L"user32.dll", "AdjustWindowRectExForDpi">();
  RECT r{0, 0, MulDiv(clientWidth_, dpi, 96), MulDiv(clientHeight_, dpi, 96)};
  if (!adjustForDpi || !adjustForDpi(&r, WindowStyle(), FALSE, WindowExStyle(), dpi)) {
    AdjustWindowRectEx(&r, WindowStyle(), FALSE, WindowExStyle());
  }
  return SIZE{r.right - r.left, r.bottom - r.top};
}

HWND TForm::CreateHandle(HWND, const RECT&) {
  dpi_ = ScreenDpi();
  RECT r{0, 0, Scaled(clientWidth_), Scaled(clientHeight_)};
  AdjustWindowRectEx(&r, WindowStyle(), FALSE, WindowExStyle());
  // The design place, scaled with the density, as long as the whole window fits there
  // on its monitor; a dense display or a small screen would otherwise push the lower
  // part, with the main button, under the taskbar or off the screen.
  RECT bounds{Scaled(Left()), Scaled(Top()), Scaled(Left()) + (r.right - r.left),
              Scaled(Top()) + (r.bottom - r.top)};
  bounds = FitIntoWorkArea(bounds, WorkAreaSeam()(bounds));
  // Owned by the application window: no taskbar button of its own.
  TApplicationHost* host = ApplicationHost();
  HWND hwnd = CreateOwnWindow(windowClassName_.c_str(), 0, WindowStyle(), WindowExStyle(),
                              host ? host->Handle() : nullptr, bounds);
  // Opened on a monitor of another density than the system's (Windows 10 and later): the
  // controls, made next, take that one, and the window the size that goes with it.
  const int monitorDpi = hwnd ? WindowDpi(hwnd) : dpi_;
  if (monitorDpi != dpi_) {
    dpi_ = monitorDpi;
    const SIZE size = WindowSizeAt(dpi_);
    PlaceAt(RECT{bounds.left, bounds.top, bounds.left + size.cx, bounds.top + size.cy});
    // The rule of the first placement: the whole window inside its monitor's work area.
    RECT outer{};
    GetWindowRect(hwnd, &outer);
    const RECT fitted = FitIntoWorkArea(outer, WorkAreaSeam()(outer));
    if (!EqualRect(&fitted, &outer)) {
      SetWindowPos(hwnd, nullptr, fitted.left, fitted.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  return hwnd;
}

void TForm::PlaceAt(const RECT& outer) {
  SetWindowPos(Handle(), nullptr, outer.left, outer.top, outer.right - outer.left,
               outer.bottom - outer.top, SWP_NOZORDER | SWP_NOACTIVATE);
  // The frame the window really has may not be the one asked for.
  RECT client{}, now{};
  if (!GetClientRect(Handle(), &client) || !GetWindowRect(Handle(), &now)) return;
  const int dx = Scaled(clientWidth_) - client.right;
  const int dy = Scaled(clientHeight_) - client.bottom;
  if (dx == 0 && dy == 0) return;
  SetWindowPos(Handle(), nullptr, 0, 0, now.right - now.left + dx, now.bottom - now.top + dy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::ChangeDpi(int dpi, const RECT& suggested) {
  if (dpi <= 0) return;
  dpi_ = dpi;
  // Where Windows suggests, even across monitors or partly off the screen: under the
  // pointer while the window is dragged, where the user parked it when only the scale
  // changed. The work-area rule is the first placement's only.
  PlaceAt(suggested);
  // Containers before what they hold (the description lists them first).
  for (TComponent* c : Components()) c->DpiChanged();
  // Every window has its font at the new density now; the old ones can go.
  fonts_.KeepOnly(dpi);
  UpdateTooltipFont();
  UpdateHintAreas();
  RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void TForm::HandleCreated() {
  HICON icon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
  if (icon) {
    SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  }
  CreateChildWindows();
  for (TComponent* c : Components()) {
    if (c->Name() == activeControlName_) activeControl_ = dynamic_cast<TControl*>(c);
  }
}

void TForm::CreateChildWindows() {
  CreateChildWindowsOf(this);
  // Anything not placed in a container of the form still gets its window.
  for (TComponent* c : Components()) {
    if (auto* control = dynamic_cast<TControl*>(c)) control->HandleNeeded();
  }
  AddHints();
}

// A new child window goes below its siblings, and the dialog manager walks them in that
// order: made in tab order, then the rest as described, each container's children stand
// where Tab expects them, with nothing to reorder afterwards.
void TForm::CreateChildWindowsOf(TControl* container) {
  std::vector<TControl*> children;
  for (TComponent* c : Components()) {
    auto* control = dynamic_cast<TControl*>(c);
    if (control && control->Parent() == container) children.push_back(control);
  }
  std::stable_sort(children.begin(), children.end(), [](TControl* a, TControl* b) {
    const bool aOrdered = a->TabOrder() >= 0, bOrdered = b->TabOrder() >= 0;
    if (aOrdered != bOrdered) return aOrdered;
    return aOrdered && a->TabOrder() < b->TabOrder();
  });
  for (TControl* control : children) control->HandleNeeded();
  for (TControl* control : children) CreateChildWindowsOf(control);
}

void TForm::AddHints() {
  // No owner: Wine keeps an owned topmost tooltip above its owner and then cannot give
  // the form its topmost place back after a message box has lifted it.
  tooltip_.reset(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                 WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr));
  if (!tooltip_) return;
  UpdateTooltipFont();
  for (TComponent* c : Components()) {
    auto* control = dynamic_cast<TControl*>(c);
    if (!control || !control->ShowHint() || control->Hint().empty() || !control->Handle()) continue;
    TTTOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.lpszText = const_cast<wchar_t*>(control->Hint().c_str());
    ti.uId = reinterpret_cast<UINT_PTR>(control->Handle());
    if (control->TakesMouse()) {
      ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
      ti.hwnd = Handle();
    } else {
      // A rectangle of the parent, whose mouse messages the tooltip watches: it stays in
      // place while the control is hidden and shown again (the blinking colon).
      ti.uFlags = TTF_SUBCLASS;
      ti.hwnd = GetParent(control->Handle());
      ti.rect = HintArea(*control);
      hintAreas_.push_back({control, ti.rect});
    }
    SendMessageW(tooltip_.get(), TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
  }
}

void TForm::UpdateTooltipFont() {
  // The tooltip's own font (the system's status font) at the form's density; the tip's
  // width follows its text in that font.
  if (!tooltip_) return;
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return;
  LOGFONTW lf = metrics.lfStatusFont;
  lf.lfHeight = MulDiv(lf.lfHeight, Dpi(), SystemDpi());
  UniqueFont font(CreateFontIndirectW(&lf));
  if (!font) return;
  SendMessageW(tooltip_.get(), WM_SETFONT, reinterpret_cast<WPARAM>(font.get()), FALSE);
  tooltipFont_ = std::move(font);
}

RECT TForm::HintArea(const TControl& control) const {
  RECT r{0, 0, 0, 0};
  if (!control.Handle() || !HintAreaLive(control)) return r;
  GetWindowRect(control.Handle(), &r);
  MapWindowPoints(nullptr, GetParent(control.Handle()), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void TForm::OwnedControlChanged(TControl*) { UpdateHintAreas(); }

void TForm::UpdateHintAreas() {
  if (!tooltip_) return;
  bool gone = false;
  for (THintArea& area : hintAreas_) {
    const RECT wanted = HintArea(*area.control);
    if (EqualRect(&wanted, &area.rect)) continue;
    TTTOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.hwnd = GetParent(area.control->Handle());
    ti.uId = reinterpret_cast<UINT_PTR>(area.control->Handle());
    ti.rect = wanted;
    SendMessageW(tooltip_.get(), TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
    area.rect = wanted;
    gone = gone || IsRectEmpty(&wanted);
  }
  // A hint that was showing over an area that went must not stay behind.
  if (gone) SendMessageW(tooltip_.get(), TTM_POP, 0, 0);
}

void TForm::Show() {
  HandleNeeded();
  ShowWindow(Handle(), SW_SHOWNORMAL);
  RestoreTopmost();
  SetForegroundWindow(Handle());
  if (activeControl_ && activeControl_->CanFocus()) activeControl_->SetFocus();
  UpdateWindow(Handle());
}

void TForm::SetActiveControl(TControl* control) {
  activeControl_ = control;
  if (!control || !control->Handle()) return;
  lastFocus_ = control->Handle();
  if (Handle() && GetActiveWindow() == Handle() && control->CanFocus()) control->SetFocus();
}

void TForm::RestoreTopmost() {
  if (stayOnTop_ && Handle()) {
    SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

bool TForm::PreTranslateMessage(MSG& msg) {
  HWND form = Handle();
  if (!form || (msg.hwnd != form && !IsChild(form, msg.hwnd))) return false;
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
    // The first control that takes Esc has it (the cancel button); otherwise nothing.
    if (NoModifiers()) {
      for (TComponent* c : Components()) {
        auto* control = dynamic_cast<TControl*>(c);
        if (control && control->DialogKey(VK_ESCAPE)) break;
      }
    }
    return true;
  }
  if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
    // One press per stroke: a held key repeats (bit 30, the key was already down), and
    // the repeats must not press the button that the first stroke brought the focus to.
    const bool repeated = (msg.lParam & (1 << 30)) != 0;
    if (!repeated) {
      if (TControl* focused = FromHandle(GetFocus())) focused->DialogKey(VK_RETURN);
    }
    return true;
  }
  if (msg.message == WM_KEYDOWN && (msg.wParam == VK_LEFT || msg.wParam == VK_UP ||
                                    msg.wParam == VK_RIGHT || msg.wParam == VK_DOWN)) {
    // Radio buttons go round their group; the dialog manager stops at its ends.
    TControl* focused = FromHandle(GetFocus());
    if (focused && focused->DialogKey(msg.wParam)) return true;
  }
  return IsDialogMessageW(form, &msg) != FALSE;
}

LRESULT TForm::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  if (ReflectMessage(msg, wp, lp, result)) return result;
  switch (msg) {
    case WM_ERASEBKGND: {
      RECT rc;
      GetClientRect(Handle(), &rc);
      FillRect(reinterpret_cast<HDC>(wp), &rc, ButtonFaceBrush());
      return 1;
    }
    case WM_THEMECHANGED:
      // Windows sends this one to every window, the controls included: only the form's
      // own drawing is left to renew.
      RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      break;
    case WM_SETTINGCHANGE:
      // The formats first, whichever window of the program hears of the change first: the
      // controls told below draw with them.
      rtl::RefreshFormatSettings();
      [[fallthrough]];
    case WM_SYSCOLORCHANGE: {
      // Windows tells only the top-level windows; every control, the common controls among
      // them, must hear it from here to drop what it keeps of the old colours.
      const MSG message{Handle(), msg, wp, lp, 0, {}};
      EnumChildWindows(Handle(), ForwardToChild, reinterpret_cast<LPARAM>(&message));
      if (msg != WM_SETTINGCHANGE) {
        RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
      }
      break;
    }
    case WM_DPICHANGED:
      // The new density from the message itself: a query may still tell the old one.
      if (lp) ChangeDpi(LOWORD(wp), *reinterpret_cast<const RECT*>(lp));
      return 0;
    case kGetDpiScaledSize:
      // The exact client area at the new density, so that a trip there and back leaves
      // the window as it was.
      if (lp) {
        *reinterpret_cast<SIZE*>(lp) = WindowSizeAt(static_cast<int>(wp));
        return TRUE;
      }
      return FALSE;
    case WM_SYSCOMMAND:
      // Minimising the main window minimises the application (the tray takes over).
      if ((wp & 0xFFF0) == SC_MINIMIZE) {
        if (TApplicationHost* host = HostOfMainForm()) {
          host->Minimize();
          return 0;
        }
      }
      break;
    case WM_ENDSESSION:
      if (wp) SessionEnding();
      break;
    case WM_CLOSE:
      if (TApplicationHost* host = HostOfMainForm()) {
        host->Terminate();
        return 0;
      }
      break;
    case WM_ACTIVATE:
      if (LOWORD(wp) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(Handle(), focus)) lastFocus_ = focus;
      } else {
        HWND target = lastFocus_ && IsWindow(lastFocus_) && IsWindowVisible(lastFocus_) ? lastFocus_
                      : activeControl_ && activeControl_->CanFocus() ? activeControl_->Handle()
                                                                     : nullptr;
        if (target) ::SetFocus(target);
        return 0;
      }
      break;
    default:
      break;
  }
  return DefaultProc(msg, wp, lp);
}

}  // namespace vcl
