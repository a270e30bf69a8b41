// The main window of the program: its controls, their handlers and the countdown.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "lib/rtl/Clock.h"
#include "lib/rtl/DateTime.h"
#include "lib/vcl/Calendar.h"
#include "lib/vcl/Forms.h"
#include "lib/vcl/SpinButton.h"
#include "lib/vcl/StdCtrls.h"
#include "lib/vcl/Timer.h"
#include "lib/vcl/TrayIcon.h"
#include "lib/vcl/XPManifest.h"
#include "src/Countdown.h"
#include "src/Unit1Power.h"

struct ActionChoice;

class TForm1 : public vcl::TForm {
 public:
  explicit TForm1(vcl::TComponent* owner);
  ~TForm1() override;

  // Published fields. Each takes the component of its name from the form description,
  // which must be of the field's type; PublishedFields gives each its control ID.
  vcl::TLabel* lbl_selDate = nullptr;       // "Выберите дату:", over the calendar
  vcl::TCalendar* Calendar1 = nullptr;      // the month grid where the day is chosen
  vcl::TSpinButton* SpinButton1 = nullptr;  // the month spin button, right of the calendar
  vcl::TLabel* lbl_selTime = nullptr;       // "Выберите время", over the hour and minute
  vcl::TLabel* lbl_minut = nullptr;         // the chosen minute, "00" to "59"
  vcl::TLabel* lbl_hour = nullptr;          // the chosen hour, "00" to "23"
  vcl::TSpinButton* SpinButton3 = nullptr;  // the hours' spin button
  vcl::TSpinButton* SpinButton2 = nullptr;  // the minutes' spin button
  vcl::TGroupBox* GroupBox1 = nullptr;      // "Выберите действие": the box of the three actions
  vcl::TRadioButton* rb1 = nullptr;         // power off, checked at start
  vcl::TRadioButton* rb2 = nullptr;         // restart
  vcl::TRadioButton* rb3 = nullptr;         // hibernate
  vcl::TButton* btn_doit = nullptr;         // the big button that arms, named after the action
  vcl::TLabel* lbl_dvtch = nullptr;         // the blinking colon between hour and minute
  vcl::TLabel* lbl_Date = nullptr;          // the chosen day as text, right of "Выберите дату:"
  vcl::TTimer* tm_dvtch = nullptr;          // blinks the colon, every 500 ms
  vcl::TLabel* lbl_ost1 = nullptr;          // countdown: the action to come ("До … компьютера")
  vcl::TTimer* tm_act = nullptr;            // the one-second countdown timer, running while armed
  vcl::TLabel* lbl_ost2 = nullptr;          // countdown: "осталось:"
  vcl::TLabel* lbl_ostvr = nullptr;         // countdown: the seconds left
  vcl::TLabel* lbl_osts = nullptr;          // countdown: "сек." after the seconds
  vcl::TBitBtn* BitBtn_canc = nullptr;      // countdown: the cancel button (Esc)
  vcl::TLabel* Label2 = nullptr;            // countdown: "Выбранное время:"
  vcl::TLabel* Label1 = nullptr;            // countdown: the chosen date and time
  vcl::TXPManifest* XPManifest1 = nullptr;  // nothing on screen: stands for the styles manifest
  vcl::TCoolTrayIcon* ctic = nullptr;       // the tray icon, in the window's place when minimised

  // Published methods: the handlers FindMethod lists, and invert.
  void SpinButton1DownClick(vcl::TObject* Sender);
  void SpinButton1UpClick(vcl::TObject* Sender);
  void FormCreate(vcl::TObject* Sender);
  void SpinButton3DownClick(vcl::TObject* Sender);
  void SpinButton2DownClick(vcl::TObject* Sender);
  void SpinButton2UpClick(vcl::TObject* Sender);
  void SpinButton3UpClick(vcl::TObject* Sender);
  void GroupBox1Click(vcl::TObject* Sender);
  void btn_doitClick(vcl::TObject* Sender);
  void tm_dvtchTimer(vcl::TObject* Sender);
  void Calendar1Change(vcl::TObject* Sender);
  void invert();  // the view switch: set-up view to countdown view and back
  void tm_actTimer(vcl::TObject* Sender);
  void BitBtn_cancClick(vcl::TObject* Sender);
  void cticClick(vcl::TObject* Sender);

  std::vector<Field> PublishedFields() override;
  vcl::TNotifyEvent FindMethod(const std::wstring& name) override;

  // The action whose radio button is checked; null only while none is.
  const ActionChoice* CheckedAction() const;

  // The pickers told what a screen reader says of them, once the description is read.
  void Loaded() override;

  // The colon's hint shows over its place while the colon blinks, drawn or not.
  bool HintAreaLive(const vcl::TControl& control) const override;

  // The countdown ends with the session, and with it the request and the wake.
  void SessionEnding() override;

  // A resume notice while armed: held again and the wake timer set again; where time was
  // lost, the count set by the clock at once (both warnings again where the moment is
  // near or past); the user back after the timer's wake hears the current warning.
  void Resumed(bool byUser) override;

  // The clock or the zone changed while armed: the count and the wake timer follow.
  void ClockChanged() override;

 private:
  // Takes the request that keeps the computer awake for the armed action, in place of
  // any earlier one.
  void HoldAwake(const ActionChoice& action);
  // The countdown ended in some way: the computer may sleep by itself again, and nothing
  // wakes it for the action.
  void ReleaseHolds();
  // The model's count in lbl_ostvr and the tray's texts, then the warning it has due.
  void ShowCount(countdown::Warning warning);
  // One warning: a balloon from the tray, or, where Windows would hold it back, the
  // window itself, brought back without taking the keyboard.
  void Warn(int balloonKind);
  // What the model answered to an event, on the form: the timer's phase after a wake,
  // the wake timer, the count.
  void Apply(const countdown::Step& step);
  // The wake timer the model asks for, in place of any earlier one; none for an action
  // that wakes nothing, or a moment already past.
  void SetWakeTimer(countdown::Instant now);

  // Held from the arming until the countdown ends in any way: cancel, the action, the
  // window closed, the session ended.
  std::optional<SystemAwakeRequest> awake_;
  // Set for the same time as awake_, for the actions that wake the computer.
  std::optional<SystemWakeTimer> wake_;
  // The count and its rules; the form shows and does what it answers.
  countdown::Countdown model_{rtl::ZoneRuleFor};
  // A cancel pressed while the action's error box was open.
  bool cancelledInAction_ = false;
};

// The three actions, one per radio button (rb1, rb2, rb3), of which exactly one is
// checked. The main button takes the radio button's own caption; the countdown text is
// the program's, and the first line of the tray hint is that text with one blank after.
struct ActionChoice {
  vcl::TRadioButton* TForm1::*radio;
  const wchar_t* countdownText;  // lbl_ost1 while counting down; no trailing blank
  PowerAction code;
  const wchar_t* awakeReason;  // why the computer stays awake, as Windows shows it
  bool wakes;                  // a wake timer brings a sleeping computer back for it
};
extern const ActionChoice kActionChoices[3];

// The one form of the program; set as soon as the form object exists.
extern TForm1* Form1;
// The armed target as local date and time; written by every readable arming.
extern rtl::TTimeStamp TargetStamp;

// What lbl_ostvr holds after a cancel, so that invert leaves tm_act alone.
extern const wchar_t* const CancelledMark;
