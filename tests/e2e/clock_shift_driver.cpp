// Drives the real program in a clock shifted to a daylight-saving change: attaches to its
// window, steps the pickers to the hour and minute given, presses the main button and
// checks the count against the UTC moment given, and the countdown view's text of the
// target against the one given; then closes the window. Run by clock_shift_arming.sh.
//
//   clock_shift_driver <hour> <minute> <target, ms since 1970 UTC> <text in Label1>
//
// Writes one line per event to standard output: ready / now ... / armed <count> /
// shown <Label1> / PASS or FAIL ...; exit code 0 when every check held.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <string>


#include "tools/driver/ControlIds.h"
#include "tools/driver/Output.h"
#include "tools/driver/ProgramDriver.h"

namespace {

// Milliseconds since 1970 UTC, as the script gives the target.
std::int64_t NowUnixMs() {
  FILETIME ft{};
  ::GetSystemTimeAsFileTime(&ft);
  ULARGE_INTEGER ticks{};
  ticks.LowPart = ft.dwLowDateTime;
  ticks.HighPart = ft.dwHighDateTime;
  return static_cast<std::int64_t>(ticks.QuadPart / 10000) - 11644473600000LL;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) Fail("usage: clock_shift_driver <hour> <minute> <target ms UTC> <shown>");
  const int hour = std::atoi(argv[1]);
  const int minute = std::atoi(argv[2]);
  const std::int64_t targetMs = std::strtoll(argv[3], nullptr, 10);
  const std::string shownText = argv[4];  // digits and colons
  const std::wstring shown(shownText.begin(), shownText.end());
  Say("ready");

  ProgramDriver program;
  if (!program.AttachShown(L"TForm1", 60000)) Fail(program.Problem());
  // A failed check leaves no program counting down.
  OnFail() = [&program] { ::PostMessageW(program.MainWindow(), WM_CLOSE, 0, 0); };
  SYSTEMTIME local{};
  ::GetLocalTime(&local);
  Say("now " + std::to_string(local.wHour) + ":" + std::to_string(local.wMinute) +
      " local, " + std::to_string((targetMs - NowUnixMs()) / 1000) +
      " s before the target");
  if (!program.StepTo(ids::SpinButton3, ids::lbl_hour, hour, 24) ||
      !program.StepTo(ids::SpinButton2, ids::lbl_minut, minute, 60)) {
    Fail(program.Problem());
  }

  const std::int64_t before = NowUnixMs();
  program.Click(ids::btn_doit);
  if (!ProgramDriver::WaitFor([&] { return program.InCountdownView(); }, 10000))
    Fail("not armed: the countdown view did not come");
  const std::int64_t after = NowUnixMs();
  const std::int64_t count = ProgramDriver::Number(program.Text(ids::lbl_ostvr));
  const std::wstring label = program.Text(ids::Label1);
  Say("armed " + std::to_string(count));
  Say("shown " + Narrow(label));
  // The seconds left when pressed, plus one; the press came between the two readings,
  // and the count may have ticked once before it was read.
  if (count > (targetMs - before) / 1000 + 1 || count < (targetMs - after) / 1000 - 1)
    Fail("count " + std::to_string(count) + " does not match the target, " +
         std::to_string((targetMs - before) / 1000) + " s ahead");
  if (label.find(shown) == std::wstring::npos) Fail("Label1 does not name " + Narrow(shown));

  ::PostMessageW(program.MainWindow(), WM_CLOSE, 0, 0);
  if (program.WaitExit(10000) == STILL_ACTIVE) Fail("the program did not end on WM_CLOSE");
  Say("PASS");
  return 0;
}
