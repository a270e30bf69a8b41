// The program block: starts the application, creates the form and runs the message loop.
#include <windows.h>

#include "lib/rtl/SysUtils.h"
#include "lib/vcl/Application.h"
#include "lib/vcl/Dialogs.h"
#include "lib/vcl/SystemLibrary.h"
#include "src/Unit1.h"

#include <cstdlib>
#include <exception>

// An exception that escapes everything ends the program through std::terminate. The
// library's default handler first writes the exception's name to stderr, which a
// windowed program does not have, and for that links in the C++ name demangler (about
// 50 KB of a 400 KB file). This one ends the program the same way, without the text.
void __gnu_cxx::__verbose_terminate_handler() { std::abort(); }

#ifdef TISH_LOADER_WITHOUT_SEARCH_FLAGS
// A build for tests only: the loader as Windows Vista, and 7 without update KB2533623,
// have it, refusing the search flags (and lacking SetDefaultDllDirectories, below).
static HMODULE WINAPI LoadLibraryWithoutSearchFlags(LPCWSTR name, HANDLE file, DWORD flags) {
  constexpr DWORD kSearchFlags = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR |
                                 LOAD_LIBRARY_SEARCH_APPLICATION_DIR |
                                 LOAD_LIBRARY_SEARCH_USER_DIRS | LOAD_LIBRARY_SEARCH_SYSTEM32 |
                                 LOAD_LIBRARY_SEARCH_DEFAULT_DIRS;
  if (flags & kSearchFlags) {
    ::SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return ::LoadLibraryExW(name, file, flags);
}
#endif

// Before anything of the program runs, and so before any DLL is loaded after the imports:
// later loads search the system folder only. The first constructor of all (101 is the
// first priority a program may use), ahead of every static object.
__attribute__((constructor(101))) static void SearchSystemFolderFirstOfAll() {
#ifdef TISH_LOADER_WITHOUT_SEARCH_FLAGS
  vcl::LoaderSeam().loadLibraryExW = LoadLibraryWithoutSearchFlags;
  vcl::LoaderSeam().setDefaultDllDirectories = nullptr;
#endif
  vcl::LoadDllsFromSystemFolderOnly();
}

// The application's title: its taskbar button's text, and what a second start looks for.
const wchar_t kTitle[] = L"Тишанник";

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  vcl::TApplication* app = vcl::Application();
  // A second start brings the first forward and ends: one schedule in a session, and
  // the forgotten one cannot act behind the user's back.
  if (app->HandedOverToRunningCopy(kTitle)) return 0;
  try {
    app->Initialize();
    app->SetTitle(kTitle);
    app->CreateForm<TForm1>(L"TFORM1");
    app->Run();
  } catch (const rtl::Exception& e) {
    // Start-up could not build the window: say why instead of vanishing.
    vcl::ShowMessageBox(nullptr, e.Message(), kTitle, MB_OK | MB_ICONERROR);
    return 1;
  }
  // The form and its components go now: timers stop, the tray icon leaves the tray.
  app->DestroyComponents();
  return 0;
}
