// Drives the program from another process, as a person or a screen reader would: its
// windows found by class and control ID, texts read with WM_GETTEXT, clicks and keys
// posted to the controls. No test framework in here: the e2e tests add their assertions
// on top (TestedProgram), and the stand-alone programs (the countdown session driver,
// the benchmark) use it as it is.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "lib/vcl/Handles.h"

// Dispatches this thread's messages (timers included) for about `ms` milliseconds.
void PumpMessages(DWORD ms);

class ProgramDriver {
 public:
  ProgramDriver() = default;
  ~ProgramDriver();  // ends a program that Start started, if it still runs
  ProgramDriver(const ProgramDriver&) = delete;
  ProgramDriver& operator=(const ProgramDriver&) = delete;

  // Starts `exe` with the show command and returns at once.
  bool Start(const std::wstring& exe, WORD showCommand = SW_SHOWNORMAL);
  // Looks once for the started program's top-level window of `className` (with
  // `shownOnly`, a shown one) and takes it as the main window.
  bool FindMainWindow(const wchar_t* className, bool shownOnly = false);
  // Waits until the started program has a top-level window of `className`, shown or
  // hidden, and takes it as the main window.
  bool WaitForMainWindow(const wchar_t* className, int timeoutMs);
  // For a program that someone else started: waits for a top-level window of
  // `className` of any process, takes it as the main window and its process as the
  // program (to see it end; it is not ended here).
  bool Attach(const wchar_t* className, int timeoutMs);
  // Attach, then waits up to 20 s more until that window shows.
  bool AttachShown(const wchar_t* className, int timeoutMs);
  // Minimises the main window, as its minimise button does, and waits until it is hidden
  // (in the tray).
  bool MinimiseToTray();
  // Why the last of the six above, or ArmWholeMinuteAhead, failed.
  const std::string& Problem() const { return problem_; }

  HWND MainWindow() const { return main_; }
  // A top-level window of the program by class, shown or hidden (with `shownOnly`, a
  // shown one); with an owner given, only a shown one owned by it (a message box, say).
  // Null when there is none.
  HWND TopLevelWindow(const wchar_t* className, HWND owner = nullptr,
                      bool shownOnly = false) const;
  HWND ApplicationWindow() const;  // the owner of the main window
  // A control by ID (the radio buttons sit inside the group box).
  HWND Control(int id) const;
  std::wstring Text(int id) const;
  static std::wstring TextOf(HWND hwnd);  // "<no window>" for none
  bool Visible(int id) const;

  // Posted input, steadier than synthesised input under a virtual X server: a left
  // click at the centre of a control, or at a point of a window's client area.
  void Click(int id) const;
  static void ClickAt(HWND hwnd, int x, int y);
  // A key pressed and released on the window that has the keyboard focus.
  void Key(WORD vk) const;
  HWND FocusedWindow() const;

  // A click on the upper (up) or lower half of a spin button, then the wait until its
  // label shows another text; false if it did not within `timeoutMs`.
  bool Step(int spinId, int labelId, bool up, int timeoutMs = 10000) const;
  // Steps up until the label shows the number `wanted`, a picker of `range` values
  // wrapping round; false if a step failed or the number never came.
  bool StepTo(int spinId, int labelId, int wanted, int range) const;
  // The chosen time `minutes` (below 60) ahead of the shown one: the minute stepped up,
  // the hour once too where the minute wrapped. False if a step failed.
  bool StepMinutesAhead(int minutes) const;
  // The chosen time before the current one, as started: the hour one back (the caller
  // keeps clear of the day's first hours, where it would go round to 23). False if a step
  // failed.
  bool StepIntoThePast() const;
  // The chosen time `minutes` ahead (StepMinutesAhead), armed: the main button pressed
  // and the countdown view shown. False (with Problem) if not.
  bool ArmMinutesAhead(int minutes);
  // Sets the pickers to the first whole minute at least `minLeadMs` ahead (plus time for
  // the clicks) and presses the main button; tries again if the clicks took too long.
  // The target as LocalMs, or -1 (with Problem) when it could not be armed.
  std::int64_t ArmWholeMinuteAhead(int minLeadMs);
  // Waits while the local time of day lies in [fromSecond, toSecond): stepping the
  // pickers then would wrap into another day, which the calendar does not follow.
  static void WaitOutsideOfDay(int fromSecond, int toSecond);
  // Waits while the zone's clock change (daylight saving) lies within the next `minutes`:
  // a target stepped that far ahead would then count an hour more or less than the
  // pickers moved, or fall in the skipped hour, which stands for a moment already past.
  static void WaitOutsideOfClockChange(int minutes);
  // Whether the local time `minutes` ahead lies in the hour that a clock change back
  // repeats and is read as the other pass of it (Wine: the earlier one): a target chosen
  // there cannot be armed for the moment meant. Too long to wait out: tests skip then.
  static bool InARepeatedHour(int minutes);

  // The day chosen on the calendar, as lbl_Date shows it (year, month and day; the rest
  // zero). The label follows the program's regional settings, which need not be the
  // reader's (the stand-alone drivers run under others): its day and month are told
  // apart by the day that the calendar's accessible object has selected. Empty when the
  // two do not fit together, as for a moment while the date changes. Enters a COM
  // apartment for the call where the thread has none.
  std::optional<SYSTEMTIME> ChosenDay() const;
  // The same from a date label's text: three numbers in any order with anything between
  // them, one of them the four-digit year and one the `selectedDay`.
  static std::optional<SYSTEMTIME> DayOfDateText(const std::wstring& text, int selectedDay);

  // Which view the window shows, by the controls that differ between the two.
  bool InCountdownView() const;
  bool InSetUpView() const;

  // Exit code, or STILL_ACTIVE when it did not end within `timeoutMs`.
  DWORD WaitExit(int timeoutMs) const;
  HANDLE Process() const { return process_.get(); }
  DWORD ProcessId() const { return pid_; }

  // Polls `condition` every `pollMs`; false when `timeoutMs` passed first.
  static bool WaitFor(const std::function<bool()>& condition, int timeoutMs, int pollMs = 50);
  // The number a label shows in decimal digits; -1 for any other text.
  static std::int64_t Number(const std::wstring& text);
  // Puts the real pointer at a point of the screen, as a person's hand would be; false
  // if it would not stay there.
  static bool MovePointer(int x, int y);
  // Local wall time as milliseconds on one line (the zone's offset left out): enough to
  // compare with a target the program takes from the same local clock.
  static std::int64_t LocalMs(const SYSTEMTIME& t);
  static std::int64_t NowLocalMs();
  // The real moment, in milliseconds of UTC, of a local time as the program converts it
  // (Windows' zone rules for that date), and of now: their difference is what the
  // program counts, across clock changes too.
  static std::int64_t UtcMsOfLocal(const SYSTEMTIME& local);
  static std::int64_t NowUtcMs();
  // A hidden top-level window with `proc`, for watching the session end: Windows tells
  // top-level windows (not message-only ones) that it ends. Null on failure.
  static HWND CreateSessionWatchWindow(const wchar_t* className, WNDPROC proc);
  // WM_POWERBROADCAST resume to every top-level window, as Windows sends it after a wake.
  static void BroadcastResume();

 private:
  vcl::UniqueKernelHandle process_;
  vcl::UniqueKernelHandle thread_;
  DWORD pid_ = 0;
  bool started_ = false;
  HWND main_ = nullptr;
  std::string problem_;
};
