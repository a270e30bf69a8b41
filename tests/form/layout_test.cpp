// The form as created from its description and its windows as they really are: every
// control with its class, parent, control ID, caption, visibility, hint and tab order,
// and its window's place, size and the font it draws with, at 96 and at 144 DPI; labels
// that size to their caption; the window's own settings; keyboard focus and tab order;
// and the tooltips that carry the hints.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "lib/vcl/Application.h"
#include "lib/vcl/Controls.h"
#include "tools/driver/ControlIds.h"
#include "tests/support/FormFixture.h"
#include "tests/support/Geometry.h"
#include "tests/support/ScopedMonitor.h"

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
  int height;  // Font.Height at 96 DPI
  bool bold;
  BYTE charset;
};
const Font kForm{L"MS Sans Serif", -11, false, DEFAULT_CHARSET};
const Font kTnr16{L"Times New Roman", -16, false, RUSSIAN_CHARSET};
const Font kTnr21{L"Times New Roman", -21, false, RUSSIAN_CHARSET};
const Font kTnr27b{L"Times New Roman", -27, true, RUSSIAN_CHARSET};
const Font kTnr48{L"Times New Roman", -48, false, RUSSIAN_CHARSET};

struct Row {
  int id;  // control ID
  const char* name;
  Kind kind;
  bool inGroupBox;
  int left, top, width, height;  // at 96 DPI; a label's size is what Windows measured
  const wchar_t* caption;        // as start-up leaves it
  Font font;                     // the spin buttons draw no text with theirs
  bool visible;
  const wchar_t* hint;  // nullptr: no hint shown
  int tabOrder;         // -1: none
};

const Row kRows[] = {
    {ids::lbl_selDate, "lbl_selDate", Kind::Label, false, 8, 8, 136, 23, L"Выберите дату:", kTnr21, true, nullptr, -1},
    {ids::Calendar1, "Calendar1", Kind::Calendar, false, 24, 40, 320, 121, nullptr, kForm, true, nullptr, 0},
    {ids::SpinButton1, "SpinButton1", Kind::Spin, false, 360, 40, 25, 121, L"", kForm, true, nullptr, 1},
    {ids::lbl_selTime, "lbl_selTime", Kind::Label, false, 8, 184, 144, 23, L"Выберите время", kTnr21, true, nullptr, -1},
    {ids::lbl_minut, "lbl_minut", Kind::Label, false, 112, 216, 48, 55, L"30", kTnr48, true, L"Минуты", -1},
    {ids::lbl_hour, "lbl_hour", Kind::Label, false, 24, 216, 48, 55, L"21", kTnr48, true, L"Часы", -1},
    {ids::SpinButton3, "SpinButton3", Kind::Spin, false, 72, 216, 25, 57, L"", kForm, true, nullptr, 2},
    {ids::SpinButton2, "SpinButton2", Kind::Spin, false, 160, 216, 25, 57, L"", kForm, true, nullptr, 3},
    {ids::GroupBox1, "GroupBox1", Kind::GroupBox, false, 208, 184, 169, 81, L"Выберите действие", kTnr16, true, nullptr, 4},
    {ids::rb1, "rb1", Kind::Radio, true, 16, 24, 113, 17, L"Выключить", kTnr16, true, nullptr, 0},
    {ids::rb2, "rb2", Kind::Radio, true, 16, 40, 121, 17, L"Перезагрузить", kTnr16, true, nullptr, 1},
    {ids::rb3, "rb3", Kind::Radio, true, 16, 56, 113, 17, L"В спячку", kTnr16, true, nullptr, 2},
    {ids::btn_doit, "btn_doit", Kind::Button, false, 200, 272, 185, 41, L"Выключить", kTnr27b, true,
     L"Заплонировать действие на заданное время", 5},
    {ids::lbl_dvtch, "lbl_dvtch", Kind::Label, false, 96, 211, 12, 55, L":", kTnr48, true, L"Минуты", -1},
    {ids::lbl_Date, "lbl_Date", Kind::Label, false, 152, 8, 5, 23, L"23.06.2025", kTnr21, true, nullptr, -1},
    {ids::lbl_ost1, "lbl_ost1", Kind::Label, false, 12, 48, 361, 31, L"До выключения компьютера", kTnr27b, false, nullptr, -1},
    {ids::lbl_ost2, "lbl_ost2", Kind::Label, false, 135, 96, 116, 31, L"осталось:", kTnr27b, false, nullptr, -1},
    {ids::lbl_ostvr, "lbl_ostvr", Kind::Label, false, 204, 144, 7, 31, L"", kTnr27b, false, nullptr, -1},
    {ids::lbl_osts, "lbl_osts", Kind::Label, false, 220, 144, 47, 31, L"сек.", kTnr27b, false, nullptr, -1},
    {ids::BitBtn_canc, "BitBtn_canc", Kind::BitBtn, false, 117, 272, 169, 41, L" отменить", kTnr27b, false, nullptr, 6},
    {ids::Label2, "Label2", Kind::Label, false, 12, 184, 231, 31, L"Выбранное время:", kTnr27b, false, nullptr, -1},
    {ids::Label1, "Label1", Kind::Label, false, 60, 224, 7, 31, L"", kTnr27b, false, nullptr, -1},
};

vcl::TControl* ByName(TForm1* form, const char* name) {
  const std::wstring wide(name, name + std::strlen(name));
  for (vcl::TComponent* c : form->Components()) {
    if (c->Name() == wide) return dynamic_cast<vcl::TControl*>(c);
  }
  return nullptr;
}

// The labels as the form first shows them, with the design captions back where start-up
// wrote others: the label sizes in the table are those of the design.
void DesignCaptions(TForm1* form) {
  form->lbl_hour->SetCaption(L"00");
  form->lbl_minut->SetCaption(L"00");
  form->lbl_Date->SetCaption(L"");
}

// The form at a display density: 96 DPI, and 144 where everything is scaled by 1.5.
class LayoutAtDpi : public testing::TestWithParam<int> {
 protected:
  int Dpi() const { return GetParam(); }

  ScopedOverride<int> density_{vcl::DpiOverride(), GetParam()};
  FormFixture f_{2025, 6, 23, 21, 30};
};

// Every control as the description has it, then its window at its scaled place with its
// scaled font (asked of the window itself, not of the component). Label sizes follow
// their text; Windows measured the design's, and Wine's metric-compatible fonts come
// within a few pixels of it.
TEST_P(LayoutAtDpi, EveryControlAsDescribed) {
  TForm1* form = f_.form;
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    vcl::TControl* c = ByName(form, row.name);
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(IsKind(c, row.kind));
    EXPECT_EQ(c->Parent(), row.inGroupBox ? static_cast<vcl::TControl*>(form->GroupBox1)
                                          : static_cast<vcl::TControl*>(form));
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
    EXPECT_EQ(c->Left(), row.left);
    EXPECT_EQ(c->Top(), row.top);
    EXPECT_EQ(c->Font().Name, row.font.name);
    EXPECT_EQ(c->Font().Height, row.font.height);
    EXPECT_EQ(c->Font().Bold, row.font.bold);
    EXPECT_EQ(c->Font().Charset, row.font.charset);
    EXPECT_EQ(c->Visible(), row.visible);
    EXPECT_EQ(IsWindowVisible(hwnd) != FALSE, row.visible);
    EXPECT_EQ(c->ShowHint(), row.hint != nullptr);
    if (row.hint) {
      EXPECT_EQ(c->Hint(), row.hint);
    }
    EXPECT_EQ(c->TabOrder(), row.tabOrder);
  }

  DesignCaptions(form);
  const int dpi = Dpi();
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    HWND hwnd = ByName(form, row.name)->Handle();
    const RECT r = InParent(hwnd);
    EXPECT_EQ(r.left, At(row.left, dpi));
    EXPECT_EQ(r.top, At(row.top, dpi));
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    if (row.kind == Kind::Label) {
      // Wrong face, size or weight shows as tens of per cent.
      EXPECT_NEAR(width, At(row.width, dpi), 2 + At(row.width, dpi) / 20);
      EXPECT_NEAR(height, At(row.height, dpi), At(3, dpi));
    } else {
      // Exact at 96 DPI; scaled edges may round apart by one.
      const int slack = dpi == 96 ? 0 : 1;
      EXPECT_NEAR(width, At(row.width, dpi), slack);
      EXPECT_NEAR(height, At(row.height, dpi), slack);
    }

    if (row.kind == Kind::Spin) continue;  // no text, no font
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr) << "the window draws with the system font";
    LOGFONTW lf{};
    ASSERT_NE(GetObjectW(font, sizeof(lf), &lf), 0);
    EXPECT_EQ(std::wstring(lf.lfFaceName), row.font.name);
    EXPECT_EQ(lf.lfHeight, At(row.font.height, dpi));
    EXPECT_EQ(lf.lfWeight >= FW_BOLD, row.font.bold);
    EXPECT_EQ(lf.lfCharSet, row.font.charset);
  }

  // Right-justified labels keep their right edge, scaled, whatever the text.
  form->lbl_ostvr->SetCaption(L"5400");
  EXPECT_NEAR(InParent(form->lbl_ostvr->Handle()).right, At(211, dpi), 1);
  EXPECT_NEAR(InParent(form->lbl_osts->Handle()).right, At(267, dpi), 1);
}

TEST_P(LayoutAtDpi, TheWindowItself) {
  HWND hwnd = f_.form->Handle();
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
  EXPECT_EQ(client.right, At(403, Dpi()));  // 605 at 144 DPI
  EXPECT_EQ(client.bottom, At(325, Dpi()));
  EXPECT_EQ(outer.left, At(197, Dpi()));
  EXPECT_EQ(outer.top, At(110, Dpi()));
  // Owned by the application window, which alone carries the taskbar button.
  EXPECT_EQ(GetWindow(hwnd, GW_OWNER), vcl::Application()->Handle());
  EXPECT_EQ(f_.form->ActiveControl(), f_.form->btn_doit);
  EXPECT_NE(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0), 0);
}

// The IDs by which the end-to-end tests, the benchmark and the screenshot tool find the
// controls are those of the form class's field table, and every control has one there.
TEST(Layout, TheTestsControlIdsAreTheFormsOwn) {
  FormFixture f(2025, 6, 23, 21, 30);
  std::map<std::wstring, int> tableIds;
  for (const vcl::TForm::Field& field : f.form->PublishedFields()) {
    tableIds[field.Name()] = field.Id();
  }
  for (const ids::NamedId& row : ids::kAll) {
    const std::wstring name = row.name;
    SCOPED_TRACE(std::string(name.begin(), name.end()));
    ASSERT_EQ(tableIds.count(name), 1u) << "no field of this name";
    EXPECT_EQ(tableIds[name], row.id);
    for (vcl::TComponent* c : f.form->Components()) {
      auto* control = dynamic_cast<vcl::TControl*>(c);
      if (c->Name() == name && control) {
        EXPECT_EQ(GetDlgCtrlID(control->Handle()), row.id);
      }
    }
  }
  for (vcl::TComponent* c : f.form->Components()) {
    if (!dynamic_cast<vcl::TControl*>(c)) continue;
    const std::wstring& name = c->Name();
    const bool listed = std::any_of(std::begin(ids::kAll), std::end(ids::kAll),
                                    [&](const ids::NamedId& row) { return name == row.name; });
    EXPECT_TRUE(listed) << std::string(name.begin(), name.end()) << " has no ID for the tests";
  }
}

INSTANTIATE_TEST_SUITE_P(Density, LayoutAtDpi, testing::Values(96, 144),
                         [](const testing::TestParamInfo<int>& info) {
                           return std::to_string(info.param) + "dpi";
                         });

// Controls with the same font share one font object of the form: five fonts for the
// form and its 22 controls, each made once; all of them go with the form.
TEST(Layout, ControlsWithTheSameFontShareOneFontObject) {
  { FormFixture first(2025, 6, 23, 21, 30); }  // the application's own windows, made once
  const long before = vcl::LiveHandleCount();
  {
    FormFixture f(2025, 6, 23, 21, 30);
    std::map<std::wstring, HFONT> byFont;  // face, height, weight, charset of the table
    std::map<HFONT, int> users;
    for (const Row& row : kRows) {
      if (row.kind == Kind::Spin) continue;  // draws no text, does not say its font
      SCOPED_TRACE(row.name);
      HFONT font = reinterpret_cast<HFONT>(
          SendMessageW(ByName(f.form, row.name)->Handle(), WM_GETFONT, 0, 0));
      ASSERT_NE(font, nullptr);
      const std::wstring key = std::wstring(row.font.name) + L"/" + std::to_wstring(row.font.height) +
                               (row.font.bold ? L"b" : L"") + L"/" + std::to_wstring(row.font.charset);
      auto [it, fresh] = byFont.emplace(key, font);
      EXPECT_EQ(it->second, font) << "same font, another object";
      ++users[font];
    }
    EXPECT_EQ(byFont.size(), 5u);
    EXPECT_EQ(users.size(), 5u) << "other fonts, one object";
    EXPECT_EQ(f.form->FontCache()->Size(), 5u);
  }
  EXPECT_EQ(vcl::LiveHandleCount(), before) << "what the form made is released with it";
}

TEST(Layout, LabelsSizeToTheirCaptionAndRightJustifiedOnesKeepTheirRightEdge) {
  FormFixture f(2025, 6, 23, 21, 30);
  for (const wchar_t* count : {L"7", L"5400", L"2147483647", L"-2147483648"}) {
    SCOPED_TRACE(count);
    f.form->lbl_ostvr->SetCaption(count);
    EXPECT_EQ(f.form->lbl_ostvr->Left() + f.form->lbl_ostvr->Width(), 211);
    EXPECT_EQ(InParent(f.form->lbl_ostvr->Handle()).right, 211);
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

TEST(Layout, TabOrderAndFocus) {
  FormFixture f(2025, 6, 23, 21, 30);
  f.form->Show();
  f.Pump();
  HWND form = f.form->Handle();
  EXPECT_EQ(GetFocus(), f.form->btn_doit->Handle());
  // The tab stops as a screen reader or the dialog manager finds them: the calendar, the
  // checked radio button alone of the three, and the two buttons (the cancel button hidden).
  const std::vector<vcl::TControl*> stops = {f.form->Calendar1, f.form->rb1, f.form->btn_doit,
                                             f.form->BitBtn_canc};
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.name);
    vcl::TControl* c = ByName(f.form, row.name);
    const bool stop = std::find(stops.begin(), stops.end(), c) != stops.end();
    EXPECT_EQ((GetWindowLongPtrW(c->Handle(), GWL_STYLE) & WS_TABSTOP) != 0, stop);
  }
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
}

BOOL CALLBACK CollectTooltips(HWND hwnd, LPARAM lp) {
  wchar_t cls[64] = {};
  GetClassNameW(hwnd, cls, 64);
  if (_wcsicmp(cls, TOOLTIPS_CLASSW) == 0) reinterpret_cast<std::vector<HWND>*>(lp)->push_back(hwnd);
  return TRUE;
}

struct Tool {
  std::wstring text;
  bool window;  // the tool is the control's window (TTF_IDISHWND), else a rectangle
  RECT rect;    // of a rectangle tool, in its window's client area
};

// The tools of the form's tooltip controls, by the control window they stand for.
std::map<HWND, Tool> TooltipTools(HWND form) {
  std::vector<HWND> tips;
  EnumThreadWindows(GetCurrentThreadId(), CollectTooltips, reinterpret_cast<LPARAM>(&tips));
  std::map<HWND, Tool> tools;
  for (HWND tip : tips) {
    const int count = static_cast<int>(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      wchar_t text[256] = {};
      TTTOOLINFOW ti{};
      ti.cbSize = TTTOOLINFOW_V2_SIZE;
      ti.lpszText = text;
      if (!SendMessageW(tip, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(&ti))) continue;
      if (ti.hwnd != form) continue;
      tools[reinterpret_cast<HWND>(ti.uId)] = {text, (ti.uFlags & TTF_IDISHWND) != 0, ti.rect};
    }
  }
  return tools;
}

// The tooltip control that carries the form's hints.
HWND FormTooltip(HWND form) {
  std::vector<HWND> tips;
  EnumThreadWindows(GetCurrentThreadId(), CollectTooltips, reinterpret_cast<LPARAM>(&tips));
  for (HWND tip : tips) {
    TTTOOLINFOW ti{};
    ti.cbSize = TTTOOLINFOW_V2_SIZE;
    if (SendMessageW(tip, TTM_ENUMTOOLSW, 0, reinterpret_cast<LPARAM>(&ti)) && ti.hwnd == form) {
      return tip;
    }
  }
  return nullptr;
}

// Exactly four controls show a hint, with their texts as they stand. The button takes the
// mouse and its window is the tool; the three labels let the mouse through to the form
// (a static text is transparent to it), and their tools are their rectangles in the form,
// which stay when a label is hidden for a moment (the blinking colon).
TEST(Layout, TheFourHintsAreTooltipsOfTheirControls) {
  FormFixture f(2025, 6, 23, 21, 30);
  struct Expected {
    vcl::TControl* control;
    const wchar_t* text;
    bool window;
  };
  const Expected expected[] = {
      {f.form->lbl_hour, L"Часы", false},
      {f.form->lbl_dvtch, L"Минуты", false},
      {f.form->lbl_minut, L"Минуты", false},
      {f.form->btn_doit, L"Заплонировать действие на заданное время", true},
  };
  const std::map<HWND, Tool> tools = TooltipTools(f.form->Handle());
  EXPECT_EQ(tools.size(), 4u);
  for (const Expected& e : expected) {
    HWND hwnd = e.control->Handle();
    SCOPED_TRACE(GetDlgCtrlID(hwnd));
    ASSERT_EQ(tools.count(hwnd), 1u);
    const Tool& tool = tools.at(hwnd);
    EXPECT_EQ(tool.text, e.text);
    EXPECT_EQ(tool.window, e.window);
    if (!e.window) {
      EXPECT_TRUE(Same(tool.rect, InParent(hwnd)));
    }
    RECT r{};
    GetWindowRect(hwnd, &r);
    const LPARAM centre = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    const LRESULT hit = e.window ? HTCLIENT : HTTRANSPARENT;
    EXPECT_EQ(SendMessageW(hwnd, WM_NCHITTEST, 0, centre), hit);
  }
}

// The labels' hint areas follow them: a new caption's size; the colon's place while it
// blinks; none in the countdown view, where those labels are hidden; back after a cancel.
TEST(Layout, HintAreasFollowTheLabelsAndTheBlink) {
  FormFixture f(2025, 6, 23, 21, 30);
  HWND form = f.form->Handle();
  vcl::TLabel* const labels[] = {f.form->lbl_hour, f.form->lbl_dvtch, f.form->lbl_minut};
  auto areasAtTheLabels = [&] {
    const std::map<HWND, Tool> tools = TooltipTools(form);
    for (vcl::TLabel* label : labels) {
      if (!Same(tools.at(label->Handle()).rect, InParent(label->Handle()))) return false;
    }
    return true;
  };
  auto noAreas = [&] {
    const std::map<HWND, Tool> tools = TooltipTools(form);
    for (vcl::TLabel* label : labels) {
      if (!IsRectEmpty(&tools.at(label->Handle()).rect)) return false;
    }
    return true;
  };

  const RECT before = InParent(f.form->lbl_hour->Handle());
  f.form->lbl_hour->SetCaption(L"2100");
  ASSERT_GT(InParent(f.form->lbl_hour->Handle()).right, before.right);
  EXPECT_TRUE(areasAtTheLabels());
  f.form->lbl_hour->SetCaption(L"21");

  for (int tick = 0; tick < 3; ++tick) {
    f.form->tm_dvtch->Tick();
    SCOPED_TRACE(f.form->lbl_dvtch->Visible() ? "colon shown" : "colon hidden");
    EXPECT_TRUE(areasAtTheLabels());
  }

  f.form->lbl_minut->SetCaption(L"45");
  f.form->btn_doit->Click();
  ASSERT_TRUE(f.form->BitBtn_canc->Visible());
  EXPECT_TRUE(noAreas());
  f.form->BitBtn_canc->Click();
  ASSERT_TRUE(f.form->btn_doit->Visible());
  EXPECT_TRUE(areasAtTheLabels());
}

// With the real pointer resting on a hinted control, its tooltip appears with its text.
TEST(Layout, AHintAppearsWhereThePointerRests) {
  FormFixture f(2025, 6, 23, 21, 30);
  for (vcl::TControl* control : {static_cast<vcl::TControl*>(f.form->lbl_hour),
                                 static_cast<vcl::TControl*>(f.form->btn_doit)}) {
    SCOPED_TRACE(GetDlgCtrlID(control->Handle()));
    RECT r{};
    GetWindowRect(control->Handle(), &r);
    const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    // Under load the X server may deliver a pointer event of the old place late, which the
    // tooltip would take for a move there: the pointer comes from a corner outside the
    // form, and each move is handled before the next.
    for (const POINT p : {POINT{5, 5}, centre}) {
      for (int i = 0; i < 40; ++i) {
        SetCursorPos(p.x, p.y);
        f.PumpFor(50);
        POINT now{};
        GetCursorPos(&now);
        if (now.x == p.x && now.y == p.y) break;
      }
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

// ---------------------------------------------------------------- a change of density

// A 1366 x 768 screen with its taskbar at the bottom: at 192 DPI the window opened at the
// design place of 96 DPI reaches below it.
const RECT kWork{0, 0, 1366, 728};

// What the form shows of its layout: every control's rectangle in its parent and the
// height and face of the font its window draws with; the client area; the tooltip's font.
struct Layout {
  std::map<int, RECT> rects;
  std::map<int, int> fontHeights;
  std::map<int, std::wstring> faces;
  RECT client{};
  int tipFontHeight = 0;
};

int FontHeight(HWND hwnd, std::wstring* face = nullptr) {
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0));
  LOGFONTW lf{};
  if (!font || !GetObjectW(font, sizeof(lf), &lf)) return 0;
  if (face) *face = lf.lfFaceName;
  return lf.lfHeight;
}

Layout LayoutOf(TForm1* form) {
  Layout out;
  for (const Row& row : kRows) {
    HWND hwnd = ByName(form, row.name)->Handle();
    out.rects[row.id] = InParent(hwnd);
    if (row.kind != Kind::Spin) out.fontHeights[row.id] = FontHeight(hwnd, &out.faces[row.id]);
  }
  GetClientRect(form->Handle(), &out.client);
  out.tipFontHeight = FontHeight(FormTooltip(form->Handle()));
  return out;
}

enum class View { SetUp, Countdown };

void ShowView(FormFixture& f, View view) {
  if (view == View::Countdown) {
    f.form->lbl_minut->SetCaption(L"45");
    f.form->btn_doit->Click();
    ASSERT_TRUE(f.form->BitBtn_canc->Visible());
  }
  f.Pump();
}

// Windows sends these two when the window reaches a monitor of another density (or the
// user changes the scale): first the size for the new density, then the change with the
// rectangle it suggests. Here the suggestion keeps the window's top-left corner.
void ChangeDensity(HWND form, int dpi) {
  RECT outer{};
  GetWindowRect(form, &outer);
  SIZE size{outer.right - outer.left, outer.bottom - outer.top};
  ASSERT_EQ(SendMessageW(form, 0x02E4 /* WM_GETDPISCALEDSIZE */, dpi,
                         reinterpret_cast<LPARAM>(&size)),
            TRUE);
  RECT suggested{outer.left, outer.top, outer.left + size.cx, outer.top + size.cy};
  SendMessageW(form, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

// Created at 96 DPI, then taken to 120, 144, 192 and back to 96: after each change every
// control has the rectangle and the font that a form created at that density has, the
// client area is the design's scaled, the hint areas lie over their labels, and the window
// is where Windows suggested, even where that leaves the work area. In both views.
class DensityChange : public testing::TestWithParam<View> {};

TEST_P(DensityChange, LaysTheFormOutAsIfCreatedAtTheNewDensity) {
  const int densities[] = {120, 144, 192, 96};
  std::map<int, Layout> created;
  for (int dpi : densities) {
    ScopedMonitor monitor(dpi, kWork);
    FormFixture f(2025, 6, 23, 21, 30);
    ShowView(f, GetParam());
    created[dpi] = LayoutOf(f.form);
  }

  ScopedMonitor monitor(96, kWork);
  FormFixture f(2025, 6, 23, 21, 30);
  ShowView(f, GetParam());
  HWND form = f.form->Handle();
  RECT start{};
  GetWindowRect(form, &start);
  for (int dpi : densities) {
    SCOPED_TRACE(std::to_string(dpi) + " DPI");
    ChangeDensity(form, dpi);
    f.Pump();
    EXPECT_EQ(f.form->Dpi(), dpi);
    const Layout now = LayoutOf(f.form);
    const Layout& expected = created.at(dpi);
    for (const Row& row : kRows) {
      SCOPED_TRACE(row.name);
      EXPECT_TRUE(Same(now.rects.at(row.id), expected.rects.at(row.id)))
          << Text(now.rects.at(row.id)) << " created at it: " << Text(expected.rects.at(row.id));
      if (row.kind == Kind::Spin) continue;
      EXPECT_EQ(now.fontHeights.at(row.id), expected.fontHeights.at(row.id));
      EXPECT_EQ(now.fontHeights.at(row.id), At(row.font.height, dpi));
      EXPECT_EQ(now.faces.at(row.id), row.font.name);
    }
    EXPECT_EQ(now.client.right, At(403, dpi));
    EXPECT_EQ(now.client.bottom, At(325, dpi));
    EXPECT_NE(now.tipFontHeight, 0);
    EXPECT_EQ(now.tipFontHeight, expected.tipFontHeight);
    // Only the fonts of this density are left.
    EXPECT_EQ(f.form->FontCache()->Size(), 5u);

    RECT outer{};
    GetWindowRect(form, &outer);
    EXPECT_EQ(outer.left, start.left) << Text(outer);
    EXPECT_EQ(outer.top, start.top) << Text(outer);

    if (GetParam() == View::SetUp) {
      const std::map<HWND, Tool> tools = TooltipTools(form);
      for (vcl::TLabel* label : {f.form->lbl_hour, f.form->lbl_dvtch, f.form->lbl_minut}) {
        EXPECT_TRUE(Same(tools.at(label->Handle()).rect, InParent(label->Handle())));
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Views, DensityChange, testing::Values(View::SetUp, View::Countdown),
                         [](const testing::TestParamInfo<View>& info) {
                           return std::string(info.param == View::SetUp ? "SetUp" : "Countdown");
                         });

// The window goes to the rectangle Windows suggests, with the client area made exact, and
// stays there: over the edge between two monitors (dragged across with the pointer) or
// partly off the screen (where the user parked it) alike. Only the first placement keeps
// the window inside a work area.
TEST(DensityChange, TheWindowGoesWhereWindowsSuggests) {
  // Two monitors side by side: the work area asked is that of the one the window overlaps
  // most, as Windows answers.
  const RECT left{0, 0, 1366, 728}, right{1366, 0, 3286, 1040};
  ScopedMonitor monitor(96, kWork);
  vcl::WorkAreaSeam() = [&](const RECT& r) {
    return std::min(r.right, left.right) - r.left >= r.right - std::max(r.left, right.left) ? left
                                                                                            : right;
  };
  struct Row {
    const char* name;
    int dpi;
    POINT at;  // the suggested top-left corner
  } rows[] = {
      {"across the edge of two monitors, mostly on the left", 144, {1000, 200}},
      {"across the edge, mostly on the right", 120, {1300, 500}},
      {"partly off the left and the top of the screen", 144, {-120, -40}},
      {"partly below the screen's bottom", 96, {300, 600}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    FormFixture f(2025, 6, 23, 21, 30);
    HWND form = f.form->Handle();
    SIZE size{};
    ASSERT_EQ(SendMessageW(form, 0x02E4 /* WM_GETDPISCALEDSIZE */, r.dpi,
                           reinterpret_cast<LPARAM>(&size)),
              TRUE);
    RECT suggested{r.at.x, r.at.y, r.at.x + size.cx, r.at.y + size.cy};
    SendMessageW(form, WM_DPICHANGED, MAKEWPARAM(r.dpi, r.dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    f.Pump();
    RECT outer{}, client{};
    GetWindowRect(form, &outer);
    GetClientRect(form, &client);
    EXPECT_EQ(outer.left, r.at.x) << Text(outer);
    EXPECT_EQ(outer.top, r.at.y) << Text(outer);
    EXPECT_EQ(client.right, At(403, r.dpi));
    EXPECT_EQ(client.bottom, At(325, r.dpi));
  }
}

// A hundred changes between 96 and 144 DPI (a window dragged to and fro between two
// monitors) leave as many fonts, bitmaps and other handles of the program as one trip
// does, and the window as large as it was: nothing piles up and no rounding grows it.
TEST(DensityChange, AHundredChangesLeaveNothingBehindAndTheWindowItsSize) {
  ScopedMonitor monitor(96, kWork);
  FormFixture f(2025, 6, 23, 21, 30);
  HWND form = f.form->Handle();
  RECT start{};
  GetWindowRect(form, &start);
  // One trip first: the spin glyphs at the other scale are made on the way.
  ChangeDensity(form, 144);
  ChangeDensity(form, 96);
  f.Pump();
  const long handles = vcl::LiveHandleCount();
  for (int i = 0; i < 50; ++i) {
    ChangeDensity(form, 144);
    f.Pump();
    ChangeDensity(form, 96);
    f.Pump();
  }
  EXPECT_EQ(vcl::LiveHandleCount(), handles);
  EXPECT_EQ(f.form->FontCache()->Size(), 5u);
  RECT end{};
  GetWindowRect(form, &end);
  EXPECT_TRUE(Same(start, end)) << Text(end) << " was " << Text(start);
}

}  // namespace
