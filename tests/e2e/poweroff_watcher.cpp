// Makes the real power-off request and watches the session end with a hidden top-level
// window of its own. Run only in a Wine prefix of its own (poweroff_session_end.sh):
// the request ends every process of the prefix.
//
// Writes one line per event to standard output, unbuffered, so that the lines survive
// the process being ended:
//   ready / requested / WM_QUERYENDSESSION ... / WM_ENDSESSION ... / box ... / gave up
// Exit code 3 when nothing ended the process within its own time limit.
#include <windows.h>

#include <string>
#include <utility>

#include "lib/vcl/Dialogs.h"
#include "src/Unit1Power.h"
#include "tools/driver/Output.h"
#include "tools/driver/SessionWatch.h"

namespace {

// Longer than the script waits, so a process that nobody ends shows as such.
constexpr UINT kGiveUpMs = 150000;

std::string Hex(ULONG_PTR v) {
  char buf[24];
  wsprintfA(buf, "0x%lX", static_cast<unsigned long>(v));
  return buf;
}

}  // namespace

int main() {
  // A failure box would wait for a click that never comes: report it instead.
  vcl::MessageBoxSeam() = [](HWND, const std::wstring&, const std::wstring& caption, UINT) {
    Say("box " + std::string(caption.begin(), caption.end()));
    return IDOK;
  };

  SessionWatch watch;
  watch.inLoop = [] {
    PerformPowerAction(PowerAction::PowerOff);
    Say("requested");
  };
  watch.queryEndSession = [](LPARAM lp) {
    Say("WM_QUERYENDSESSION lParam=" + Hex(static_cast<ULONG_PTR>(lp)));
  };
  HWND hwnd = StartSessionWatch(L"TishPowerOffWatcher", kGiveUpMs, std::move(watch));
  if (!hwnd) return 2;
  Say("ready");
  // The request is made from inside the message loop, as the countdown tick makes it.
  RunInLoop(hwnd);
  return RunSessionWatch();
}
