// Every global the tests replace, with what a test puts there instead of Windows. Each is
// a reference to the function (or table, or value) in force: a test replaces it for a
// scope, through ScopedOverride or a fixture that puts the original back at its end.
// FormFixture replaces the clock, the regional settings, the input timing, the message
// boxes, the power calls and the shell's tray calls by recorders for every form test.
//
//   rtl::Clock()                 the moment and the zone's rules: FakeClock, ZoneClock
//   rtl::FormatSettings()        the regional settings: ScopedFormatSettings
//   vcl::InputTiming()           the time of the input being handled, the double-click
//                                time and rectangle: fixed, so a press's timing is known
//   vcl::MessageBoxSeam()        the message box: recorded and answered, never shown
//   PowerSeam()                  the power calls (privilege, shut-down, sleep, the requests
//                                to stay awake, the wake timer): recorded, or failing
//   vcl::ShellNotifySeam()       Shell_NotifyIconW: the tray's requests recorded, refused
//   vcl::NotificationStateSeam() whether the user takes notifications now (busy, full
//                                screen, presentation), or a failure to ask
//   vcl::WorkAreaSeam()          the work area a window opens in: a screen of a given size
//   vcl::DpiQuerySeam()          the density of a window's monitor: another density, or
//                                Windows without the functions
//   vcl::DpiOverride()           the density every window is taken to have
//   vcl::SysColorSeam()          the system colours: a dark or high-contrast scheme while
//                                the program runs, which Wine cannot switch
//   vcl::HighContrastSeam()      whether a high-contrast scheme is on
//   vcl::VisualStylesSeam()      whether visual styles are on: both looks in one process
//   vcl::ExceptionHandler()      where an error raised in a handler goes: counted instead
//                                of the application's error box
#pragma once

#include "lib/rtl/Clock.h"
#include "lib/rtl/FormatSettings.h"
#include "lib/vcl/Controls.h"
#include "lib/vcl/Dialogs.h"
#include "lib/vcl/Forms.h"
#include "lib/vcl/PaintBuffer.h"
#include "lib/vcl/TrayIcon.h"
#include "lib/vcl/WindowClass.h"
#include "src/Unit1Power.h"
#include "tests/support/ScopedOverride.h"
