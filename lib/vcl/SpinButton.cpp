#include "lib/vcl/SpinButton.h"

#include <vsstyle.h>
#include <windowsx.h>

#include <algorithm>

#include "lib/rtl/SysUtils.h"
#include "lib/vcl/PaintBuffer.h"
#include "lib/vcl/SpinGlyphs.h"

namespace vcl {

namespace {
const wchar_t kClassName[] = L"TishannikSpinButton";
constexpr UINT_PTR kRepeatTimer = 1;

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
// Glyphs are a few pixels across; the limit keeps bad data from asking for a huge bitmap.
constexpr int kMaxGlyphSide = 256;

[[noreturn]] void BadGlyph(const wchar_t* why) {
  throw rtl::Exception(std::wstring(L"Invalid glyph bitmap: ") + why);
}

std::uint32_t ReadU32(const std::uint8_t* data, std::size_t at) {
  return static_cast<std::uint32_t>(data[at]) | static_cast<std::uint32_t>(data[at + 1]) << 8 |
         static_cast<std::uint32_t>(data[at + 2]) << 16 |
         static_cast<std::uint32_t>(data[at + 3]) << 24;
}

std::uint16_t ReadU16(const std::uint8_t* data, std::size_t at) {
  return static_cast<std::uint16_t>(data[at] | data[at + 1] << 8);
}

// Clears a flag however the scope is left.
class ScopedFlag {
 public:
  explicit ScopedFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~ScopedFlag() { flag_ = false; }
  ScopedFlag(const ScopedFlag&) = delete;
  ScopedFlag& operator=(const ScopedFlag&) = delete;

 private:
  bool& flag_;
};
}  // namespace

TSpinButton::TSpinButton(TComponent* owner) : TControl(owner) {
  // Arrows of our own, so that a spin button without glyphs from the form is usable.
  upGlyph_ = LoadGlyph(kSpinUpGlyph, sizeof kSpinUpGlyph);
  downGlyph_ = LoadGlyph(kSpinDownGlyph, sizeof kSpinDownGlyph);
}

TSpinButton::TGlyph TSpinButton::LoadGlyph(const std::uint8_t* file, std::size_t size) {
  if (size < kFileHeaderSize + kInfoHeaderSize) BadGlyph(L"too short");
  if (file[0] != 'B' || file[1] != 'M') BadGlyph(L"not a BMP file");
  const std::uint32_t pixelOffset = ReadU32(file, 10);
  const std::uint32_t infoSize = ReadU32(file, 14);
  if (infoSize < kInfoHeaderSize || infoSize > size - kFileHeaderSize) {
    BadGlyph(L"bad info header");
  }
  const auto width = static_cast<std::int32_t>(ReadU32(file, 18));
  const auto rawHeight = static_cast<std::int32_t>(ReadU32(file, 22));
  const std::uint16_t planes = ReadU16(file, 26);
  const std::uint16_t bitsPerPixel = ReadU16(file, 28);
  const std::uint32_t compression = ReadU32(file, 30);
  if (planes != 1) BadGlyph(L"bad info header");
  if ((bitsPerPixel != 24 && bitsPerPixel != 32) || compression != BI_RGB) {
    BadGlyph(L"only uncompressed 24 or 32 bits per pixel");
  }
  if (width < 1 || width > kMaxGlyphSide || rawHeight == 0 || rawHeight < -kMaxGlyphSide ||
      rawHeight > kMaxGlyphSide) {
    BadGlyph(L"size out of range");
  }
  const bool topDown = rawHeight < 0;
  const int height = topDown ? -rawHeight : rawHeight;
  const std::size_t bytesPerPixel = bitsPerPixel / 8;
  const std::size_t stride = (static_cast<std::size_t>(width) * bitsPerPixel + 31) / 32 * 4;
  if (pixelOffset < kFileHeaderSize + infoSize || pixelOffset > size ||
      size - pixelOffset < stride * height) {
    BadGlyph(L"pixel data cut short");
  }

  TGlyph glyph;
  glyph.pixels.resize(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    const std::size_t fileRow = topDown ? y : height - 1 - y;
    const std::uint8_t* source = file + pixelOffset + fileRow * stride;
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* p = source + x * bytesPerPixel;
      // Alpha is dropped: the transparent colour is matched on red, green and blue only.
      glyph.pixels[static_cast<std::size_t>(y) * width + x] =
          static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[0];
    }
  }
  const std::uint32_t corner = glyph.pixels[static_cast<std::size_t>(height - 1) * width];
  glyph.transparent = RGB((corner >> 16) & 0xFF, (corner >> 8) & 0xFF, corner & 0xFF);
  glyph.width = width;
  glyph.height = height;
  if (!glyph.Prepare(1, GetSysColor(COLOR_BTNTEXT))) {
    rtl::RaiseLastOSError(L"Cannot create the glyph bitmap");
  }
  return glyph;
}

bool TSpinButton::TGlyph::Prepare(int factor, COLORREF ink) {
  if (scale == factor && colour == ink && bitmap) return true;
  const int w = width * factor;
  const int h = height * factor;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  UniqueBitmap made(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!made || !bits) return false;
  // Pixel for pixel: each glyph pixel becomes a factor x factor square, in the ink where
  // the glyph is not transparent and in a key colour (any other than the ink) where it
  // is, so the edges stay sharp and the transparent part stays exact.
  const COLORREF keyColour = ink ^ 0x00FFFFFF;
  const auto dibPixel = [](COLORREF c) {
    return static_cast<std::uint32_t>(GetRValue(c)) << 16 |
           static_cast<std::uint32_t>(GetGValue(c)) << 8 | GetBValue(c);
  };
  const std::uint32_t inkPixel = dibPixel(ink);
  const std::uint32_t keyPixel = dibPixel(keyColour);
  const std::uint32_t clear = dibPixel(transparent);
  auto* out = static_cast<std::uint32_t*>(bits);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const std::size_t at = static_cast<std::size_t>(y / factor) * width + x / factor;
      out[static_cast<std::size_t>(y) * w + x] = pixels[at] == clear ? keyPixel : inkPixel;
    }
  }
  bitmap = std::move(made);
  scale = factor;
  colour = ink;
  key = keyColour;
  return true;
}

int TSpinButton::GlyphScale(int dpi) { return std::max(1, (dpi + 48) / 96); }

void TSpinButton::DpiChanged() {
  TControl::DpiChanged();
  // Drawing makes the glyphs again at the new scale; the old ones go now.
  upGlyph_.bitmap.reset();
  downGlyph_.bitmap.reset();
}

void TSpinButton::ColorsChanged() {
  upGlyph_.bitmap.reset();
  downGlyph_.bitmap.reset();
  Invalidate();
}

void TSpinButton::SetUpGlyph(const std::vector<std::uint8_t>& bmpFile) {
  upGlyph_ = LoadGlyph(bmpFile.data(), bmpFile.size());
  Invalidate();
}

void TSpinButton::SetDownGlyph(const std::vector<std::uint8_t>& bmpFile) {
  downGlyph_ = LoadGlyph(bmpFile.data(), bmpFile.size());
  Invalidate();
}

namespace {
const std::vector<std::uint8_t>& GlyphBytes(const TPropValue& value, const wchar_t* name) {
  if (value.kind != TPropValue::Kind::Binary) {
    throw rtl::Exception(std::wstring(L"expected binary data for ") + name);
  }
  return value.bytes;
}
}  // namespace

bool TSpinButton::SetProperty(const std::wstring& name, const TPropValue& value) {
  using V = TPropValue;
  static const TPropertyRow<TSpinButton> kProperties[] = {
      {L"UpGlyph.Data",
       [](TSpinButton& s, const V& v) { s.SetUpGlyph(GlyphBytes(v, L"UpGlyph.Data")); }},
      {L"DownGlyph.Data",
       [](TSpinButton& s, const V& v) { s.SetDownGlyph(GlyphBytes(v, L"DownGlyph.Data")); }},
  };
  return SetPropertyFrom(kProperties, *this, name, value) || TControl::SetProperty(name, value);
}

bool TSpinButton::SetEvent(const std::wstring& name, TNotifyEvent handler) {
  static const TEventRow<TSpinButton> kEvents[] = {
      {L"OnUpClick", &TSpinButton::OnUpClick},
      {L"OnDownClick", &TSpinButton::OnDownClick},
  };
  return SetEventFrom(kEvents, *this, name, handler) ||
         TControl::SetEvent(name, std::move(handler));
}

HWND TSpinButton::CreateHandle(HWND parentWindow, const RECT& bounds) {
  // No CS_DBLCLKS: a quick double click is two clicks and steps twice. Never a tab
  // stop, whatever the description says: it cannot be worked from the keyboard.
  return CreateOwnWindow(kClassName, CS_HREDRAW | CS_VREDRAW,
                         BaseStyle() & ~static_cast<DWORD>(WS_TABSTOP), 0, parentWindow, bounds);
}

TSpinButton::THalf TSpinButton::HalfAt(POINT p) const {
  RECT client{};
  if (!Handle() || !GetClientRect(Handle(), &client)) return THalf::None;
  if (p.x < 0 || p.x >= client.right || p.y < 0 || p.y >= client.bottom) return THalf::None;
  // The lower button overlaps the upper one by a row and lies on top of it.
  return p.y >= client.bottom / 2 - 1 ? THalf::Down : THalf::Up;
}

void TSpinButton::Press(POINT p) {
  if (pressed_ != THalf::None) return;
  const THalf half = HalfAt(p);
  if (half == THalf::None) return;
  pressed_ = half;
  pointerOnPressed_ = true;
  repeating_ = false;
  // The release must reach us even off the control, to end the press.
  SetCapture(Handle());
  SetTimer(Handle(), kRepeatTimer, kFirstRepeatMs, nullptr);
  Invalidate();
}

void TSpinButton::TrackPointer(POINT p) {
  if (!trackingLeave_) {
    TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, Handle(), 0};
    trackingLeave_ = TrackMouseEvent(&track) != FALSE;
  }
  const THalf under = HalfAt(p);
  const bool onPressed = pressed_ != THalf::None && under == pressed_;
  if (under != hot_ || onPressed != pointerOnPressed_) {
    hot_ = under;
    pointerOnPressed_ = onPressed;
    Invalidate();
  }
}

void TSpinButton::Release(POINT p) {
  if (pressed_ == THalf::None) return;
  const THalf half = pressed_;
  const bool onPressed = HalfAt(p) == half;
  CancelPress();
  if (onPressed) Fire(half);
}

void TSpinButton::Repeat() {
  if (pressed_ == THalf::None) {
    KillTimer(Handle(), kRepeatTimer);
    return;
  }
  if (firing_) return;  // a handler that pumps messages must not be re-entered
  if (!repeating_) {
    repeating_ = true;
    SetTimer(Handle(), kRepeatTimer, kRepeatMs, nullptr);
  }
  // Off the half the timer keeps running, so that the repeats resume on return.
  if (pointerOnPressed_) Fire(pressed_);
}

void TSpinButton::CancelPress() {
  const bool wasPressed = pressed_ != THalf::None;
  // State first: releasing the capture sends WM_CAPTURECHANGED, which must find no press.
  pressed_ = THalf::None;
  pointerOnPressed_ = false;
  repeating_ = false;
  if (Handle()) {
    KillTimer(Handle(), kRepeatTimer);
    if (GetCapture() == Handle()) ReleaseCapture();
  }
  if (wasPressed) Invalidate();
}

void TSpinButton::Fire(THalf half) {
  const TNotifyEvent handler = half == THalf::Up ? OnUpClick : OnDownClick;
  if (!handler) return;
  ScopedFlag firing(firing_);
  FireEvent(
      [this, &handler](TObject* sender) {
        try {
          // The form's value and availability are read inside the guard too: they may fail.
          const std::wstring before = AccValue(0);
          const bool upBefore = StepAvailable(THalf::Up);
          const bool downBefore = StepAvailable(THalf::Down);
          handler(sender);
          // A step that the form refused changed nothing to announce.
          if (!AccessibleValue || AccValue(0) != before) {
            RaiseAccessibleEvent(Handle(), EVENT_OBJECT_VALUECHANGE);
          }
          if (StepAvailable(THalf::Up) != upBefore) {
            RaiseAccessibleEvent(Handle(), EVENT_OBJECT_STATECHANGE, 1);
          }
          if (StepAvailable(THalf::Down) != downBefore) {
            RaiseAccessibleEvent(Handle(), EVENT_OBJECT_STATECHANGE, 2);
          }
        } catch (...) {
          // Repeats off before the error is reported: the error box runs a message loop
          // in which the timer would otherwise fire the failing handler again and again.
          CancelPress();
          throw;
        }
      },
      this);
}

namespace {
const wchar_t kPressAction[] = L"Нажать";
}  // namespace

long TSpinButton::AccRole(int child) const {
  return child ? ROLE_SYSTEM_PUSHBUTTON : ROLE_SYSTEM_SPINBUTTON;
}

std::wstring TSpinButton::AccName(int child) const {
  switch (child) {
    case 1: return L"Больше";
    case 2: return L"Меньше";
    default: return accessibleName_;
  }
}

std::wstring TSpinButton::AccValue(int child) const {
  return !child && AccessibleValue ? AccessibleValue() : std::wstring();
}

long TSpinButton::AccState(int child) const {
  if (!child) return 0;
  const THalf half = child == 1 ? THalf::Up : THalf::Down;
  long state = PressedHalf() == half ? STATE_SYSTEM_PRESSED : 0;
  // A half whose step would do nothing must not sound as if it could be pressed.
  if (!StepAvailable(half)) state |= STATE_SYSTEM_UNAVAILABLE;
  return state;
}

RECT TSpinButton::AccRect(int child) const {
  RECT client{};
  GetClientRect(Handle(), &client);
  // The halves as HalfAt tells them apart: the row they share belongs to the lower one.
  const LONG split = std::max<LONG>(0, client.bottom / 2 - 1);
  if (child == 1) client.bottom = split;
  if (child == 2) client.top = split;
  return client;
}

std::wstring TSpinButton::AccDefaultAction(int child) const {
  return child ? kPressAction : std::wstring();
}

bool TSpinButton::AccDoDefaultAction(int child) {
  // Not from inside a step whose handler waits in a message loop: one step at a time.
  if (!child || firing_) return false;
  Fire(child == 1 ? THalf::Up : THalf::Down);
  return true;
}

int TSpinButton::AccNavigate(long direction, int from) const {
  if (from == 1 && (direction == NAVDIR_DOWN || direction == NAVDIR_NEXT)) return 2;
  if (from == 2 && (direction == NAVDIR_UP || direction == NAVDIR_PREVIOUS)) return 1;
  return 0;
}

int TSpinButton::AccChildAt(POINT client) const {
  switch (HalfAt(client)) {
    case THalf::Up: return 1;
    case THalf::Down: return 2;
    default: return 0;
  }
}

void TSpinButton::Invalidate() {
  if (Handle()) InvalidateRect(Handle(), nullptr, FALSE);
}

void TSpinButton::DrawHalf(HDC dc, HANDLE theme, const RECT& rect, THalf half, TGlyph& glyph) {
  const bool pressed = PressedHalf() == half;
  const bool enabled = IsWindowEnabled(Handle()) != FALSE;
  // The arrow in the text colour of the face it lies on: the theme's on a themed face,
  // the button text (grey text when disabled) on the classic button face.
  COLORREF ink = SysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  if (theme) {
    int state = PBS_NORMAL;
    if (!enabled) state = PBS_DISABLED;
    else if (pressed) state = PBS_PRESSED;
    else if (pressed_ == THalf::None && hot_ == half) state = PBS_HOT;
    uxtheme::DrawThemeBackground(theme, dc, BP_PUSHBUTTON, state, &rect, nullptr);
    ink = ThemeTextColor(theme, BP_PUSHBUTTON, state, ink, SysColor(COLOR_BTNFACE));
  } else {
    RECT frame = rect;
    DrawFrameControl(dc, &frame, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0));
  }
  // Without memory for the scaled glyph the button is drawn without it.
  if (!glyph.Prepare(GlyphScale(Dpi()), ink)) return;
  const int width = glyph.width * glyph.scale;
  const int height = glyph.height * glyph.scale;
  int x = rect.left + (rect.right - rect.left - width) / 2;
  int y = rect.top + (rect.bottom - rect.top - height) / 2;
  if (pressed && !theme) {
    ++x;  // the classic pushed look moves the face down and right
    ++y;
  }
  UniqueMemDC source(CreateCompatibleDC(dc));
  if (!source) return;
  UniqueSelection select = SelectScoped(source.get(), glyph.bitmap.get());
  // gdi32's own, which msimg32's TransparentBlt only passes on to: gdi32 is a KnownDLL,
  // always the system folder's, where msimg32 would be looked for beside the program.
  GdiTransparentBlt(dc, x, y, width, height, source.get(), 0, 0, width, height, glyph.key);
}

void TSpinButton::Draw(HDC dc) {
  RECT client{};
  GetClientRect(Handle(), &client);
  FillRect(dc, &client, SysColorBrush(COLOR_BTNFACE));
  UniqueTheme theme = OpenTheme(Handle(), L"BUTTON");
  const int split = client.bottom / 2;
  // The lower half is drawn last and overlaps the upper one by a row: one shared line.
  const RECT up{0, 0, client.right, split};
  const RECT down{0, split - 1, client.right, client.bottom};
  DrawHalf(dc, theme.get(), up, THalf::Up, upGlyph_);
  DrawHalf(dc, theme.get(), down, THalf::Down, downGlyph_);
}

LRESULT TSpinButton::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  if (HandlePaintMessage(Handle(), msg, wp, [this](HDC dc) { Draw(dc); }, result)) return result;
  if (accessible_.HandleMessage(Handle(), msg, wp, lp, result)) return result;
  const POINT point{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  switch (msg) {
    case WM_THEMECHANGED:
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
      ColorsChanged();
      return 0;
    case WM_MOUSEACTIVATE:
      // A click leaves the focus, and the active window, where they were.
      return MA_NOACTIVATE;
    case WM_SETFOCUS: {
      // Focus given by other means goes straight back to where it came from.
      HWND previous = reinterpret_cast<HWND>(wp);
      if (previous && IsWindow(previous)) ::SetFocus(previous);
      return 0;
    }
    case WM_LBUTTONDOWN:
      Press(point);
      return 0;
    case WM_MOUSEMOVE:
      TrackPointer(point);
      return 0;
    case WM_MOUSELEAVE:
      trackingLeave_ = false;
      if (hot_ != THalf::None) {
        hot_ = THalf::None;
        Invalidate();
      }
      return 0;
    case WM_LBUTTONUP:
      Release(point);
      return 0;
    case WM_TIMER:
      if (wp == kRepeatTimer) {
        Repeat();
        return 0;
      }
      break;
    case WM_CAPTURECHANGED:
      if (reinterpret_cast<HWND>(lp) != Handle()) CancelPress();
      return 0;
    case WM_CANCELMODE:
      CancelPress();
      return 0;
    case WM_ENABLE:
      if (!wp) CancelPress();
      Invalidate();
      return 0;
    case WM_SHOWWINDOW:
      if (!wp) CancelPress();
      break;
    default:
      break;
  }
  return DefaultProc(msg, wp, lp);
}

}  // namespace vcl
