#include "src/Unit1.h"

#include <cstdint>
#include <functional>
#include <optional>

#include "lib/rtl/Clock.h"
#include "lib/rtl/DateFormat.h"
#include "lib/rtl/SysUtils.h"
#include "lib/vcl/Application.h"
#include "src/Unit1Ids.h"

TForm1* Form1 = nullptr;
rtl::TTimeStamp TargetStamp;
const wchar_t* const CancelledMark = L"c";

// No wake for a restart: it leaves the computer running, and a laptop woken in a bag would
// stay on there. After a sleep it restarts on the next wake, after the warnings.
const ActionChoice kActionChoices[3] = {
    {&TForm1::rb1, L"До выключения компьютера", PowerAction::PowerOff, L"выключение компьютера",
     true},
    {&TForm1::rb2, L"До перезагрузки компьютера", PowerAction::Restart, L"перезагрузка компьютера",
     false},
    {&TForm1::rb3, L"До входа в спячку компьютера", PowerAction::Hibernate, L"переход в спячку",
     true},
};

namespace {

const wchar_t kBalloonTitle[] = L"Внимание!";
constexpr int kBalloonTimeoutSeconds = 20;

std::wstring TwoDigits(int value) {
  std::wstring text = rtl::IntToStr(value);
  return text.size() == 1 ? L"0" + text : text;
}

// Both clocks now, as the countdown takes them.
countdown::Instant Now() { return {rtl::UtcNow(), rtl::ElapsedMs()}; }

// Why the computer is kept awake or woken, as Windows shows it: the program, the action
// and the armed moment.
std::wstring HoldReason(const ActionChoice& action, const std::wstring& moment) {
  return vcl::Application()->Title() + L": " + action.awakeReason + L" " + moment;
}

// One step of an hour or minute picker: at wrapAt the label shows wrapText, otherwise
// its value plus step; always two digits.
void StepPicker(vcl::TLabel* label, std::int32_t wrapAt, const wchar_t* wrapText, int step) {
  std::int32_t value = rtl::StrToInt(label->Caption());
  if (value == wrapAt) {
    label->SetCaption(wrapText);
  } else {
    label->SetCaption(rtl::IntToStr(value + step));
  }
  const std::wstring& text = label->Caption();
  if (text.size() == 1) label->SetCaption(L"0" + text);
}

// The calendar shows the current month or an earlier one: no step back from there.
bool AtEarliestMonth(const vcl::TCalendar& calendar) {
  // Year and month compared as one.
  const rtl::TDateTime now = rtl::Now();
  const std::int32_t year = rtl::StrToInt(rtl::FormatDateTime(L"yyyy", now));
  const std::int32_t month = rtl::StrToInt(rtl::FormatDateTime(L"m", now));
  return calendar.Year() < year || (calendar.Year() == year && calendar.Month() <= month);
}

// December 9999 is the last month there is.
bool AtLastMonth(const vcl::TCalendar& calendar) {
  return calendar.Month() == 12 && calendar.Year() >= 9999;
}

// The chosen day in the regional settings' short date form, the form Label1 shows it in:
// a fixed day-first order would be read as 1 March for 3 January under month-first settings.
std::wstring ChosenDayText(const vcl::TCalendar& calendar) {
  return rtl::FormatPicture(rtl::FormatSettings().ShortDateFormat, calendar.CalendarDate());
}

}  // namespace

TForm1::TForm1(vcl::TComponent* owner) : vcl::TForm(owner) { Form1 = this; }

TForm1::~TForm1() {
  // Closing the window drops the countdown, and with it the request and the wake.
  ReleaseHolds();
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::SessionEnding() {
  ReleaseHolds();
}

// The controls take their IDs from the one list the tools use too; the components
// without a window follow it.
std::vector<vcl::TForm::Field> TForm1::PublishedFields() {
#define TISH_FIELD(name, id) {id, L"" #name, name},
  return {TISH_CONTROL_IDS(TISH_FIELD){25, L"XPManifest1", XPManifest1}, {26, L"ctic", ctic}};
#undef TISH_FIELD
}

// The handlers the form description may name. Each row names its method once: the
// text the description uses is made from the member's own name.
vcl::TNotifyEvent TForm1::FindMethod(const std::wstring& name) {
  using Handler = void (TForm1::*)(TObject*);
#define TISH_HANDLER(method) {L"" #method, &TForm1::method}
  static const std::pair<const wchar_t*, Handler> kMethods[] = {
      TISH_HANDLER(SpinButton1DownClick),
      TISH_HANDLER(SpinButton1UpClick),
      TISH_HANDLER(FormCreate),
      TISH_HANDLER(SpinButton3DownClick),
      TISH_HANDLER(SpinButton2DownClick),
      TISH_HANDLER(SpinButton2UpClick),
      TISH_HANDLER(SpinButton3UpClick),
      TISH_HANDLER(GroupBox1Click),
      TISH_HANDLER(btn_doitClick),
      TISH_HANDLER(tm_dvtchTimer),
      TISH_HANDLER(Calendar1Change),
      TISH_HANDLER(tm_actTimer),
      TISH_HANDLER(BitBtn_cancClick),
      TISH_HANDLER(cticClick),
  };
#undef TISH_HANDLER
  for (const auto& [methodName, method] : kMethods) {
    if (name == methodName) return vcl::Method(this, method);
  }
  return {};
}

// ---------------------------------------------------------------- start-up

void TForm1::Loaded() {
  vcl::TForm::Loaded();
  // A spin button knows only its two halves: the form says what they step.
  using Half = vcl::TSpinButton::THalf;
  struct Picker {
    vcl::TSpinButton* spin;
    const wchar_t* name;
    std::function<std::wstring()> value;
    std::function<bool(Half)> canStep;  // empty: the picker goes round, every step is taken
  };
  const Picker pickers[] = {
      {SpinButton3, L"Часы", [this] { return lbl_hour->Caption(); }, {}},
      {SpinButton2, L"Минуты", [this] { return lbl_minut->Caption(); }, {}},
      // The month as Windows names a month of a year in these regional settings.
      {SpinButton1, L"Месяц",
       [this] {
         return rtl::FormatPicture(rtl::FormatSettings().YearMonthFormat,
                                   Calendar1->CalendarDate());
       },
       [this](Half half) {
         return half == Half::Up ? !AtLastMonth(*Calendar1) : !AtEarliestMonth(*Calendar1);
       }},
  };
  for (const Picker& picker : pickers) {
    if (!picker.spin) continue;
    picker.spin->SetAccessibleName(picker.name);
    picker.spin->AccessibleValue = picker.value;
    picker.spin->CanStep = picker.canStep;
  }
}

void TForm1::FormCreate(TObject*) {
  lbl_Date->SetCaption(ChosenDayText(*Calendar1));
  // The clock's own hour (0-23) and minute, whatever the regional time format is.
  int hour = 0, minute = 0, second = 0, msec = 0;
  rtl::DecodeTime(rtl::Now(), hour, minute, second, msec);
  lbl_hour->SetCaption(TwoDigits(hour));
  lbl_minut->SetCaption(TwoDigits(minute));
}

const ActionChoice* TForm1::CheckedAction() const {
  for (const ActionChoice& action : kActionChoices) {
    if ((this->*action.radio)->Checked()) return &action;
  }
  return nullptr;
}

void TForm1::GroupBox1Click(TObject*) {
  if (const ActionChoice* action = CheckedAction()) {
    btn_doit->SetCaption((this->*action->radio)->Caption());
  }
}

void TForm1::tm_dvtchTimer(TObject*) { lbl_dvtch->SetVisible(!lbl_dvtch->Visible()); }

// Asked again whenever a control of the form is shown, hidden or moved; invert stops the
// blink before it shows or hides the cancel button, so the countdown view has no colon hint.
bool TForm1::HintAreaLive(const vcl::TControl& control) const {
  if (&control == lbl_dvtch && tm_dvtch && tm_dvtch->Enabled()) return true;
  return vcl::TForm::HintAreaLive(control);
}

void TForm1::cticClick(TObject*) {
  ctic->ShowMainForm();
  ctic->SetIconVisible(false);
}

// ---------------------------------------------------------------- hour and minute

void TForm1::SpinButton3UpClick(TObject*) { StepPicker(lbl_hour, 23, L"00", +1); }
void TForm1::SpinButton3DownClick(TObject*) { StepPicker(lbl_hour, 0, L"23", -1); }
void TForm1::SpinButton2UpClick(TObject*) { StepPicker(lbl_minut, 59, L"00", +1); }
void TForm1::SpinButton2DownClick(TObject*) { StepPicker(lbl_minut, 0, L"59", -1); }

// ---------------------------------------------------------------- month stepping

void TForm1::Calendar1Change(TObject*) {
  lbl_Date->SetCaption(ChosenDayText(*Calendar1));
}

void TForm1::SpinButton1DownClick(TObject* Sender) {
  // Never back before the current month.
  if (AtEarliestMonth(*Calendar1)) return;

  const int m = Calendar1->Month();
  if ((m == 12 || m == 10 || m == 8 || m == 7 || m == 5) && Calendar1->Day() == 31) Calendar1->SetDay(30);
  if (Calendar1->Month() == 3 && Calendar1->Day() > 28) {
    Calendar1->SetDay(rtl::IsLeapYear(Calendar1->Year()) ? 29 : 28);
  }
  if (Calendar1->Month() == 1) {
    Calendar1->SetMonth(12);
    Calendar1->SetYear(Calendar1->Year() - 1);
  } else {
    Calendar1->SetMonth(Calendar1->Month() - 1);
  }
  Calendar1Change(Sender);
}

void TForm1::SpinButton1UpClick(TObject* Sender) {
  if (AtLastMonth(*Calendar1)) return;

  const int m = Calendar1->Month();
  if ((m == 3 || m == 5 || m == 8 || m == 10) && Calendar1->Day() == 31) Calendar1->SetDay(30);
  if (Calendar1->Month() == 1 && Calendar1->Day() > 28) {
    Calendar1->SetDay(rtl::IsLeapYear(Calendar1->Year()) ? 29 : 28);
  }
  if (Calendar1->Month() >= 12) {
    Calendar1->SetYear(Calendar1->Year() + 1);
    Calendar1->SetMonth(1);
  } else {
    Calendar1->SetMonth(Calendar1->Month() + 1);
  }
  Calendar1Change(Sender);
}

// ---------------------------------------------------------------- arming

void TForm1::btn_doitClick(TObject*) {
  const countdown::Instant now = Now();

  // The target straight from the calendar and the two pickers, seconds 0.
  const rtl::TDateTime target =
      rtl::EncodeDate(Calendar1->Year(), Calendar1->Month(), Calendar1->Day()) +
      rtl::EncodeTime(rtl::StrToInt(lbl_hour->Caption()), rtl::StrToInt(lbl_minut->Caption()), 0, 0);
  TargetStamp = rtl::DateTimeToTimeStamp(target);

  // A countdown running before would be in the countdown view, where this button is not.
  const countdown::Arming armed = model_.Arm(TargetStamp, now);
  if (armed == countdown::Arming::Past) {
    vcl::Application()->MessageBoxOwned(L"Выбранная дата раньше текущей!", L"Ошибка!", MB_ICONWARNING);
  } else if (armed == countdown::Arming::TooFar) {
    vcl::Application()->MessageBoxOwned(L"Выбранная дата слишком далека!", L"Ошибка!", MB_ICONWARNING);
  } else {
    lbl_ostvr->SetCaption(rtl::IntToStr(model_.Count()));
    invert();
  }

  // The time the action stands for: where the change forward skips the chosen one, the
  // first that exists after it.
  Label1->SetCaption(rtl::DateTimeToStr(rtl::TimeStampToDateTime(model_.Shown())));
  const ActionChoice* action = CheckedAction();
  if (action) lbl_ost1->SetCaption(action->countdownText);

  if (armed == countdown::Arming::Armed) {
    // An idle timer must not put the computer to sleep before the moment, and a sleep
    // the user asks for ends the request: the wake timer brings the computer back. One
    // of each at a time: any earlier ones go first.
    ReleaseHolds();
    if (action) {
      HoldAwake(*action);
      SetWakeTimer(now);
    }
  }
}

void TForm1::SetWakeTimer(countdown::Instant now) {
  wake_.reset();
  const ActionChoice* action = CheckedAction();
  const std::optional<rtl::UtcMs> due = model_.WakeDue(now);
  if (!action || !action->wakes || !due) return;
  wake_.emplace(HoldReason(*action, rtl::DateTimeToStr(rtl::TimeStampToDateTime(model_.Shown()))),
                *due);
}

void TForm1::ReleaseHolds() {
  awake_.reset();
  wake_.reset();
}

void TForm1::HoldAwake(const ActionChoice& action) {
  awake_.reset();
  awake_.emplace(HoldReason(action, rtl::DateTimeToStr(rtl::TimeStampToDateTime(model_.Shown()))));
}

void TForm1::Resumed(bool byUser) {
  if (!model_.Armed()) return;
  const countdown::Instant now = Now();
  const countdown::Step step =
      model_.Resumed(byUser ? countdown::Resume::ByUser : countdown::Resume::Automatic, now);
  // The sleep ended the request; a computer woken by the timer has no user and would
  // sleep again within minutes. Any notice takes it again, time lost or not.
  if (const ActionChoice* action = CheckedAction()) HoldAwake(*action);
  Apply(step);
  if (step.woke || step.warning != countdown::Warning::None) ShowCount(step.warning);
}

void TForm1::ClockChanged() {
  if (!model_.Armed()) return;
  const countdown::Step step = model_.ClockChanged(Now());
  Apply(step);
  ShowCount(step.warning);
}

void TForm1::Apply(const countdown::Step& step) {
  const countdown::Instant now = Now();
  if (step.woke) {
    // The seconds of the new count run from the wake: the timer's next tick would come at
    // its old phase, up to a second early.
    tm_act->SetEnabled(false);
    tm_act->SetEnabled(true);
  }
  // A second sleep, the lid closed again during the warnings, is woken from as well.
  if (step.setWakeTimer) SetWakeTimer(now);
  lbl_ostvr->SetCaption(rtl::IntToStr(model_.Count()));
}

// ---------------------------------------------------------------- view switch and cancel

void TForm1::invert() {
  TForm1* f = Form1;
  vcl::TControl* const flipped[] = {
      f->btn_doit,    f->Calendar1,   f->GroupBox1,   f->lbl_Date,    f->lbl_dvtch, f->lbl_hour,
      f->lbl_minut,   f->lbl_selDate, f->lbl_selTime, f->SpinButton1, f->SpinButton2,
      f->SpinButton3, f->lbl_ost1,    f->lbl_ost2,    f->lbl_ostvr,   f->lbl_osts,  f->Label1,
      f->Label2,
  };
  for (vcl::TControl* control : flipped) control->SetVisible(!control->Visible());
  f->Repaint();

  if (f->tm_dvtch->Enabled()) {
    f->lbl_dvtch->SetVisible(false);
    f->tm_dvtch->SetEnabled(false);
  } else {
    f->tm_dvtch->SetEnabled(true);
  }

  if (f->lbl_ostvr->Caption() != CancelledMark) f->tm_act->SetEnabled(!f->tm_act->Enabled());

  f->BitBtn_canc->SetVisible(!f->BitBtn_canc->Visible());

  // The focus follows the view, onto the button that acts in it: hiding the focused
  // button leaves the focus on the form, where Enter and Space do nothing.
  f->SetActiveControl(f->BitBtn_canc->Visible() ? static_cast<vcl::TControl*>(f->BitBtn_canc)
                                                : f->btn_doit);
}

void TForm1::BitBtn_cancClick(TObject*) {
  model_.Cancel();
  cancelledInAction_ = true;
  ReleaseHolds();
  tm_act->SetEnabled(false);
  lbl_ostvr->SetCaption(CancelledMark);
  invert();
  // No action is pending any more; the tray must not say otherwise.
  ctic->SetHint(L"");
}

// ---------------------------------------------------------------- countdown

void TForm1::tm_actTimer(TObject*) {
  const countdown::Step step = model_.Tick(Now());
  if (!step.act) {
    // The sleep ended the request, whether Windows has told of the wake yet or not.
    if (const ActionChoice* action = CheckedAction(); action && step.woke) HoldAwake(*action);
    Apply(step);
    ShowCount(step.warning);
    return;
  }
  lbl_ostvr->SetCaption(rtl::IntToStr(model_.Count()));
  tm_act->SetEnabled(false);
  // The countdown is over: the computer may sleep by itself again, whatever the action.
  ReleaseHolds();
  cancelledInAction_ = false;
  if (const ActionChoice* action = CheckedAction()) PerformPowerAction(action->code);
  // A cancel pressed while a power error box was open wins: stay, in the set-up view.
  if (cancelledInAction_) return;
  vcl::Application()->Terminate();
  ShowCount(step.warning);
}

void TForm1::ShowCount(countdown::Warning warning) {
  // Two updates of the icon: the tray text alone, then the whole hint.
  if (const ActionChoice* action = CheckedAction()) {
    ctic->SetHint(action->countdownText + std::wstring(L" "));
  }
  ctic->SetHint(ctic->Hint() + L"\r" + L"     осталось " + rtl::IntToStr(model_.Count()) + L"сек." +
                L"\r");

  if (warning == countdown::Warning::TwoMinutes) Warn(vcl::TCoolTrayIcon::bkWarning);
  if (warning == countdown::Warning::OneMinute) Warn(vcl::TCoolTrayIcon::bkError);
}

void TForm1::Warn(int balloonKind) {
  // A balloon from the tray; also where the window came up for an earlier warning and
  // Windows would show balloons again: the icon comes back for it.
  bool ballooned = false;
  if ((ctic->IconVisible() || ctic->ShownInactive()) &&
      !vcl::TCoolTrayIcon::NotificationsHeldBack()) {
    if (!ctic->IconVisible()) ctic->SetIconVisible(true);
    // Never with the quiet-time flag: Windows would drop it unshown, not queue it.
    ballooned = ctic->ShowBalloonHint(kBalloonTitle, ctic->Hint(), balloonKind,
                                      kBalloonTimeoutSeconds, false);
  }
  if (ballooned && !ctic->ShownInactive()) return;
  // Otherwise, and wherever the window is up already, the window itself over everything
  // with the count and the cancel button, the keyboard left with what the user is doing:
  // in place of a balloon Windows would hold back or the shell refused, from the taskbar
  // where the tray refused the icon, and raised again where something may cover it (a
  // full-screen program the user went back to after an earlier warning).
  ctic->ShowMainFormInactive();
  if (!ballooned && ctic->IconVisible()) ctic->SetIconVisible(false);
}
