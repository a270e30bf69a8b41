#include "lib/vcl/Controls.h"

#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

#include "lib/rtl/SysUtils.h"
#include "lib/vcl/SystemDlls.h"
#include "lib/vcl/WindowClass.h"

namespace vcl {

namespace {
int g_dpiOverride = 0;

// Every control object alive, sorted: FromHandle, asked at every colour and draw message
// a parent gets, tells one of ours from whatever another window's user data holds
// without sending the window a message. Controls may live on more than one thread (a
// test's), hence the lock. Made before any code runs, gone after every other static
// object, controls included.
struct LiveControls {
  SRWLOCK lock = SRWLOCK_INIT;
  std::vector<TControl*> sorted;  // by std::less: addresses of unrelated objects
};
constinit LiveControls g_live;

class ExclusiveLock {
 public:
  explicit ExclusiveLock(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
  ~ExclusiveLock() { ReleaseSRWLockExclusive(&lock_); }
  ExclusiveLock(const ExclusiveLock&) = delete;
  ExclusiveLock& operator=(const ExclusiveLock&) = delete;

 private:
  SRWLOCK& lock_;
};
}  // namespace

int SystemDpi() {
  static const int dpi = [] {
    UniqueWindowDC dc = GetDCScoped(nullptr);
    int value = dc ? GetDeviceCaps(dc.get(), LOGPIXELSY) : 96;
    return value > 0 ? value : 96;
  }();
  return dpi;
}

int ScreenDpi() { return g_dpiOverride > 0 ? g_dpiOverride : SystemDpi(); }

namespace {
// Looked up as the program starts: Windows before 10 1607 has no GetDpiForWindow, before
// 8.1 no per-monitor density at all. shcore, which the program does not load otherwise,
// only where it is needed. Both are declared only for programs that need those Windows,
// hence the types spelled out.
DpiQueries LookUpDpiQueries() {
  DpiQueries found{SystemFunction<decltype(DpiQueries::forWindow), L"user32.dll",
                                  "GetDpiForWindow">(),
                   nullptr};
  if (!found.forWindow) {
    found.forMonitor = SystemFunction<decltype(DpiQueries::forMonitor), L"shcore.dll",
                                      "GetDpiForMonitor">();
  }
  return found;
}
DpiQueries g_dpiQueries = LookUpDpiQueries();
}  // namespace

DpiQueries& DpiQuerySeam() { return g_dpiQueries; }

int WindowDpi(HWND hwnd) {
  if (g_dpiOverride > 0) return g_dpiOverride;
  if (!hwnd) return SystemDpi();
  const DpiQueries& ask = DpiQuerySeam();
  UINT dpi = ask.forWindow ? ask.forWindow(hwnd) : 0;
  if (dpi == 0 && ask.forMonitor) {
    UINT dpiX = 0;
    HMONITOR monitor = MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST);
    if (FAILED(ask.forMonitor(monitor, 0 /* MDT_EFFECTIVE_DPI */, &dpiX, &dpi))) dpi = 0;
  }
  return dpi > 0 ? static_cast<int>(dpi) : SystemDpi();
}

int& DpiOverride() { return g_dpiOverride; }

InputTimingSeam SystemInputTiming() {
  return {[] { return static_cast<std::uint32_t>(GetMessageTime()); },
          [] { return static_cast<unsigned>(GetDoubleClickTime()); },
          [] { return SIZE{GetSystemMetrics(SM_CXDOUBLECLK), GetSystemMetrics(SM_CYDOUBLECLK)}; }};
}

InputTimingSeam& InputTiming() {
  static InputTimingSeam seam = SystemInputTiming();
  return seam;
}

SysColorFn& SysColorSeam() {
  static SysColorFn fn = [](int index) { return GetSysColor(index); };
  return fn;
}

COLORREF SysColor(int index) { return SysColorSeam()(index); }

HBRUSH SysColorBrush(int index) {
  const COLORREF colour = SysColor(index);
  if (colour == GetSysColor(index)) return GetSysColorBrush(index);
  struct Made {
    COLORREF colour;
    UniqueBrush brush;
  };
  // One for each system colour index (COLOR_SCROLLBAR 0 ... COLOR_MENUBAR 30).
  static Made made[COLOR_MENUBAR + 1];
  if (index < 0 || index > COLOR_MENUBAR) return GetSysColorBrush(index);
  Made& slot = made[index];
  if (!slot.brush || slot.colour != colour) {
    slot.brush.reset(CreateSolidBrush(colour));
    slot.colour = colour;
  }
  // Without a brush of its own the system's keeps the control painted.
  return slot.brush ? slot.brush.get() : GetSysColorBrush(index);
}

HighContrastFn& HighContrastSeam() {
  static HighContrastFn fn = [] {
    HIGHCONTRASTW info{};
    info.cbSize = sizeof(info);
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(info), &info, 0) &&
           (info.dwFlags & HCF_HIGHCONTRASTON) != 0;
  };
  return fn;
}

HBRUSH ButtonFaceBrush() { return SysColorBrush(COLOR_BTNFACE); }

TControl::TControl(TComponent* owner) : TComponent(owner) {
  ExclusiveLock hold(g_live.lock);
  g_live.sorted.insert(
      std::lower_bound(g_live.sorted.begin(), g_live.sorted.end(), this, std::less<>()), this);
}

HFONT CreateFontAtDpi(const TFont& f, int dpi) {
  return CreateFontW(MulDiv(f.Height, dpi, 96), 0, 0, 0, f.Bold ? FW_BOLD : FW_NORMAL, FALSE,
                     FALSE, FALSE, f.Charset, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, f.Name.c_str());
}

HFONT TFontCache::Get(const TFont& font, int dpi) {
  UniqueFont& slot = fonts_[Key{font.Name, font.Height, font.Bold, font.Charset, dpi}];
  if (!slot) slot.reset(CreateFontAtDpi(font, dpi));
  return slot.get();
}

void TFontCache::KeepOnly(int dpi) {
  for (auto it = fonts_.begin(); it != fonts_.end();) {
    it = std::get<4>(it->first) == dpi ? std::next(it) : fonts_.erase(it);
  }
}

TControl::~TControl() {
  DestroyHandle();
  ExclusiveLock hold(g_live.lock);
  auto it = std::lower_bound(g_live.sorted.begin(), g_live.sorted.end(), this, std::less<>());
  if (it != g_live.sorted.end() && *it == this) g_live.sorted.erase(it);
}

void TControl::DestroyHandle() {
  // The window goes before the members (its font among them), as it went when made.
  if (!hwnd_) return;
  ChildWindowsGoing();
  if (subclassed_) comctl32::RemoveWindowSubclass(hwnd_.get(), SubclassProc, 0);
  if (subclassed_ || unheard_) SetWindowLongPtrW(hwnd_.get(), GWLP_USERDATA, 0);
  subclassed_ = unheard_ = false;
  DestroyBoundWindow();
}

void TControl::ChildWindowsGoing() {
  std::vector<TControl*> children;
  {
    AcquireSRWLockShared(&g_live.lock);
    for (TControl* c : g_live.sorted) {
      if (c->parent_ == this && c->unheard_ && c->hwnd_) children.push_back(c);
    }
    ReleaseSRWLockShared(&g_live.lock);
  }
  for (TControl* child : children) {
    // Windows destroys a window's children with it; their procedures are the system's,
    // so nothing else tells these controls, and none may destroy the handle later.
    child->ChildWindowsGoing();
    child->unheard_ = false;
    child->WindowGone();
  }
}

void TControl::SetBounds(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  if (hwnd_) {
    RECT r = ScaledBounds();
    SetWindowPos(hwnd_.get(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    TellOwner();
  }
}

void TControl::SetCaption(const std::wstring& caption) {
  if (caption == caption_ && hwnd_) return;
  caption_ = caption;
  if (hwnd_) SetWindowTextW(hwnd_.get(), caption_.c_str());
  CaptionChanged();
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  if (hwnd_) {
    ShowWindow(hwnd_.get(), visible ? SW_SHOWNA : SW_HIDE);
    TellOwner();
  }
}

void TControl::TellOwner() {
  if (auto* owner = dynamic_cast<TControl*>(Owner())) owner->OwnedControlChanged(this);
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (hwnd_) EnableWindow(hwnd_.get(), enabled);
}

void TControl::SetTabStop(bool on) {
  tabStop_ = on;
  if (hwnd_) {
    LONG_PTR style = GetWindowLongPtrW(hwnd_.get(), GWL_STYLE);
    style = on ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
    SetWindowLongPtrW(hwnd_.get(), GWL_STYLE, style);
  }
}

const TFont& TControl::Font() const {
  if (parentFont_ && parent_) return parent_->Font();
  return font_;
}

void TControl::SetFont(const TFont& font) {
  font_ = font;
  parentFont_ = false;
  fontHandle_.reset();
  if (hwnd_) {
    SendMessageW(hwnd_.get(), WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), TRUE);
    CaptionChanged();
  }
}

HFONT TControl::FontHandle() {
  const int dpi = Dpi();
  if (TFontCache* cache = FontCache()) return cache->Get(Font(), dpi);
  if (!fontHandle_ || fontDpi_ != dpi) {
    fontHandle_.reset(CreateFontAtDpi(Font(), dpi));
    fontDpi_ = dpi;
  }
  return fontHandle_.get();
}

RECT TControl::ScaledBounds() const {
  return RECT{Scaled(left_), Scaled(top_), Scaled(left_ + width_), Scaled(top_ + height_)};
}

HWND TControl::ParentWindow() const { return parent_ ? parent_->Handle() : parentWindow_; }

DWORD TControl::BaseStyle() const {
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
  if (visible_) style |= WS_VISIBLE;
  if (tabStop_) style |= WS_TABSTOP;
  if (!enabled_) style |= WS_DISABLED;
  return style;
}

void TControl::HandleNeeded() {
  if (hwnd_) return;
  if (parent_) parent_->HandleNeeded();
  HWND hwnd = CreateHandle(ParentWindow(), ScaledBounds());
  if (!hwnd) rtl::RaiseLastOSError(L"cannot create the window of " + Name());
  // The caption came with CreateWindowEx.
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
  HandleCreated();
  CaptionChanged();
}

bool TControl::CanFocus() const {
  for (const TControl* c = this; c; c = c->parent_) {
    if (!c->visible_ || !c->enabled_) return false;
  }
  return static_cast<bool>(hwnd_);
}

void TControl::SetFocus() {
  if (hwnd_) ::SetFocus(hwnd_.get());
}

void TControl::Repaint() {
  if (hwnd_) {
    RedrawWindow(hwnd_.get(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }
}

void TControl::DpiChanged() {
  if (!hwnd_) return;
  const RECT r = ScaledBounds();
  SetWindowPos(hwnd_.get(), nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageW(hwnd_.get(), WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
  CaptionChanged();
  InvalidateRect(hwnd_.get(), nullptr, TRUE);
}

TControl* TControl::FromHandle(HWND hwnd) {
  // Our windows hold their object in the user data (own classes from WM_NCCREATE, system
  // controls from their creation). Another window's user data may hold anything, even
  // the address of a control of ours: it counts only if that control is alive and this
  // is its window. Only windows of this thread, whose controls this thread alone changes.
  if (!hwnd || GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId()) return nullptr;
  auto* held = reinterpret_cast<TControl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!held) return nullptr;
  AcquireSRWLockShared(&g_live.lock);
  const bool ours =
      std::binary_search(g_live.sorted.begin(), g_live.sorted.end(), held, std::less<>()) &&
      held->Handle() == hwnd;
  ReleaseSRWLockShared(&g_live.lock);
  return ours ? held : nullptr;
}

bool TControl::ReflectMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
  switch (msg) {
    case WM_COMMAND: {
      TControl* child = FromHandle(reinterpret_cast<HWND>(lp));
      if (child && lp != 0 && child->OnCommand(HIWORD(wp))) {
        result = 0;
        return true;
      }
      return false;
    }
    case WM_NOTIFY: {
      auto* hdr = reinterpret_cast<NMHDR*>(lp);
      TControl* child = hdr ? FromHandle(hdr->hwndFrom) : nullptr;
      return child && child->OnNotify(hdr, result);
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
      TControl* child = FromHandle(reinterpret_cast<HWND>(lp));
      HBRUSH brush = nullptr;
      if (child && child->OnCtlColor(reinterpret_cast<HDC>(wp), brush)) {
        result = reinterpret_cast<LRESULT>(brush);
        return true;
      }
      return false;
    }
    case WM_DRAWITEM: {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      TControl* child = dis ? FromHandle(dis->hwndItem) : nullptr;
      if (child && child->OnDrawItem(dis)) {
        result = TRUE;
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

bool TControl::SetProperty(const std::wstring& name, const TPropValue& value) {
  using C = TControl;
  using V = TPropValue;
  static const TPropertyRow<TControl> kProperties[] = {
      {L"Left", [](C& c, const V& v) { c.left_ = v.AsInt(); }},
      {L"Top", [](C& c, const V& v) { c.top_ = v.AsInt(); }},
      {L"Width", [](C& c, const V& v) { c.width_ = v.AsInt(); }},
      {L"Height", [](C& c, const V& v) { c.height_ = v.AsInt(); }},
      {L"Caption", [](C& c, const V& v) { c.caption_ = v.AsString(); }},
      {L"Visible", [](C& c, const V& v) { c.visible_ = v.AsBool(); }},
      {L"Enabled", [](C& c, const V& v) { c.enabled_ = v.AsBool(); }},
      {L"Hint", [](C& c, const V& v) { c.hint_ = v.AsString(); }},
      {L"ShowHint", [](C& c, const V& v) { c.showHint_ = v.AsBool(); }},
      {L"ParentShowHint", IgnoreBool},
      {L"TabOrder", [](C& c, const V& v) { c.tabOrder_ = v.AsInt(); }},
      {L"TabStop", [](C& c, const V& v) { c.tabStop_ = v.AsBool(); }},
      {L"ParentFont", [](C& c, const V& v) { c.parentFont_ = v.AsBool(); }},
      {L"Font.Name",
       [](C& c, const V& v) {
         c.font_.Name = v.AsString();
         c.parentFont_ = false;
       }},
      {L"Font.Height",
       [](C& c, const V& v) {
         c.font_.Height = v.AsInt();
         c.parentFont_ = false;
       }},
      {L"Font.Charset",
       [](C& c, const V& v) {
         const std::wstring& cs = v.AsIdent();
         if (cs == L"RUSSIAN_CHARSET") c.font_.Charset = RUSSIAN_CHARSET;
         else if (cs == L"DEFAULT_CHARSET") c.font_.Charset = DEFAULT_CHARSET;
         else if (cs == L"ANSI_CHARSET") c.font_.Charset = ANSI_CHARSET;
         else throw rtl::Exception(L"unknown charset " + cs);
         c.parentFont_ = false;
       }},
      {L"Font.Color",
       [](C&, const V& v) {
         if (v.AsIdent() != L"clWindowText") {
           throw rtl::Exception(L"only clWindowText is supported");
         }
       }},
      {L"Font.Style",
       [](C& c, const V& v) {
         if (v.kind != TPropValue::Kind::Set) throw rtl::Exception(L"expected a set");
         c.font_.Bold = false;
         for (const auto& item : v.items) {
           if (item == L"fsBold") c.font_.Bold = true;
           else throw rtl::Exception(L"unknown font style " + item);
         }
         c.parentFont_ = false;
       }},
  };
  return SetPropertyFrom(kProperties, *this, name, value) || TComponent::SetProperty(name, value);
}

bool TControl::SetEvent(const std::wstring& name, TNotifyEvent handler) {
  static const TEventRow<TControl> kEvents[] = {{L"OnClick", &TControl::OnClick}};
  return SetEventFrom(kEvents, *this, name, handler) ||
         TComponent::SetEvent(name, std::move(handler));
}

HWND TControl::CreateOwnWindow(const wchar_t* className, UINT classStyle, DWORD style,
                               DWORD exStyle, HWND parentWindow, const RECT& b) {
  HMENU id = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId_)) : nullptr;
  return CreateBoundWindow(className, classStyle, nullptr, exStyle, caption_.c_str(), style,
                           b.left, b.top, b.right - b.left, b.bottom - b.top, parentWindow, id);
}

HWND TControl::CreateSystemWindow(const wchar_t* className, DWORD style, DWORD exStyle,
                                  HWND parentWindow, const RECT& b, TMessages messages) {
  HWND hwnd = CreateWindowExW(exStyle, className, caption_.c_str(), style, b.left, b.top,
                              b.right - b.left, b.bottom - b.top, parentWindow,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId_)),
                              GetModuleHandleW(nullptr), nullptr);
  if (hwnd) {
    hwnd_.reset(hwnd);
    if (messages == TMessages::SystemOnly && parent_) {
      unheard_ = true;
    } else {
      subclassed_ =
          comctl32::SetWindowSubclass(hwnd, SubclassProc, 0, reinterpret_cast<DWORD_PTR>(this));
    }
    // Found by FromHandle while the control knows its window is there. The system's
    // controls leave the user data to the program that made them.
    if (subclassed_ || unheard_) {
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
  }
  return hwnd;
}

LRESULT TControl::WndProc(UINT msg, WPARAM wp, LPARAM lp) { return DefaultProc(msg, wp, lp); }

LRESULT TControl::DefaultProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (subclassed_) return comctl32::DefSubclassProc(hwnd_.get(), msg, wp, lp);
  return DefWindowProcW(hwnd_.get(), msg, wp, lp);
}

LRESULT TControl::HandleMessage(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_DESTROY) ChildWindowsGoing();
  return WndProc(msg, wp, lp);
}

LRESULT CALLBACK TControl::SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                        DWORD_PTR ref) {
  auto* self = reinterpret_cast<TControl*>(ref);
  if (msg == WM_NCDESTROY) {
    comctl32::RemoveWindowSubclass(hwnd, SubclassProc, 0);
    self->subclassed_ = false;
    self->WindowGone();
    return comctl32::DefSubclassProc(hwnd, msg, wp, lp);
  }
  if (msg == WM_DESTROY) self->ChildWindowsGoing();
  return Guarded([&] { return self->WndProc(msg, wp, lp); });
}

}  // namespace vcl
