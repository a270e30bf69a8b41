// The program block: starts the application, creates the form and runs the message loop.
#include <windows.h>

#include "lib/rtl/SysUtils.h"
#include "lib/vcl/Application.h"
#include "lib/vcl/Dialogs.h"
#include "lib/vcl/Handles.h"
#include "src/Unit1.h"

#include <cstdlib>
#include <exception>

// An exception that escapes everything ends the program through std::terminate. The
// library's default handler first writes the exception's name to stderr, which a
// windowed program does not have, and for that links in the C++ name demangler (about
// 50 KB of a 400 KB file). This one ends the program the same way, without the text.
void __gnu_cxx::__verbose_terminate_handler() { std::abort(); }

// Before anything of the program runs, and so before any DLL is loaded after the imports:
// later loads search the system folder only. The first constructor of all (101 is the
// first priority a program may use), ahead of every static object.
__attribute__((constructor(101))) static void SearchSystemFolderFirstOfAll() {
  vcl::LoadDllsFromSystemFolderOnly();
}

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  vcl::TApplication* app = vcl::Application();
  // A second start brings the first forward and ends: one schedule in a session, and
  // the forgotten one cannot act behind the user's back.
  if (app->HandedOverToRunningCopy(L"Тишанник")) return 0;
  try {
    app->Initialize();
    app->SetTitle(L"Тишанник");
    app->CreateForm<TForm1>(L"TFORM1");
    app->Run();
  } catch (const rtl::Exception& e) {
    // Start-up could not build the window: say why instead of vanishing.
    vcl::ShowMessageBox(nullptr, e.Message(), L"Тишанник", MB_OK | MB_ICONERROR);
    return 1;
  }
  // The form and its components go now: timers stop, the tray icon leaves the tray.
  app->DestroyComponents();
  return 0;
}
