// A stand-in for a DLL that someone left in the folder the program is started from, under
// the name of a system DLL: whichever process loads it, it says so in a file beside
// itself, "<its own file>.loaded", one line with the process's program file each time.
// It exports nothing and does nothing else; a process that takes it for the real DLL
// finds none of the functions it expected.
#include <windows.h>

#include <cwchar>

#include "lib/vcl/Handles.h"

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  constexpr wchar_t kSuffix[] = L".loaded";
  wchar_t path[MAX_PATH + sizeof kSuffix / sizeof kSuffix[0]];
  const DWORD length = ::GetModuleFileNameW(self, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return TRUE;
  ::wmemcpy(path + length, kSuffix, sizeof kSuffix / sizeof kSuffix[0]);
  const HANDLE opened = ::CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return TRUE;
  vcl::UniqueKernelHandle file(opened);
  char line[MAX_PATH * 3 + 2];
  wchar_t program[MAX_PATH];
  const DWORD programLength = ::GetModuleFileNameW(nullptr, program, MAX_PATH);
  int bytes = ::WideCharToMultiByte(CP_UTF8, 0, program, static_cast<int>(programLength), line,
                                    MAX_PATH * 3, nullptr, nullptr);
  line[bytes++] = '\n';
  DWORD written = 0;
  ::WriteFile(file.get(), line, static_cast<DWORD>(bytes), &written, nullptr);
  return TRUE;
}
