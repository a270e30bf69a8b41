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

#include "lib/vcl/Dialogs.h"
#include "src/Unit1Power.h"
#include "tools/driver/Output.h"
#include "tools/driver/ProgramDriver.h"

namespace {

constexpr UINT kMakeRequest = WM_APP + 1;
constexpr UINT_PTR kGiveUpTimer = 1;
// Longer than the script waits, so a process that nobody ends shows as such.
constexpr UINT kGiveUpMs = 150000;

std::string Hex(ULONG_PTR v) {
  char buf[24];
  wsprintfA(buf, "0x%lX", static_cast<unsigned long>(v));
  return buf;
}

LRESULT CALLBACK WatchProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case kMakeRequest:
      PerformPowerAction(PowerAction::PowerOff);
      Say("requested");
      return 0;
    case WM_QUERYENDSESSION:
      Say("WM_QUERYENDSESSION lParam=" + Hex(static_cast<ULONG_PTR>(lp)));
      return TRUE;
    case WM_ENDSESSION:
      // Keep running: the session end itself must end the process.
      Say("WM_ENDSESSION wParam=" + std::to_string(wp) + " lParam=" +
          Hex(static_cast<ULONG_PTR>(lp)));
      return 0;
    case WM_TIMER:
      if (wp == kGiveUpTimer) {
        Say("gave up");
        ::ExitProcess(3);
      }
      return 0;
    default:
      return ::DefWindowProcW(hwnd, msg, wp, lp);
  }
}

}  // namespace

int main() {
  // A failure box would wait for a click that never comes: report it instead.
  vcl::MessageBoxSeam() = [](HWND, const std::wstring&, const std::wstring& caption, UINT) {
    Say("box " + std::string(caption.begin(), caption.end()));
    return IDOK;
  };

  HWND hwnd = ProgramDriver::CreateSessionWatchWindow(L"TishPowerOffWatcher", WatchProc);
  if (!hwnd) {
    Say("no watch window, error " + std::to_string(::GetLastError()));
    return 2;
  }
  ::SetTimer(hwnd, kGiveUpTimer, kGiveUpMs, nullptr);
  Say("ready");
  // The request is made from inside the message loop, as the countdown tick makes it.
  ::PostMessageW(hwnd, kMakeRequest, 0, 0);

  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  Say("message loop ended");
  return 4;
}
