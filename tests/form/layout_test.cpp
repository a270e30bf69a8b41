// The form as created from its description: every control with its class, parent,
// geometry, caption, font, visibility, hint, tab order and control ID; the window's
// own settings; keyboard focus and tab order; display density.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <typeinfo>

#include "lib/vcl/Application.h"
#include "tests/support/FormFixture.h"

namespace {

enum class Kind { Label, Calendar, Spin, GroupBox, Radio, Button, BitBtn };

bool IsKind(vcl::TControl* c, Kind kind) {
  switch (kind) {
    case Kind::Label: return dynamic_cast<vcl::TLabel*>(c) != nullptr;
    case Kind::Calendar: return dynamic_cast<vcl::TCalendar*>(c) != nullptr;
    case Kind::Spin: return dynamic_cast<vcl::TSpinButton*>(c) != nullptr;
    case Kind::GroupBox: return dynamic_cast<vcl::TGroupBox*>(c) != nullptr;
    case Kind::Radio: return dynamic_cast<vcl::TRadioButton*>(c) != nullptr;
    case Kind::Button: return dynamic_cast<vcl::TButton*>(c) && !dynamic_cast<vcl::TBitBtn*>(c);
    case Kind::BitBtn: return dynamic_cast<vcl::TBitBtn*>(c) != nullptr;
  }
  return false;
}

struct Font {
  const wchar_t* name;
  int height;
  bool bold;
};
const Font kForm{L"MS Sans Serif", -11, false};
const Font kTnr21{L"Times New Roman", -21, false};
const Font kTnr48{L"Times New Roman", -48, false};
const Font kTnr16{L"Times New Roman", -16, false};
const Font kTnr27b{L"Times New Roman", -27, true};

struct Row {
  int id;
  const char* name;
  Kind kind;
  bool inGroupBox;
  int left, top, width, height;
  const wchar_t* caption;
  Font font;
  bool visible;
  const wchar_t* hint;  // nullptr: no hint shown
  int tabOrder;         // -1: none
};

// Labels size themselves to their caption in their font, so their width and height are
// checked against the font's own measure elsewhere; here only where they start.
const Row kRows[] = {
    {1, "lbl_selDate", Kind::Label, false, 8, 8, 136, 23, L"Выберите дату:", kTnr21, true, nullptr, -1},
    {2, "Calendar1", Kind::Calendar, false, 24, 40, 320, 121, nullptr, kForm, true, nullptr, 0},
    {3, "SpinButton1", Kind::Spin, false, 360, 40, 25, 121, L"", kForm, true, nullptr, 1},
    {4, "lbl_selTime", Kind::Label, false, 8, 184, 144, 23, L"Выберите время", kTnr21, true, nullptr, -1},
    {5, "lbl_minut", Kind::Label, false, 112, 216, 48, 55, L"30", kTnr48, true, L"Минуты", -1},
    {6, "lbl_hour", Kind::Label, false, 24, 216, 48, 55, L"21", kTnr48, true, L"Часы", -1},
    {7, "SpinButton3", Kind::Spin, false, 72, 216, 25, 57, L"", kForm, true, nullptr, 2},
    {8, "SpinButton2", Kind::Spin, false, 160, 216, 25, 57, L"", kForm, true, nullptr, 3},
    {9, "GroupBox1", Kind::GroupBox, false, 208, 184, 169, 81, L"Выберите действие", kTnr16, true, nullptr, 4},
    {10, "rb1", Kind::Radio, true, 16, 24, 113, 17, L"Выключить", kTnr16, true, nullptr, 0},
    {11, "rb2", Kind::Radio, true, 16, 40, 121, 17, L"Перезагрузить", kTnr16, true, nullptr, 1},
    {12, "rb3", Kind::Radio, true, 16, 56, 113, 17, L"В спячку", kTnr16, true, nullptr, 2},
    {13, "btn_doit", Kind::Button, false, 200, 272, 185, 41, L"Выключить", kTnr27b, true,
     L"Заплонировать действие на заданное время", 5},
    {14, "lbl_dvtch", Kind::Label, false, 96, 211, 12, 55, L":", kTnr48, true, L"Минуты", -1},
    {15, "lbl_Date", Kind::Label, false, 152, 8, 5, 23, L"23.06.2025", kTnr21, true, nullptr, -1},
    {17, "lbl_ost1", Kind::Label, false, 12, 48, 361, 31, L"До выключения компьютера", kTnr27b, false, nullptr, -1},
    {19, "lbl_ost2", Kind::Label, false, 135, 96, 116, 31, L"осталось:", kTnr27b, false, nullptr, -1},
    {20, "lbl_ostvr", Kind::Label, false, 204, 144, 7, 31, L"", kTnr27b, false, nullptr, -1},
    {21, "lbl_osts", Kind::Label, false, 220, 144, 47, 31, L"сек.", kTnr27b, false, nullptr, -1},
    {22, "BitBtn_canc", Kind::BitBtn, false, 117, 272, 169, 41, L" отменить", kTnr27b, false, nullptr, 6},
    {23, "Label2", Kind::Label, false, 12, 184, 231, 31, L"Выбранное время:", kTnr27b, false, nullptr, -1},
    {24, "Label1", Kind::Label, false, 60, 224, 7, 31, L"", kTnr27b, false, nullptr, -1},
};

vcl::TControl* ByName(TForm1* form, const char* name) {
  for (vcl::TComponent* c : form->Components()) {
    std::wstring wide(name, name + strlen(name));
    if (c->Name() == wide) return dynamic_cast<vcl::TControl*>(c);
  }
  return nullptr;
}

// Where the window really is, in its parent's client coordinates.
RECT WindowInParent(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

TEST(Layout, EveryControlAsDescribed) {
  FormFixture f(2025, 6, 23, 21, 30);
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    vcl::TControl* c = ByName(f.form, row.name);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(IsKind(c, row.kind));
    EXPECT_EQ(c->Parent(), row.inGroupBox ? static_cast<vcl::TControl*>(f.form->GroupBox1)
                                          : static_cast<vcl::TControl*>(f.form));
    HWND hwnd = c->Handle();
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(GetParent(hwnd), c->Parent()->Handle());
    EXPECT_EQ(GetDlgCtrlID(hwnd), row.id);
    if (row.caption) {
      EXPECT_EQ(c->Caption(), row.caption);
      wchar_t text[128] = {};
      GetWindowTextW(hwnd, text, 128);
      EXPECT_EQ(std::wstring(text), row.caption) << "window text is the caption";
    }
    const RECT r = WindowInParent(hwnd);
    EXPECT_EQ(c->Left(), row.left);
    EXPECT_EQ(c->Top(), row.top);
    EXPECT_EQ(r.left, row.left);
    EXPECT_EQ(r.top, row.top);
    if (row.kind != Kind::Label) {
      EXPECT_EQ(r.right - r.left, row.width);
      EXPECT_EQ(r.bottom - r.top, row.height);
    }
    EXPECT_EQ(c->Font().Name, row.font.name);
    EXPECT_EQ(c->Font().Height, row.font.height);
    EXPECT_EQ(c->Font().Bold, row.font.bold);
    EXPECT_EQ(c->Font().Charset,
              row.font.name == std::wstring(L"Times New Roman") ? RUSSIAN_CHARSET : DEFAULT_CHARSET);
    EXPECT_EQ(c->Visible(), row.visible);
    EXPECT_EQ(IsWindowVisible(hwnd) != FALSE, row.visible);
    EXPECT_EQ(c->ShowHint(), row.hint != nullptr);
    if (row.hint) {
      EXPECT_EQ(c->Hint(), row.hint);
    }
    EXPECT_EQ(c->TabOrder(), row.tabOrder);
  }
}

TEST(Layout, LabelsSizeToTheirCaptionAndRightJustifiedOnesKeepTheirRightEdge) {
  FormFixture f(2025, 6, 23, 21, 30);
  for (const wchar_t* count : {L"7", L"5400", L"2147483647", L"-2147483648"}) {
    SCOPED_TRACE(count);
    f.form->lbl_ostvr->SetCaption(count);
    EXPECT_EQ(f.form->lbl_ostvr->Left() + f.form->lbl_ostvr->Width(), 211);
    EXPECT_EQ(WindowInParent(f.form->lbl_ostvr->Handle()).right, 211);
  }
  EXPECT_EQ(f.form->lbl_osts->Left() + f.form->lbl_osts->Width(), 267);
  // A longer number is wider and grows to the left.
  f.form->lbl_ostvr->SetCaption(L"9");
  const int one = f.form->lbl_ostvr->Width();
  f.form->lbl_ostvr->SetCaption(L"9999");
  EXPECT_GT(f.form->lbl_ostvr->Width(), 3 * one);
  // An empty label is as wide as one blank, and a left-justified label keeps its left edge.
  f.form->Label1->SetCaption(L"");
  const int blank = f.form->Label1->Width();
  EXPECT_GT(blank, 0);
  EXPECT_LT(blank, one);
  f.form->Label1->SetCaption(L"23.06.2025 22:30:00");
  EXPECT_EQ(f.form->Label1->Left(), 60);
  EXPECT_GT(f.form->Label1->Width(), 10 * one);
}

TEST(Layout, TheWindowItself) {
  FormFixture f(2025, 6, 23, 21, 30);
  HWND hwnd = f.form->Handle();
  wchar_t text[64] = {};
  GetWindowTextW(hwnd, text, 64);
  EXPECT_EQ(std::wstring(text), L"Тишанник");
  const LONG_PTR style = GetWindowLongPtrW(hwnd, GWL_STYLE);
  const LONG_PTR exStyle = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
  EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);
  RECT client{}, outer{};
  GetClientRect(hwnd, &client);
  GetWindowRect(hwnd, &outer);
  EXPECT_EQ(client.right, 403);
  EXPECT_EQ(client.bottom, 325);
  EXPECT_EQ(outer.left, 197);
  EXPECT_EQ(outer.top, 110);
  // Owned by the application window, which alone carries the taskbar button.
  EXPECT_EQ(GetWindow(hwnd, GW_OWNER), vcl::Application()->Handle());
  EXPECT_EQ(f.form->ActiveControl(), f.form->btn_doit);
  EXPECT_NE(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0), 0);
}

TEST(Layout, TabOrderAndFocus) {
  FormFixture f(2025, 6, 23, 21, 30);
  f.form->Show();
  f.Pump();
  HWND form = f.form->Handle();
  EXPECT_EQ(GetFocus(), f.form->btn_doit->Handle());
  // Set-up view: calendar, the checked radio button, the main button, and round again.
  HWND next = GetNextDlgTabItem(form, f.form->btn_doit->Handle(), FALSE);
  EXPECT_EQ(next, f.form->Calendar1->Handle());
  next = GetNextDlgTabItem(form, next, FALSE);
  EXPECT_EQ(next, f.form->rb1->Handle());
  next = GetNextDlgTabItem(form, next, FALSE);
  EXPECT_EQ(next, f.form->btn_doit->Handle());
  // Checking another action moves the tab stop with it.
  f.ClickControl(f.form->rb3);
  EXPECT_TRUE(f.form->rb3->Checked());
  EXPECT_EQ(GetNextDlgTabItem(form, f.form->Calendar1->Handle(), FALSE), f.form->rb3->Handle());
  // Spin buttons never take the focus: a click leaves it where it was.
  f.form->Calendar1->SetFocus();
  f.ClickControl(f.form->SpinButton3);
  EXPECT_EQ(GetFocus(), f.form->Calendar1->Handle());
  for (vcl::TControl* spin : {static_cast<vcl::TControl*>(f.form->SpinButton1), 
                              static_cast<vcl::TControl*>(f.form->SpinButton2),
                              static_cast<vcl::TControl*>(f.form->SpinButton3)}) {
    EXPECT_FALSE(GetWindowLongPtrW(spin->Handle(), GWL_STYLE) & WS_TABSTOP);
  }
}

TEST(Layout, ScalesWithTheDisplayDensity) {
  vcl::SetDpiOverride(144);
  {
    FormFixture f(2025, 6, 23, 21, 30);
    RECT client{};
    GetClientRect(f.form->Handle(), &client);
    EXPECT_EQ(client.right, 605);  // 403 * 1.5, rounded
    EXPECT_EQ(client.bottom, 488);
    const RECT b = WindowInParent(f.form->btn_doit->Handle());
    EXPECT_EQ(b.left, 300);
    EXPECT_EQ(b.top, 408);
    EXPECT_EQ(b.right - b.left, 278);
    EXPECT_EQ(b.bottom - b.top, 62);
    LOGFONTW lf{};
    GetObjectW(f.form->btn_doit->FontHandle(), sizeof(lf), &lf);
    EXPECT_EQ(lf.lfHeight, -41);  // -27 * 1.5, rounded
    // A right-justified label still ends where it should, scaled.
    f.form->lbl_ostvr->SetCaption(L"5400");
    EXPECT_NEAR(WindowInParent(f.form->lbl_ostvr->Handle()).right, 317, 1);
  }
  vcl::SetDpiOverride(0);
}

}  // namespace
