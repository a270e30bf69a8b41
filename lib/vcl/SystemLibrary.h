// The one way the program reaches a function it does not import: the DLL comes from the
// system folder only (or, for the common controls, from the side-by-side assembly the
// manifest names), never from the folder the program was started from nor the current
// one, where anyone may have left a file of that name; the function is looked up once,
// at its first use, and typed by its own declaration:
//
//   if (const auto query = SYSTEM_FUNCTION(L"shell32.dll", SHQueryUserNotificationState))
//     query(&state);
//
// Functions that a Windows the program runs on may lack are looked up this way too, so
// that the program still starts there: the call site finds null and goes on without.
#pragma once

#include <windows.h>

#include <cstddef>

#include "lib/vcl/Handles.h"

namespace vcl {

// The loader's Windows calls, for tests that stand in for an older Windows: one that
// refuses LOAD_LIBRARY_SEARCH_SYSTEM32 (Vista, and 7 without update KB2533623), or lacks
// SetDefaultDllDirectories.
struct LoaderApi {
  HMODULE(WINAPI* loadLibraryExW)(LPCWSTR name, HANDLE file, DWORD flags);
  // Null where Windows lacks it.
  BOOL(WINAPI* setDefaultDllDirectories)(DWORD flags);
  BOOL(WINAPI* setDllDirectoryW)(LPCWSTR path);
};
LoaderApi& LoaderSeam();

// Whether the program's manifest redirects the DLL `name` to a side-by-side assembly (the
// common controls of version 6): Windows then takes the assembly's file for that name and
// searches no folder for it.
bool RedirectedBySideBySide(const wchar_t* name);

// Whether `module` was loaded from the system folder, or, for a name the manifest
// redirects, from the side-by-side store.
bool IsSystemModule(HMODULE module, const wchar_t* name);

// A DLL from the system folder only (see above). Null when it cannot be had, and when a
// module of that name from anywhere else is in the process already: Windows hands that
// one out for a bare name.
UniqueModule LoadSystemLibrary(const wchar_t* name);

// From here on a DLL named without a path, whether the program loads it or system code
// loads it on the program's behalf (COM, oleacc, the shell), comes from the system folder
// only. Where Windows cannot be told so (no SetDefaultDllDirectories), at least the
// current folder leaves the search.
void LoadDllsFromSystemFolderOnly();

namespace detail {
// A string literal as a template argument, so that each function has a lookup of its own.
template <typename Char, std::size_t N>
struct Literal {
  constexpr Literal(const Char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
  Char text[N];
};

FARPROC LookUpSystemFunction(const wchar_t* dll, const char* name);
}  // namespace detail

// The function `Name` of the system DLL `Dll` as a `Fn`, null where either is missing.
// The DLL is loaded on the first call and kept to the process's end, so that the
// function stays callable. Prefer SYSTEM_FUNCTION, which takes the type from the
// function's declaration; spell `Fn` out only for a function that the headers declare
// for newer Windows than the program's target alone.
template <typename Fn, detail::Literal Dll, detail::Literal Name>
Fn SystemFunction() {
  static const Fn fn = reinterpret_cast<Fn>(
      reinterpret_cast<void (*)()>(detail::LookUpSystemFunction(Dll.text, Name.text)));
  return fn;
}

}  // namespace vcl

// SystemFunction typed by the function's own declaration. Name the W function itself
// (Shell_NotifyIconW): the name given is the name looked up.
#define SYSTEM_FUNCTION(dll, name) (::vcl::SystemFunction<decltype(&::name), dll, #name>())
