#include "lib/vcl/SystemLibrary.h"

#include <cwchar>

namespace vcl {

bool RedirectedBySideBySide(const wchar_t* name) {
  ACTCTX_SECTION_KEYED_DATA found{};
  found.cbSize = sizeof(found);
  return ::FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, name,
                                    &found) != FALSE;
}

UniqueModule LoadSystemLibrary(const wchar_t* name) {
  UniqueModule module(::LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
  // Windows Vista and 7 know the flag only with update KB2533623 and refuse it otherwise.
  // Then a DLL the manifest redirects by its name, as an import of it would be (its full
  // path would bypass the redirection and give the older common controls of the system
  // folder); any other by its full path into the system folder, never a bare name that
  // the search path would resolve.
  if (!module && ::GetLastError() == ERROR_INVALID_PARAMETER) {
    if (RedirectedBySideBySide(name)) {
      module.reset(::LoadLibraryExW(name, nullptr, 0));
      return module;
    }
    wchar_t path[MAX_PATH];
    const UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
    const size_t nameLength = ::wcslen(name);
    if (length == 0 || length + 1 + nameLength >= MAX_PATH) return module;
    path[length] = L'\\';
    ::wmemcpy(path + length + 1, name, nameLength + 1);
    module.reset(::LoadLibraryExW(path, nullptr, 0));
  }
  return module;
}

void LoadDllsFromSystemFolderOnly() {
  // kernel32 is imported, so it is there; the function came with update KB2533623.
  const auto set = reinterpret_cast<BOOL(WINAPI*)(DWORD)>(reinterpret_cast<void (*)()>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories")));
  if (set) set(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

namespace detail {
FARPROC LookUpSystemFunction(const wchar_t* dll, const char* name) {
  const HMODULE module = LoadSystemLibrary(dll).release();
  return module ? ::GetProcAddress(module, name) : nullptr;
}
}  // namespace detail

}  // namespace vcl
