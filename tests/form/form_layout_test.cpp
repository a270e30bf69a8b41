// The form's controls as the windows really are: the font each window draws with, the
// geometry at 96 and at 144 DPI, label sizes against the design, and the tooltips that
// carry the hints.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "lib/vcl/Controls.h"
#include "tests/support/FormFixture.h"

namespace {

struct DesignFont {
  const wchar_t* face;
  int height;  // Font.Height at 96 DPI
  bool bold;
  BYTE charset;
};
const DesignFont kFormFont{L"MS Sans Serif", -11, false, DEFAULT_CHARSET};
const DesignFont kTnr16{L"Times New Roman", -16, false, RUSSIAN_CHARSET};
const DesignFont kTnr21{L"Times New Roman", -21, false, RUSSIAN_CHARSET};
const DesignFont kTnr27Bold{L"Times New Roman", -27, true, RUSSIAN_CHARSET};
const DesignFont kTnr48{L"Times New Roman", -48, false, RUSSIAN_CHARSET};
const DesignFont kNone{nullptr, 0, false, 0};  // the spin buttons draw no text

struct Design {
  int id;  // control ID = field number
  const char* name;
  int left, top, width, height;  // at 96 DPI; a label's size is what Windows measures
  bool isLabel;
  DesignFont font;
};

const Design kDesign[] = {
    {1, "lbl_selDate", 8, 8, 136, 23, true, kTnr21},
    {2, "Calendar1", 24, 40, 320, 121, false, kFormFont},
    {3, "SpinButton1", 360, 40, 25, 121, false, kNone},
    {4, "lbl_selTime", 8, 184, 144, 23, true, kTnr21},
    {5, "lbl_minut", 112, 216, 48, 55, true, kTnr48},
    {6, "lbl_hour", 24, 216, 48, 55, true, kTnr48},
    {7, "SpinButton3", 72, 216, 25, 57, false, kNone},
    {8, "SpinButton2", 160, 216, 25, 57, false, kNone},
    {9, "GroupBox1", 208, 184, 169, 81, false, kTnr16},
    {10, "rb1", 16, 24, 113, 17, false, kTnr16},
    {11, "rb2", 16, 40, 121, 17, false, kTnr16},
    {12, "rb3", 16, 56, 113, 17, false, kTnr16},
    {13, "btn_doit", 200, 272, 185, 41, false, kTnr27Bold},
    {14, "lbl_dvtch", 96, 211, 12, 55, true, kTnr48},
    {15, "lbl_Date", 152, 8, 5, 23, true, kTnr21},
    {17, "lbl_ost1", 12, 48, 361, 31, true, kTnr27Bold},
    {19, "lbl_ost2", 135, 96, 116, 31, true, kTnr27Bold},
    {20, "lbl_ostvr", 204, 144, 7, 31, true, kTnr27Bold},
    {21, "lbl_osts", 220, 144, 47, 31, true, kTnr27Bold},
    {22, "BitBtn_canc", 117, 272, 169, 41, false, kTnr27Bold},
    {23, "Label2", 12, 184, 231, 31, true, kTnr27Bold},
    {24, "Label1", 60, 224, 7, 31, true, kTnr27Bold},
};

// The window of a control by its ID (the radio buttons sit in the group box).
HWND ControlWindow(TForm1* form, int id) {
  HWND hwnd = GetDlgItem(form->Handle(), id);
  return hwnd ? hwnd : GetDlgItem(form->GroupBox1->Handle(), id);
}

// Where the window is, in its parent's client coordinates (device pixels).
RECT InParent(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The labels as the form first shows them, with the design captions back where start-up
// or a countdown would write others.
void DesignCaptions(TForm1* form) {
  form->lbl_hour->SetCaption(L"00");
  form->lbl_minut->SetCaption(L"00");
  form->lbl_Date->SetCaption(L"");
}

class ScopedDpi {
 public:
  explicit ScopedDpi(int dpi) { vcl::SetDpiOverride(dpi); }
  ~ScopedDpi() { vcl::SetDpiOverride(0); }
  ScopedDpi(const ScopedDpi&) = delete;
  ScopedDpi& operator=(const ScopedDpi&) = delete;
};

int At(int designPixels, int dpi) { return MulDiv(designPixels, dpi, 96); }

// Every control's window at 96 and at 144 DPI: place, size and the font it draws with
// (asked of the window itself, not of the component), all scaled by DPI / 96. Label
// sizes follow their text; Windows measured the design's, and Wine's metric-compatible
// fonts come within a few pixels of it.
TEST(FormLayout, EveryWindowAtItsScaledPlaceWithItsScaledFont) {
  for (int dpi : {96, 144}) {
    SCOPED_TRACE("DPI " + std::to_string(dpi));
    ScopedDpi density(dpi);
    FormFixture f(2025, 6, 23, 21, 30);
    DesignCaptions(f.form);

    RECT client{}, outer{};
    GetClientRect(f.form->Handle(), &client);
    GetWindowRect(f.form->Handle(), &outer);
    EXPECT_EQ(client.right, At(403, dpi));
    EXPECT_EQ(client.bottom, At(325, dpi));
    EXPECT_EQ(outer.left, At(197, dpi));
    EXPECT_EQ(outer.top, At(110, dpi));

    for (const Design& d : kDesign) {
      SCOPED_TRACE(d.name);
      HWND hwnd = ControlWindow(f.form, d.id);
      ASSERT_NE(hwnd, nullptr);
      const RECT r = InParent(hwnd);
      EXPECT_EQ(r.left, At(d.left, dpi));
      EXPECT_EQ(r.top, At(d.top, dpi));
      const int width = r.right - r.left;
      const int height = r.bottom - r.top;
      if (d.isLabel) {
        // Wrong face, size or weight shows as tens of per cent.
        EXPECT_NEAR(width, At(d.width, dpi), 2 + At(d.width, dpi) / 20);
        EXPECT_NEAR(height, At(d.height, dpi), At(3, dpi));
      } else {
        EXPECT_NEAR(width, At(d.width, dpi), 1);
        EXPECT_NEAR(height, At(d.height, dpi), 1);
      }

      if (!d.font.face) continue;
      HFONT font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
      ASSERT_NE(font, nullptr) << "the window draws with the system font";
      LOGFONTW lf{};
      ASSERT_NE(GetObjectW(font, sizeof(lf), &lf), 0);
      EXPECT_EQ(std::wstring(lf.lfFaceName), d.font.face);
      EXPECT_EQ(lf.lfHeight, At(d.font.height, dpi));
      EXPECT_EQ(lf.lfWeight >= FW_BOLD, d.font.bold);
      EXPECT_EQ(lf.lfCharSet, d.font.charset);
    }

    // Right-justified labels keep their right edge, scaled, whatever the text.
    f.form->lbl_ostvr->SetCaption(L"5400");
    EXPECT_NEAR(InParent(f.form->lbl_ostvr->Handle()).right, At(211, dpi), 1);
    EXPECT_NEAR(InParent(f.form->lbl_osts->Handle()).right, At(267, dpi), 1);
  }
}

BOOL CALLBACK CollectTooltips(HWND hwnd, LPARAM lp) {
  wchar_t cls[64] = {};
  GetClassNameW(hwnd, cls, 64);
  if (_wcsicmp(cls, TOOLTIPS_CLASSW) == 0) reinterpret_cast<std::vector<HWND>*>(lp)->push_back(hwnd);
  return TRUE;
}

// The tools of the form's tooltip controls, by the control window they cover.
std::map<HWND, std::wstring> TooltipTools(HWND form) {
  std::vector<HWND> tips;
  EnumThreadWindows(GetCurrentThreadId(), CollectTooltips, reinterpret_cast<LPARAM>(&tips));
  std::map<HWND, std::wstring> tools;
  for (HWND tip : tips) {
    const int count = static_cast<int>(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      wchar_t text[256] = {};
      TTTOOLINFOW ti{};
      ti.cbSize = TTTOOLINFOW_V2_SIZE;
      ti.lpszText = text;
      if (!SendMessageW(tip, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(&ti))) continue;
      if (ti.hwnd != form || !(ti.uFlags & TTF_IDISHWND)) continue;
      tools[reinterpret_cast<HWND>(ti.uId)] = text;
    }
  }
  return tools;
}

// Exactly four controls show a hint, with their texts as they stand; and each of them
// takes the mouse, without which its tooltip could never appear (a plain static text is
// transparent to the mouse).
TEST(FormLayout, TheFourHintsAreTooltipsOfTheirControls) {
  FormFixture f(2025, 6, 23, 21, 30);
  const std::map<HWND, std::wstring> expected = {
      {f.form->lbl_hour->Handle(), L"Часы"},
      {f.form->lbl_dvtch->Handle(), L"Минуты"},
      {f.form->lbl_minut->Handle(), L"Минуты"},
      {f.form->btn_doit->Handle(), L"Заплонировать действие на заданное время"},
  };
  EXPECT_EQ(TooltipTools(f.form->Handle()), expected);

  for (const auto& [hwnd, text] : expected) {
    SCOPED_TRACE(GetDlgCtrlID(hwnd));
    RECT r{};
    GetWindowRect(hwnd, &r);
    const LPARAM centre = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_EQ(SendMessageW(hwnd, WM_NCHITTEST, 0, centre), HTCLIENT);
  }
}

// With the real pointer resting on a hinted control, its tooltip appears with its text.
TEST(FormLayout, AHintAppearsWhereThePointerRests) {
  FormFixture f(2025, 6, 23, 21, 30);
  for (vcl::TControl* control : {static_cast<vcl::TControl*>(f.form->lbl_hour),
                                 static_cast<vcl::TControl*>(f.form->btn_doit)}) {
    SCOPED_TRACE(GetDlgCtrlID(control->Handle()));
    RECT r{};
    GetWindowRect(control->Handle(), &r);
    const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    // A late pointer event may undo the first move.
    for (int i = 0; i < 20; ++i) {
      SetCursorPos(centre.x, centre.y);
      POINT now{};
      GetCursorPos(&now);
      if (now.x == centre.x && now.y == centre.y) break;
      Sleep(50);
    }
    HWND shown = nullptr;
    const DWORD start = GetTickCount();
    while (!shown && GetTickCount() - start < 5000) {
      f.PumpFor(100);
      std::vector<HWND> tips;
      EnumThreadWindows(GetCurrentThreadId(), CollectTooltips, reinterpret_cast<LPARAM>(&tips));
      for (HWND tip : tips) {
        if (IsWindowVisible(tip)) shown = tip;
      }
    }
    ASSERT_NE(shown, nullptr) << "no tooltip within 5 s";
    wchar_t text[256] = {};
    TTTOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    ti.lpszText = text;
    ASSERT_TRUE(SendMessageW(shown, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
    EXPECT_EQ(reinterpret_cast<HWND>(ti.uId), control->Handle());
    EXPECT_EQ(std::wstring(text), control->Hint());
    // Away from it, the tip goes.
    SetCursorPos(5, 5);
    EXPECT_TRUE([&] {
      for (int i = 0; i < 50 && IsWindowVisible(shown); ++i) f.PumpFor(100);
      return !IsWindowVisible(shown);
    }());
  }
}

}  // namespace
