// What the arming, view switch and countdown tests share: choosing a target as the
// user leaves it on the form, and reading which view the form shows.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

#include "lib/rtl/DateTime.h"
#include "src/Unit1.h"

// The calendar on a day and the two pickers on an hour and a minute, as the user
// leaves them (the pickers keep two-digit captions).
inline void Choose(TForm1* form, int year, int month, int day, int hour, int minute) {
  form->Calendar1->SetDay(1);  // every month has a first day: no clamping on the way
  form->Calendar1->SetYear(year);
  form->Calendar1->SetMonth(month);
  form->Calendar1->SetDay(day);
  wchar_t text[8];
  std::swprintf(text, 8, L"%02d", hour);
  form->lbl_hour->SetCaption(text);
  std::swprintf(text, 8, L"%02d", minute);
  form->lbl_minut->SetCaption(text);
}

// Checks the radio button of action `number` (1 to 3, rb1 to rb3); the program's own
// description of that action.
inline const ActionChoice& CheckAction(TForm1* form, int number) {
  const ActionChoice& action = kActionChoices[number - 1];
  (form->*action.radio)->SetChecked(true);
  return action;
}

enum class View { SetUp, Countdown };

// The controls that differ between the two views, by the view they belong to. The
// colon blinks in the set-up view, so it is checked only where it must be hidden.
// Empty when the form shows `view` exactly; otherwise the names that are wrong.
inline std::string ViewMismatches(TForm1* f, View view) {
  struct Entry {
    const char* name;
    vcl::TControl* control;
    bool inCountdown;
  };
  const Entry entries[] = {
      {"btn_doit", f->btn_doit, false},       {"Calendar1", f->Calendar1, false},
      {"GroupBox1", f->GroupBox1, false},     {"lbl_Date", f->lbl_Date, false},
      {"lbl_hour", f->lbl_hour, false},       {"lbl_minut", f->lbl_minut, false},
      {"lbl_selDate", f->lbl_selDate, false}, {"lbl_selTime", f->lbl_selTime, false},
      {"SpinButton1", f->SpinButton1, false}, {"SpinButton2", f->SpinButton2, false},
      {"SpinButton3", f->SpinButton3, false}, {"lbl_ost1", f->lbl_ost1, true},
      {"lbl_ost2", f->lbl_ost2, true},        {"lbl_ostvr", f->lbl_ostvr, true},
      {"lbl_osts", f->lbl_osts, true},        {"Label1", f->Label1, true},
      {"Label2", f->Label2, true},            {"BitBtn_canc", f->BitBtn_canc, true},
  };
  const bool countdown = view == View::Countdown;
  std::string wrong;
  auto check = [&](const char* name, vcl::TControl* control, bool shown) {
    // Both the flag and the window itself (the form is on screen in these tests).
    if (control->Visible() != shown || (IsWindowVisible(control->Handle()) != FALSE) != shown)
      wrong += std::string(wrong.empty() ? "" : " ") + name + (shown ? "(hidden)" : "(shown)");
  };
  for (const Entry& e : entries) check(e.name, e.control, e.inCountdown == countdown);
  if (countdown) check("lbl_dvtch", f->lbl_dvtch, false);
  return wrong;
}

// The time stamp of a local date and time, as arming records its target.
inline rtl::TTimeStamp StampOf(int year, int month, int day, int hour, int minute) {
  rtl::TTimeStamp stamp;
  stamp.Date = rtl::WholeDay(rtl::EncodeDate(year, month, day));
  stamp.Time = (hour * 60 + minute) * 60 * 1000;
  return stamp;
}

inline bool IsTopmost(HWND hwnd) {
  return (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
}

inline bool RunningUnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
