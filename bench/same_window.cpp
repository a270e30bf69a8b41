// The yardstick for start-up and memory: the program's set-up window made with bare
// Win32 calls and no component layer. The same child windows with the same classes,
// IDs, styles, places and texts, the same fonts, icon and manifest, the same tooltip
// and the same blink; the calendar, the spin buttons and the cancel button paint what
// the program's do, with the same calls. What it leaves out is what a window needs no
// code for: the hidden application window, the tray, accessibility, the countdown.
// `bench_measure tree` prints both windows; bench/run checks that they agree.
#include <windows.h>
#include <commctrl.h>
#include <uxtheme.h>
#include <vssym32.h>

#include <cwchar>

namespace {

// Control IDs, as the program numbers them.
enum : int {
  kSelDate = 1, kCalendar = 2, kSpinMonth = 3, kSelTime = 4, kMinute = 5, kHour = 6,
  kSpinHour = 7, kSpinMinute = 8, kGroup = 9, kRb1 = 10, kRb2 = 11, kRb3 = 12, kDoIt = 13,
  kColon = 14, kDate = 15, kOst1 = 17, kOst2 = 19, kOstVr = 20, kOsts = 21, kCancel = 22,
  kLabel2 = 23, kLabel1 = 24,
};

enum Font { kSans11, kTimes21, kTimes48, kTimes27Bold, kTimes16, kFontCount };
HFONT g_fonts[kFontCount];

constexpr UINT_PTR kBlinkTimer = 1;
constexpr DWORD kChild = WS_CHILD | WS_CLIPSIBLINGS;

HINSTANCE g_instance;
HWND g_form;
HWND g_tooltip;
wchar_t g_dayNames[7][16];
SYSTEMTIME g_today;

// ---------------------------------------------------------------- the calendar

int Edge(int i, int n, int total) { return MulDiv(total, i, n); }

RECT Cell(const RECT& client, int column, int row) {
  return RECT{Edge(column, 7, client.right), Edge(row, 7, client.bottom),
              Edge(column + 1, 7, client.right), Edge(row + 1, 7, client.bottom)};
}

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Weeks from Monday.
int FirstColumn(const SYSTEMTIME& day) {
  const int weekday = (day.wDayOfWeek + 7 - (day.wDay - 1) % 7) % 7;  // of the 1st, Sunday 0
  return (weekday + 6) % 7;
}

void DrawCalendar(HWND hwnd, HDC dc) {
  RECT client;
  ::GetClientRect(hwnd, &client);
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_WINDOW));
  HGDIOBJ oldFont = ::SelectObject(dc, g_fonts[kSans11]);
  ::SetBkMode(dc, TRANSPARENT);
  const UINT format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;
  HTHEME header = ::OpenThemeData(hwnd, L"HEADER");
  COLORREF headerText = ::GetSysColor(COLOR_BTNTEXT);
  if (header) ::GetThemeColor(header, HP_HEADERITEM, HIS_NORMAL, TMT_TEXTCOLOR, &headerText);
  ::SetTextColor(dc, headerText);
  for (int column = 0; column < 7; ++column) {
    RECT cell = Cell(client, column, 0);
    if (header) {
      ::DrawThemeBackground(header, dc, HP_HEADERITEM, HIS_NORMAL, &cell, nullptr);
    } else {
      ::FillRect(dc, &cell, ::GetSysColorBrush(COLOR_BTNFACE));
      ::DrawEdge(dc, &cell, BDR_RAISEDINNER, BF_RECT);
    }
    ::DrawTextW(dc, g_dayNames[column], -1, &cell, format);
  }
  if (header) ::CloseThemeData(header);
  const int daysTop = Cell(client, 0, 1).top;
  for (int column = 1; column < 7; ++column) {
    RECT line{Cell(client, column, 1).left - 1, daysTop, Cell(client, column, 1).left,
              client.bottom};
    ::FillRect(dc, &line, ::GetSysColorBrush(COLOR_BTNFACE));
  }
  for (int row = 2; row < 7; ++row) {
    RECT line{0, Cell(client, 0, row).top - 1, client.right, Cell(client, 0, row).top};
    ::FillRect(dc, &line, ::GetSysColorBrush(COLOR_BTNFACE));
  }
  const int first = FirstColumn(g_today);
  const int days = DaysInMonth(g_today.wYear, g_today.wMonth);
  for (int day = 1; day <= days; ++day) {
    const int column = (first + day - 1) % 7, row = 1 + (first + day - 1) / 7;
    RECT cell = Cell(client, column, row);
    RECT inner = cell;
    if (column < 6) --inner.right;
    if (row < 6) --inner.bottom;
    COLORREF text = ::GetSysColor(COLOR_WINDOWTEXT);
    if (day == g_today.wDay) {
      ::FillRect(dc, &inner, ::GetSysColorBrush(COLOR_HIGHLIGHT));
      text = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    ::SetTextColor(dc, text);
    wchar_t number[4];
    std::swprintf(number, 4, L"%d", day);
    ::DrawTextW(dc, number, -1, &cell, format);
  }
  ::SelectObject(dc, oldFont);
}

// ---------------------------------------------------------------- the spin buttons

// The arrow of one half: a triangle of 9 by 6 pixels, as the program's glyphs are.
void DrawArrow(HDC dc, const RECT& half, bool up, COLORREF ink) {
  const int x = half.left + (half.right - half.left - 9) / 2;
  const int y = half.top + (half.bottom - half.top - 6) / 2;
  for (int row = 0; row < 5; ++row) {
    const int inset = up ? 4 - row : row;
    for (int column = inset; column < 9 - inset; ++column) {
      ::SetPixelV(dc, x + column, y + 1 + row, ink);
    }
  }
}

void DrawSpin(HWND hwnd, HDC dc) {
  RECT client;
  ::GetClientRect(hwnd, &client);
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
  HTHEME theme = ::OpenThemeData(hwnd, L"BUTTON");
  const int split = client.bottom / 2;
  const RECT halves[2] = {{0, 0, client.right, split}, {0, split - 1, client.right, client.bottom}};
  for (int i = 0; i < 2; ++i) {
    RECT r = halves[i];
    COLORREF ink = ::GetSysColor(COLOR_BTNTEXT);
    if (theme) {
      ::DrawThemeBackground(theme, dc, BP_PUSHBUTTON, PBS_NORMAL, &r, nullptr);
      ::GetThemeColor(theme, BP_PUSHBUTTON, PBS_NORMAL, TMT_TEXTCOLOR, &ink);
    } else {
      ::DrawFrameControl(dc, &r, DFC_BUTTON, DFCS_BUTTONPUSH);
    }
    DrawArrow(dc, r, i == 0, ink);
  }
  if (theme) ::CloseThemeData(theme);
}

// ---------------------------------------------------------------- painting

// Off-screen, then one copy: no flicker, as the program paints its own controls.
template <typename Draw>
LRESULT PaintBuffered(HWND hwnd, Draw draw) {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(hwnd, &ps);
  RECT client;
  ::GetClientRect(hwnd, &client);
  HDC mem = ::CreateCompatibleDC(dc);
  HBITMAP bitmap = ::CreateCompatibleBitmap(dc, client.right, client.bottom);
  HGDIOBJ old = ::SelectObject(mem, bitmap);
  draw(hwnd, mem);
  ::BitBlt(dc, 0, 0, client.right, client.bottom, mem, 0, 0, SRCCOPY);
  ::SelectObject(mem, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(mem);
  ::EndPaint(hwnd, &ps);
  return 0;
}

LRESULT CALLBACK CalendarProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) return PaintBuffered(hwnd, DrawCalendar);
  if (msg == WM_ERASEBKGND) return 1;
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK SpinProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) return PaintBuffered(hwnd, DrawSpin);
  if (msg == WM_ERASEBKGND) return 1;
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

// The cancel button: a red cross before the caption on a themed push-button face.
void DrawCancel(const DRAWITEMSTRUCT& dis) {
  RECT rc = dis.rcItem;
  HTHEME theme = ::OpenThemeData(dis.hwndItem, L"BUTTON");
  COLORREF text = ::GetSysColor(COLOR_BTNTEXT);
  if (theme) {
    ::DrawThemeBackground(theme, dis.hDC, BP_PUSHBUTTON, PBS_NORMAL, &rc, nullptr);
    ::GetThemeColor(theme, BP_PUSHBUTTON, PBS_NORMAL, TMT_TEXTCOLOR, &text);
    ::CloseThemeData(theme);
  } else {
    ::FillRect(dis.hDC, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
    ::DrawFrameControl(dis.hDC, &rc, DFC_BUTTON, DFCS_BUTTONPUSH);
  }
  HGDIOBJ oldFont = ::SelectObject(dis.hDC, g_fonts[kTimes27Bold]);
  wchar_t caption[32];
  ::GetWindowTextW(dis.hwndItem, caption, 32);
  RECT size{0, 0, 0, 0};
  ::DrawTextW(dis.hDC, caption, -1, &size, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  const int x = rc.left + (rc.right - rc.left - 22 - size.right) / 2;
  const int y = (rc.top + rc.bottom) / 2;
  HPEN pen = ::CreatePen(PS_SOLID, 2, RGB(0xC0, 0, 0));
  HGDIOBJ oldPen = ::SelectObject(dis.hDC, pen);
  ::MoveToEx(dis.hDC, x + 3, y - 5, nullptr);
  ::LineTo(dis.hDC, x + 13, y + 5);
  ::MoveToEx(dis.hDC, x + 13, y - 5, nullptr);
  ::LineTo(dis.hDC, x + 3, y + 5);
  ::SelectObject(dis.hDC, oldPen);
  ::DeleteObject(pen);
  RECT t{x + 22, rc.top, rc.right, rc.bottom};
  ::SetBkMode(dis.hDC, TRANSPARENT);
  ::SetTextColor(dis.hDC, text);
  ::DrawTextW(dis.hDC, caption, -1, &t, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
  ::SelectObject(dis.hDC, oldFont);
}

// ---------------------------------------------------------------- the form

LRESULT CALLBACK FormProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_TIMER:
      if (wp == kBlinkTimer) {
        HWND colon = ::GetDlgItem(hwnd, kColon);
        ::ShowWindow(colon, ::IsWindowVisible(colon) ? SW_HIDE : SW_SHOW);
      }
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      ::SetBkColor(reinterpret_cast<HDC>(wp), ::GetSysColor(COLOR_BTNFACE));
      ::SetTextColor(reinterpret_cast<HDC>(wp), ::GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(::GetSysColorBrush(COLOR_BTNFACE));
    case WM_DRAWITEM:
      if (wp == kCancel) {
        DrawCancel(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
        return TRUE;
      }
      break;
    case WM_DESTROY:
      ::KillTimer(hwnd, kBlinkTimer);
      ::PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return ::DefWindowProcW(hwnd, msg, wp, lp);
}

// The group box passes its radio buttons' notes and colours on to the form.
LRESULT CALLBACK GroupProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
  switch (msg) {
    case WM_COMMAND:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return ::SendMessageW(g_form, msg, wp, lp);
    default:
      return ::DefSubclassProc(hwnd, msg, wp, lp);
  }
}

HFONT MakeFont(int height, bool bold, const wchar_t* face, BYTE charset) {
  return ::CreateFontW(height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, charset,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, face);
}

struct ControlRow {
  int id;
  const wchar_t* cls;
  DWORD style;
  DWORD exStyle;
  int x, y, width, height;
  Font font;
  const wchar_t* text;
  bool visible;
  bool fitText;  // a label as wide and high as its text
  int parentId;  // 0: the form
};

HWND Create(const ControlRow& row, const wchar_t* text) {
  HWND parent = row.parentId ? ::GetDlgItem(g_form, row.parentId) : g_form;
  int x = row.x, width = row.width, height = row.height;
  if (row.fitText) {
    HDC dc = ::GetDC(parent);
    HGDIOBJ old = ::SelectObject(dc, g_fonts[row.font]);
    RECT r{0, 0, 0, 0};
    ::DrawTextW(dc, *text ? text : L" ", -1, &r,
                DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_EXPANDTABS);
    ::SelectObject(dc, old);
    ::ReleaseDC(parent, dc);
    if (row.style & SS_RIGHT) x += width - r.right;
    width = r.right;
    height = r.bottom;
  }
  HWND hwnd = ::CreateWindowExW(row.exStyle, row.cls, text,
                                row.style | kChild | (row.visible ? WS_VISIBLE : 0), x, row.y,
                                width, height, parent,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(row.id)), g_instance,
                                nullptr);
  if (hwnd) ::SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(g_fonts[row.font]), FALSE);
  return hwnd;
}

void AddTip(HWND control, const wchar_t* text, bool byRect) {
  TTTOOLINFOW ti{};
  ti.cbSize = TTTOOLINFOW_V2_SIZE;
  ti.lpszText = const_cast<wchar_t*>(text);
  ti.uId = reinterpret_cast<UINT_PTR>(control);
  ti.hwnd = g_form;
  if (byRect) {
    ti.uFlags = TTF_SUBCLASS;
    ::GetWindowRect(control, &ti.rect);
    ::MapWindowPoints(nullptr, g_form, reinterpret_cast<POINT*>(&ti.rect), 2);
  } else {
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  }
  ::SendMessageW(g_tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

bool RegisterClasses() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.hInstance = g_instance;
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpfnWndProc = FormProc;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.hIcon = ::LoadIconW(g_instance, L"MAINICON");
  wc.hIconSm = static_cast<HICON>(::LoadImageW(g_instance, L"MAINICON", IMAGE_ICON,
                                               ::GetSystemMetrics(SM_CXSMICON),
                                               ::GetSystemMetrics(SM_CYSMICON), 0));
  wc.lpszClassName = L"TForm1";
  if (!::RegisterClassExW(&wc)) return false;
  wc.hIcon = wc.hIconSm = nullptr;
  wc.hbrBackground = nullptr;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = CalendarProc;
  wc.lpszClassName = L"TishannikCalendar";
  if (!::RegisterClassExW(&wc)) return false;
  wc.lpfnWndProc = SpinProc;
  wc.lpszClassName = L"TishannikSpinButton";
  return ::RegisterClassExW(&wc) != 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  g_instance = instance;
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&icc);
  if (!RegisterClasses()) return 1;

  g_fonts[kSans11] = MakeFont(-11, false, L"MS Sans Serif", DEFAULT_CHARSET);
  g_fonts[kTimes21] = MakeFont(-21, false, L"Times New Roman", RUSSIAN_CHARSET);
  g_fonts[kTimes48] = MakeFont(-48, false, L"Times New Roman", RUSSIAN_CHARSET);
  g_fonts[kTimes27Bold] = MakeFont(-27, true, L"Times New Roman", RUSSIAN_CHARSET);
  g_fonts[kTimes16] = MakeFont(-16, false, L"Times New Roman", RUSSIAN_CHARSET);

  // Today's texts, from the regional settings.
  ::GetLocalTime(&g_today);
  for (int i = 0; i < 7; ++i) {
    ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SABBREVDAYNAME1 + i, g_dayNames[i], 16);
  }
  wchar_t separator[8] = L"/", picture[96] = L"", longDate[128] = L"", shortDate[32] = L"";
  ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDATE, separator, 8);
  ::GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SLONGDATE, picture, 80);
  wchar_t spoken[96] = L"dddd, ";
  std::wcscat(spoken, picture);
  ::GetDateFormatW(LOCALE_USER_DEFAULT, 0, &g_today, std::wcsstr(picture, L"dddd") ? picture : spoken,
                   longDate, 128);
  wchar_t shortPicture[32];
  std::swprintf(shortPicture, 32, L"dd'%ls'MM'%ls'yyyy", separator, separator);
  ::GetDateFormatW(LOCALE_USER_DEFAULT, 0, &g_today, shortPicture, shortDate, 32);
  wchar_t hour[4], minute[4];
  std::swprintf(hour, 4, L"%02u", g_today.wHour);
  std::swprintf(minute, 4, L"%02u", g_today.wMinute);

  RECT frame{0, 0, 403, 325};
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPSIBLINGS |
                      WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_CONTROLPARENT | WS_EX_WINDOWEDGE | WS_EX_TOPMOST;
  ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  g_form = ::CreateWindowExW(exStyle, L"TForm1", L"Тишанник", style, 197, 110,
                             frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                             instance, nullptr);
  if (!g_form) return 1;

  const DWORD label = SS_NOPREFIX | SS_LEFT;
  const DWORD button = WS_TABSTOP;
  // In the program's order: the tab order first, then the labels.
  const ControlRow rows[] = {
      {kCalendar, L"TishannikCalendar", WS_TABSTOP, WS_EX_CLIENTEDGE, 24, 40, 320, 121, kSans11, longDate, true, false, 0},
      {kSpinMonth, L"TishannikSpinButton", 0, 0, 360, 40, 25, 121, kSans11, L"", true, false, 0},
      {kSpinHour, L"TishannikSpinButton", 0, 0, 72, 216, 25, 57, kSans11, L"", true, false, 0},
      {kSpinMinute, L"TishannikSpinButton", 0, 0, 160, 216, 25, 57, kSans11, L"", true, false, 0},
      {kGroup, L"BUTTON", BS_GROUPBOX | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, 208, 184, 169, 81, kTimes16, L"Выберите действие", true, false, 0},
      {kRb1, L"BUTTON", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 0, 16, 24, 113, 17, kTimes16, L"Выключить", true, false, kGroup},
      {kRb2, L"BUTTON", BS_AUTORADIOBUTTON, 0, 16, 40, 121, 17, kTimes16, L"Перезагрузить", true, false, kGroup},
      {kRb3, L"BUTTON", BS_AUTORADIOBUTTON, 0, 16, 56, 113, 17, kTimes16, L"В спячку", true, false, kGroup},
      {kDoIt, L"BUTTON", BS_PUSHBUTTON | button, 0, 200, 272, 185, 41, kTimes27Bold, L"Выключить", true, false, 0},
      {kCancel, L"BUTTON", BS_OWNERDRAW | button, 0, 117, 272, 169, 41, kTimes27Bold, L" отменить", false, false, 0},
      {kSelTime, L"STATIC", label, 0, 8, 184, 144, 23, kTimes21, L"Выберите время", true, true, 0},
      {kMinute, L"STATIC", label, 0, 112, 216, 48, 55, kTimes48, minute, true, true, 0},
      {kHour, L"STATIC", label, 0, 24, 216, 48, 55, kTimes48, hour, true, true, 0},
      {kSelDate, L"STATIC", label, 0, 8, 8, 136, 23, kTimes21, L"Выберите дату:", true, true, 0},
      {kColon, L"STATIC", label, 0, 96, 211, 12, 55, kTimes48, L":", true, true, 0},
      {kDate, L"STATIC", label, 0, 152, 8, 5, 23, kTimes21, shortDate, true, true, 0},
      {kOst1, L"STATIC", label, 0, 12, 48, 361, 31, kTimes27Bold, L"До выключения компьютера", false, true, 0},
      {kOst2, L"STATIC", label, 0, 135, 96, 116, 31, kTimes27Bold, L"осталось:", false, true, 0},
      {kOstVr, L"STATIC", SS_NOPREFIX | SS_RIGHT, 0, 204, 144, 7, 31, kTimes27Bold, L"", false, true, 0},
      {kOsts, L"STATIC", SS_NOPREFIX | SS_RIGHT, 0, 220, 144, 47, 31, kTimes27Bold, L"сек.", false, true, 0},
      {kLabel2, L"STATIC", label, 0, 12, 184, 231, 31, kTimes27Bold, L"Выбранное время:", false, true, 0},
      {kLabel1, L"STATIC", label, 0, 60, 224, 7, 31, kTimes27Bold, L"", false, true, 0},
  };
  for (const ControlRow& row : rows) {
    if (!Create(row, row.text)) return 1;
  }
  ::SetWindowSubclass(::GetDlgItem(g_form, kGroup), GroupProc, 0, 0);
  ::CheckDlgButton(::GetDlgItem(g_form, kGroup), kRb1, BST_CHECKED);

  // The hints, in the system's status font.
  g_tooltip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr,
                                instance, nullptr);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  HFONT tipFont = ::CreateFontIndirectW(&metrics.lfStatusFont);
  ::SendMessageW(g_tooltip, WM_SETFONT, reinterpret_cast<WPARAM>(tipFont), FALSE);
  AddTip(::GetDlgItem(g_form, kMinute), L"Минуты", true);
  AddTip(::GetDlgItem(g_form, kHour), L"Часы", true);
  AddTip(::GetDlgItem(g_form, kColon), L"Минуты", true);
  AddTip(::GetDlgItem(g_form, kDoIt), L"Заплонировать действие на заданное время", false);

  if (!::SetTimer(g_form, kBlinkTimer, 500, nullptr)) return 1;
  ::ShowWindow(g_form, show);
  ::SetForegroundWindow(g_form);
  ::SetFocus(::GetDlgItem(g_form, kDoIt));
  ::UpdateWindow(g_form);

  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (::IsDialogMessageW(g_form, &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  ::DestroyWindow(g_tooltip);
  ::DeleteObject(tipFont);
  for (HFONT font : g_fonts) ::DeleteObject(font);
  return static_cast<int>(msg.wParam);
}
