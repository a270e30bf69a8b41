// Starts the real program and drives it from outside, as a person or a screen reader
// would: windows found by class, caption and control ID, texts read with WM_GETTEXT,
// clicks and keys posted to the controls.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "lib/vcl/Handles.h"

class ProgramDriver {
 public:
  // Starts the program file of this build with the given show command and waits for its
  // main window (a test failure otherwise).
  explicit ProgramDriver(WORD showCommand = SW_SHOWNORMAL);
  ~ProgramDriver();  // ends the program if it still runs
  ProgramDriver(const ProgramDriver&) = delete;
  ProgramDriver& operator=(const ProgramDriver&) = delete;

  static std::wstring ProgramPath();

  HWND MainWindow() const { return main_; }
  // A top-level window of the program by class, shown or hidden; with an owner given,
  // only one owned by it that is shown (a message box, say). Null when there is none.
  HWND TopLevelWindow(const wchar_t* className, HWND owner = nullptr) const;
  HWND ApplicationWindow() const;  // the owner of the main window
  // A control by ID (radio buttons sit inside the group box).
  HWND Control(int id) const;
  std::wstring Text(int id) const;
  static std::wstring TextOf(HWND hwnd);
  bool Visible(int id) const;

  // A left click at the centre of the control (or at a point in its client area).
  void Click(int id) const;
  void ClickAt(HWND hwnd, int x, int y) const;
  // A key pressed and released on the window that has the keyboard focus.
  void Key(WORD vk) const;
  HWND FocusedWindow() const;

  // Polls `condition` every 50 ms; false when `timeoutMs` passed first.
  static bool WaitFor(const std::function<bool()>& condition, int timeoutMs);
  // Exit code, or STILL_ACTIVE when it did not end within `timeoutMs`.
  DWORD WaitExit(int timeoutMs) const;
  HANDLE Process() const { return process_.get(); }
  DWORD ProcessId() const { return pid_; }
  DWORD ThreadId() const { return tid_; }

 private:
  vcl::UniqueKernelHandle process_;
  vcl::UniqueKernelHandle thread_;
  DWORD pid_ = 0;
  DWORD tid_ = 0;
  HWND main_ = nullptr;
};
