#include "lib/vcl/Calendar.h"

#include <vsstyle.h>
#include <windowsx.h>

#include <cwctype>

#include "lib/rtl/Clock.h"
#include "lib/rtl/DateFormat.h"
#include "lib/rtl/FormatSettings.h"
#include "lib/rtl/SysUtils.h"
#include "lib/vcl/PaintBuffer.h"

namespace vcl {

namespace {
const wchar_t kClassName[] = L"TishannikCalendar";

// Cell edges share out the client area so that the grid fills it without a ragged
// margin on the right or at the bottom.
int Edge(int index, int count, int extent) { return MulDiv(index, extent, count); }

// The index of the edge interval that holds `pos`, or -1 outside.
int IntervalAt(int pos, int count, int extent) {
  if (pos < 0 || pos >= extent) return -1;
  for (int i = 0; i < count; ++i) {
    if (pos < Edge(i + 1, count, extent)) return i;
  }
  return -1;
}

// The calendar's date as its three elements.
struct YearMonthDay {
  int year = 0, month = 0, day = 0;
};

YearMonthDay Decoded(rtl::TDateTime date) {
  YearMonthDay d;
  rtl::DecodeDate(date, d.year, d.month, d.day);
  return d;
}

const wchar_t kAccessibleName[] = L"Выберите дату";
const wchar_t kChooseAction[] = L"Выбрать";

// A day as a screen reader says it: the long date of the regional settings, with the
// weekday in front where that format has none.
std::wstring SpokenDay(rtl::TDateTime day) {
  const std::wstring& format = rtl::FormatSettings().LongDateFormat;
  std::wstring lower = format;
  for (wchar_t& c : lower) c = static_cast<wchar_t>(towlower(c));
  const bool hasWeekday = lower.find(L"dddd") != std::wstring::npos;
  return rtl::FormatPicture(hasWeekday ? format : L"dddd, " + format, day);
}
}  // namespace

TCalendar::TCalendar(TComponent* owner) : TControl(owner) {
  const YearMonthDay today = Decoded(rtl::Date());
  date_ = rtl::EncodeDate(today.year, today.month, today.day);
  SetTabStop(true);
  UpdateAccessibleName();
}

int TCalendar::Year() const { return Decoded(date_).year; }
int TCalendar::Month() const { return Decoded(date_).month; }
int TCalendar::Day() const { return Decoded(date_).day; }

void TCalendar::SetDateElement(TDateElement element, int value) {
  if (value < 1) return;
  auto [year, month, day] = Decoded(date_);
  switch (element) {
    case TDateElement::Year:
      if (value == year) return;
      year = value;
      break;
    case TDateElement::Month:
      if (value > 12 || value == month) return;
      month = value;
      break;
    case TDateElement::Day:
      if (value > rtl::DaysInMonth(year, month) || value == day) return;
      day = value;
      break;
  }
  // The other elements are left as they are: a combination that is no date raises
  // here, before anything has changed.
  date_ = rtl::EncodeDate(year, month, day);
  UpdateAccessibleName();
  Invalidate();
  if (Handle()) {
    // Another month is another list of days.
    if (element != TDateElement::Day) RaiseAccessibleEvent(Handle(), EVENT_OBJECT_REORDER);
    RaiseAccessibleEvent(Handle(), EVENT_OBJECT_SELECTION, day);
    if (GetFocus() == Handle()) RaiseAccessibleEvent(Handle(), EVENT_OBJECT_FOCUS, day);
    RaiseAccessibleEvent(Handle(), EVENT_OBJECT_VALUECHANGE);
  }
  FireEvent(OnChange, this);
}

void TCalendar::SetStartOfWeek(int day) {
  if (day < 0 || day > 6) {
    throw rtl::Exception(L"StartOfWeek must be 0 (Sunday) to 6 (Saturday), not " +
                         rtl::IntToStr(day));
  }
  startOfWeek_ = day;
  Invalidate();
}

int TCalendar::FirstDayIndex() const {
  // DayOfWeek counts Sunday = 1; StartOfWeek counts Sunday = 0.
  const int weekday = rtl::DayOfWeek(rtl::EncodeDate(Year(), Month(), 1)) - 1;
  return (weekday - startOfWeek_ + 7) % 7;
}

bool TCalendar::CellOfDay(int day, int& column, int& row) const {
  if (day < 1 || day > rtl::DaysInMonth(Year(), Month())) return false;
  const int index = FirstDayIndex() + day - 1;
  column = index % kColumns;
  row = index / kColumns + 1;
  return true;
}

int TCalendar::DayAtCell(int column, int row) const {
  if (column < 0 || column >= kColumns || row < 1 || row >= kRows) return 0;
  const int day = (row - 1) * kColumns + column - FirstDayIndex() + 1;
  return day >= 1 && day <= rtl::DaysInMonth(Year(), Month()) ? day : 0;
}

std::wstring TCalendar::CellText(int column, int row) {
  if (column < 0 || column >= kColumns) return std::wstring();
  if (row == 0) return DayNames()[(startOfWeek_ + column) % 7];
  const int day = DayAtCell(column, row);
  return day ? rtl::IntToStr(day) : std::wstring();
}

RECT TCalendar::CellRect(int column, int row) const {
  RECT client{0, 0, Scaled(width_), Scaled(height_)};
  if (Handle()) GetClientRect(Handle(), &client);
  return RECT{Edge(column, kColumns, client.right), Edge(row, kRows, client.bottom),
              Edge(column + 1, kColumns, client.right), Edge(row + 1, kRows, client.bottom)};
}

void TCalendar::SelectCell(int column, int row) {
  const int day = DayAtCell(column, row);
  if (day) SetDay(day);
}

void TCalendar::MoveSelection(int columnStep, int rowStep) {
  int column = 0, row = 0;
  if (!CellOfDay(Day(), column, row)) return;
  // Like any grid: no wrapping into the next row, and an empty cell stops the move.
  SelectCell(column + columnStep, row + rowStep);
}

// The day first: the focus arriving afterwards then tells the new day, and the old one is
// never announced on the way.
void TCalendar::ChooseDay(int day) {
  SetDay(day);
  if (GetFocus() != Handle()) ::SetFocus(Handle());
}

// All seven or none: a row of mixed forms would read oddly. Measured as they are drawn,
// with a little room at each side for the header's edges.
bool TCalendar::ShortDayNamesFit() {
  if (!Handle()) return true;
  UniqueWindowDC dc = GetDCScoped(Handle());
  if (!dc) return true;
  UniqueSelection font = SelectScoped(dc.get(), FontHandle());
  const int room = Scaled(2);
  for (int column = 0; column < kColumns; ++column) {
    const RECT cell = CellRect(column, 0);
    const std::wstring& name = rtl::FormatSettings().ShortDayNames[(startOfWeek_ + column) % 7];
    RECT text{0, 0, 0, 0};
    DrawTextW(dc.get(), name.c_str(), static_cast<int>(name.size()), &text,
              DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    if (text.right - text.left > cell.right - cell.left - 2 * room) return false;
  }
  return true;
}

const std::array<std::wstring, 7>& TCalendar::DayNames() {
  const rtl::TFormatSettings& settings = rtl::FormatSettings();
  return ShortDayNamesFit() ? settings.ShortDayNames : settings.ShortestDayNames;
}

int TCalendar::AccChildCount() const { return rtl::DaysInMonth(Year(), Month()); }

long TCalendar::AccRole(int child) const { return child ? ROLE_SYSTEM_LISTITEM : ROLE_SYSTEM_LIST; }

std::wstring TCalendar::AccName(int child) const {
  if (!child) return kAccessibleName;
  return SpokenDay(rtl::EncodeDate(Year(), Month(), child));
}

std::wstring TCalendar::AccValue(int child) const {
  if (child) return std::wstring();
  return rtl::FormatPicture(rtl::FormatSettings().LongDateFormat, date_);
}

long TCalendar::AccState(int child) const {
  const bool focused = Handle() && GetFocus() == Handle();
  long state = STATE_SYSTEM_FOCUSABLE | (focused ? STATE_SYSTEM_FOCUSED : 0);
  if (!child) return state;
  state = STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
  if (child == Day()) state |= STATE_SYSTEM_SELECTED | (focused ? STATE_SYSTEM_FOCUSED : 0);
  return state;
}

RECT TCalendar::AccRect(int child) const {
  int column = 0, row = 0;
  if (child && CellOfDay(child, column, row)) return CellRect(column, row);
  RECT client{};
  GetClientRect(Handle(), &client);
  return client;
}

std::wstring TCalendar::AccDefaultAction(int child) const {
  return child ? kChooseAction : std::wstring();
}

bool TCalendar::AccDoDefaultAction(int child) {
  if (!child) return false;
  ChooseDay(child);
  return true;
}

int TCalendar::AccNavigate(long direction, int from) const {
  int column = 0, row = 0;
  if (!CellOfDay(from, column, row)) return 0;
  switch (direction) {
    // Across the grid as it is drawn, as the arrow keys move: no wrap into the next row.
    case NAVDIR_LEFT: return DayAtCell(column - 1, row);
    case NAVDIR_RIGHT: return DayAtCell(column + 1, row);
    case NAVDIR_UP: return DayAtCell(column, row - 1);
    case NAVDIR_DOWN: return DayAtCell(column, row + 1);
    // In the order of the days.
    case NAVDIR_PREVIOUS: return from > 1 ? from - 1 : 0;
    case NAVDIR_NEXT: return from < AccChildCount() ? from + 1 : 0;
    default: return 0;
  }
}

int TCalendar::AccChildAt(POINT p) const {
  RECT client{};
  GetClientRect(Handle(), &client);
  return DayAtCell(IntervalAt(p.x, kColumns, client.right), IntervalAt(p.y, kRows, client.bottom));
}

bool TCalendar::AccSelect(long flags, int child) {
  // One chosen day, which has the focus: the focus alone goes only to it.
  const long known = SELFLAG_TAKEFOCUS | SELFLAG_TAKESELECTION;
  if (!child || flags == 0 || (flags & ~known) != 0) return false;
  if (!(flags & SELFLAG_TAKESELECTION) && child != Day()) return false;
  if (flags & SELFLAG_TAKESELECTION) {
    ChooseDay(child);
  } else if (GetFocus() != Handle()) {
    ::SetFocus(Handle());
  }
  return true;
}

void TCalendar::UpdateAccessibleName() {
  // The window text says the chosen date too, for tools that read window texts.
  SetCaption(rtl::FormatPicture(rtl::FormatSettings().LongDateFormat, date_));
}

void TCalendar::Invalidate() {
  if (Handle()) InvalidateRect(Handle(), nullptr, FALSE);
}

bool TCalendar::SetProperty(const std::wstring& name, const TPropValue& value) {
  static const TPropertyRow<TCalendar> kProperties[] = {
      {L"StartOfWeek", [](TCalendar& c, const TPropValue& v) { c.SetStartOfWeek(v.AsInt()); }},
  };
  return SetPropertyFrom(kProperties, *this, name, value) || TControl::SetProperty(name, value);
}

bool TCalendar::SetEvent(const std::wstring& name, TNotifyEvent handler) {
  static const TEventRow<TCalendar> kEvents[] = {{L"OnChange", &TCalendar::OnChange}};
  return SetEventFrom(kEvents, *this, name, handler) ||
         TControl::SetEvent(name, std::move(handler));
}

HWND TCalendar::CreateHandle(HWND parentWindow, const RECT& bounds) {
  return CreateOwnWindow(kClassName, CS_HREDRAW | CS_VREDRAW, BaseStyle(), WS_EX_CLIENTEDGE,
                         parentWindow, bounds);
}

void TCalendar::Draw(HDC dc) {
  RECT client{};
  GetClientRect(Handle(), &client);
  const bool enabled = IsWindowEnabled(Handle()) != FALSE;
  const bool focused = GetFocus() == Handle();
  FillRect(dc, &client, SysColorBrush(COLOR_WINDOW));
  UniqueSelection font = SelectScoped(dc, FontHandle());
  SetBkMode(dc, TRANSPARENT);
  const UINT textFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;

  // The weekday names in the text colour of what lies under them: the themed header's
  // own (a dark scheme's button text would vanish on a light themed header), or the
  // button text on the classic button face.
  UniqueTheme header = OpenTheme(Handle(), L"HEADER");
  COLORREF headerText = SysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  if (header) {
    headerText = ThemeTextColor(header.get(), HP_HEADERITEM, HIS_NORMAL, headerText,
                                SysColor(COLOR_WINDOW));
  }
  SetTextColor(dc, headerText);
  const auto& names = DayNames();
  for (int column = 0; column < kColumns; ++column) {
    RECT cell = CellRect(column, 0);
    if (header) {
      uxtheme::DrawThemeBackground(header.get(), dc, HP_HEADERITEM, HIS_NORMAL, &cell, nullptr);
    } else {
      FillRect(dc, &cell, SysColorBrush(COLOR_BTNFACE));
      DrawEdge(dc, &cell, BDR_RAISEDINNER, BF_RECT);
    }
    const std::wstring& name = names[(startOfWeek_ + column) % 7];
    DrawTextW(dc, name.c_str(), static_cast<int>(name.size()), &cell, textFormat);
  }

  // Grid lines between the day cells, none along the outer edge (the border is there).
  const int daysTop = CellRect(0, 1).top;
  HBRUSH lines = SysColorBrush(COLOR_BTNFACE);
  for (int column = 1; column < kColumns; ++column) {
    RECT line{CellRect(column, 1).left - 1, daysTop, CellRect(column, 1).left, client.bottom};
    FillRect(dc, &line, lines);
  }
  for (int row = 2; row < kRows; ++row) {
    RECT line{0, CellRect(0, row).top - 1, client.right, CellRect(0, row).top};
    FillRect(dc, &line, lines);
  }

  const int selected = Day();
  for (int row = 1; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const int day = DayAtCell(column, row);
      if (!day) continue;
      RECT cell = CellRect(column, row);
      RECT inner = cell;
      if (column < kColumns - 1) --inner.right;
      if (row < kRows - 1) --inner.bottom;
      COLORREF text = SysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
      if (day == selected) {
        const int back = enabled ? COLOR_HIGHLIGHT : COLOR_BTNFACE;
        FillRect(dc, &inner, SysColorBrush(back));
        text = SysColor(enabled ? COLOR_HIGHLIGHTTEXT : COLOR_GRAYTEXT);
        if (focused) {
          // DrawFocusRect draws in the text and background colours of the DC.
          SetTextColor(dc, text);
          SetBkColor(dc, SysColor(back));
          DrawFocusRect(dc, &inner);
        }
      }
      SetTextColor(dc, text);
      std::wstring number = rtl::IntToStr(day);
      DrawTextW(dc, number.c_str(), static_cast<int>(number.size()), &cell, textFormat);
    }
  }
}

void TCalendar::DrawThemedBorder() {
  if (!(GetWindowLongPtrW(Handle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE)) return;
  UniqueTheme theme = OpenTheme(Handle(), L"EDIT");
  if (!theme) return;
  UniqueWindowDC dc = GetWindowDCScoped(Handle());
  if (!dc) return;
  RECT window{};
  GetWindowRect(Handle(), &window);
  POINT origin{0, 0};
  ClientToScreen(Handle(), &origin);
  RECT client{};
  GetClientRect(Handle(), &client);
  OffsetRect(&client, origin.x - window.left, origin.y - window.top);
  OffsetRect(&window, -window.left, -window.top);
  ExcludeClipRect(dc.get(), client.left, client.top, client.right, client.bottom);
  const int state = IsWindowEnabled(Handle()) ? ETS_NORMAL : ETS_DISABLED;
  uxtheme::DrawThemeBackground(theme.get(), dc.get(), EP_EDITTEXT, state, &window, nullptr);
}

LRESULT TCalendar::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  if (HandlePaintMessage(Handle(), msg, wp, [this](HDC dc) { Draw(dc); }, result)) return result;
  if (accessible_.HandleMessage(Handle(), msg, wp, lp, result)) return result;
  switch (msg) {
    case WM_NCPAINT:
      result = DefaultProc(msg, wp, lp);
      DrawThemedBorder();
      return result;
    case WM_THEMECHANGED:
      // The themed border is drawn in the frame: the frame is drawn anew too.
      SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      Invalidate();
      return 0;
    case WM_SETFOCUS:
      // A screen reader says the chosen day on the way in.
      RaiseAccessibleEvent(Handle(), EVENT_OBJECT_FOCUS, Day());
      Invalidate();
      return 0;
    case WM_KILLFOCUS:
    case WM_ENABLE:
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
      Invalidate();
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(FontHandle());
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: {
      const int day = AccChildAt(POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
      if (day) {
        ChooseDay(day);
      } else if (GetFocus() != Handle()) {
        ::SetFocus(Handle());
      }
      return 0;
    }
    case WM_KEYDOWN:
      switch (wp) {
        case VK_LEFT: MoveSelection(-1, 0); return 0;
        case VK_RIGHT: MoveSelection(1, 0); return 0;
        case VK_UP: MoveSelection(0, -1); return 0;
        case VK_DOWN: MoveSelection(0, 1); return 0;
        default: break;
      }
      break;
    default:
      break;
  }
  return DefaultProc(msg, wp, lp);
}

}  // namespace vcl
