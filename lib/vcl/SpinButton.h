// The spin button: an upper and a lower button in one control, each with a small
// glyph. A click fires OnUpClick or OnDownClick; holding the left mouse button repeats
// the event. It never takes the keyboard focus: a screen reader works it through the
// default actions of its two halves.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lib/vcl/Accessible.h"
#include "lib/vcl/Controls.h"

namespace vcl {

class TSpinButton : public TControl, private TAccessibleParts {
 public:
  enum class THalf { None, Up, Down };

  // The first repeat comes this long after the press, the next ones this far apart.
  static constexpr UINT kFirstRepeatMs = 400;
  static constexpr UINT kRepeatMs = 100;

  explicit TSpinButton(TComponent* owner);

  // A glyph is a .bmp file image (file header, info header, pixels; 24 or 32 bits
  // per pixel, uncompressed) used as a mask: the colour of its bottom-left pixel is
  // drawn transparent, every other pixel in the button's text colour, so that the arrows
  // stand out in every colour scheme. Bad data raises rtl::Exception and keeps the glyph
  // that was there. Until then the glyphs of SpinGlyphs.h are shown.
  void SetUpGlyph(const std::vector<std::uint8_t>& bmpFile);
  void SetDownGlyph(const std::vector<std::uint8_t>& bmpFile);

  // The half under a point of the client area (device pixels): the upper one is half
  // the height rounded down, the lower one the rest and the row above it.
  THalf HalfAt(POINT client) const;
  // The half held down with the pointer over it (drawn pressed), or None.
  THalf PressedHalf() const { return pointerOnPressed_ ? pressed_ : THalf::None; }

  // How many device pixels wide and high a glyph pixel is drawn at a display density: a
  // whole number, so that every glyph pixel stays a sharp square; the nearest to
  // dpi / 96, a half up: 1 below 144 DPI (96, 120), 2 from 144 (144, 168, 192), 3 from 240.
  static int GlyphScale(int dpi);

  bool SetProperty(const std::wstring& name, const TPropValue& value) override;
  bool SetEvent(const std::wstring& name, TNotifyEvent handler) override;
  // The glyphs are made again at the new density's scale.
  void DpiChanged() override;

  TNotifyEvent OnUpClick;
  TNotifyEvent OnDownClick;

  // What a screen reader calls the control, and the value it steps (asked at each read;
  // none without it). The form that gives the clicks their meaning sets both.
  const std::wstring& AccessibleName() const { return accessibleName_; }
  void SetAccessibleName(const std::wstring& name) { accessibleName_ = name; }
  std::function<std::wstring()> AccessibleValue;
  // Whether a step of that half would be taken now (asked at each read; without it every
  // step is): a half whose step would be refused reads as unavailable.
  std::function<bool(THalf half)> CanStep;

 protected:
  HWND CreateHandle(HWND parentWindow, const RECT& bounds) override;
  LRESULT WndProc(UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  struct TGlyph {
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, top-down rows
    int width = 0;
    int height = 0;
    COLORREF transparent = 0;
    // The glyph drawn at `scale` in `colour` on the key colour `key`: a 32-bit top-down
    // DIB section, made when first drawn so; dropped when the colours or the theme change.
    UniqueBitmap bitmap;
    int scale = 0;
    COLORREF colour = 0;
    COLORREF key = 0;
    bool Prepare(int factor, COLORREF ink);
  };

  static TGlyph LoadGlyph(const std::uint8_t* bmpFile, std::size_t size);

  void Press(POINT client);
  void TrackPointer(POINT client);
  void Release(POINT client);
  void Repeat();
  // Ends a press without an event: timer off, mouse capture released.
  void CancelPress();
  // One step: the half's event, then the changes of value and availability told to
  // screen readers.
  void Fire(THalf half);
  bool StepAvailable(THalf half) const { return !CanStep || CanStep(half); }
  void Invalidate();
  // The colours or the theme changed: the glyphs are made again in the new colour.
  void ColorsChanged();
  void Draw(HDC dc);
  void DrawHalf(HDC dc, HANDLE theme, const RECT& rect, THalf half, TGlyph& glyph);

  // The screen reader's view: child 1 is the upper half, 2 the lower one.
  int AccChildCount() const override { return 2; }
  long AccRole(int child) const override;
  std::wstring AccName(int child) const override;
  std::wstring AccValue(int child) const override;
  long AccState(int child) const override;
  RECT AccRect(int child) const override;
  std::wstring AccDefaultAction(int child) const override;
  bool AccDoDefaultAction(int child) override;
  int AccNavigate(long direction, int from) const override;
  int AccChildAt(POINT client) const override;

  TGlyph upGlyph_;
  TGlyph downGlyph_;
  THalf pressed_ = THalf::None;
  bool pointerOnPressed_ = false;
  bool repeating_ = false;  // past the first delay: the timer runs at kRepeatMs
  bool firing_ = false;
  THalf hot_ = THalf::None;  // under the pointer, for the themed hover look
  bool trackingLeave_ = false;
  std::wstring accessibleName_;
  // Last: it goes first, before anything it reads.
  TAccessibleServer accessible_{*this};
};

}  // namespace vcl
