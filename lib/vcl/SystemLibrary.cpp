#include "lib/vcl/SystemLibrary.h"

#include <cwchar>

namespace vcl {

namespace {

// Room for any folder Windows lives in, and a DLL's name behind it.
constexpr DWORD kPathRoom = 2 * MAX_PATH;

// `folder` holds the folder that `get` gives, without a trailing backslash; false where
// there is none.
template <typename GetFolder>
bool Folder(GetFolder get, wchar_t (&folder)[kPathRoom], UINT& length) {
  length = get(folder, kPathRoom);
  if (length == 0 || length >= kPathRoom) return false;
  if (folder[length - 1] == L'\\') folder[--length] = L'\0';
  return true;
}

// Appends `name` behind a backslash to the folder of `length` characters in `path`; false
// where the whole would not fit.
bool Append(wchar_t (&path)[kPathRoom], UINT length, const wchar_t* name) {
  const size_t nameLength = ::wcslen(name);
  if (length + 1 + nameLength >= kPathRoom) return false;
  path[length] = L'\\';
  ::wmemcpy(path + length + 1, name, nameLength + 1);
  return true;
}

bool SameText(const wchar_t* a, UINT aLength, const wchar_t* b, UINT bLength) {
  return ::CompareStringOrdinal(a, static_cast<int>(aLength), b, static_cast<int>(bLength),
                                TRUE) == CSTR_EQUAL;
}

// The length of the folder part of `path` (up to its last backslash); 0 where it has none.
UINT FolderLength(const wchar_t* path, UINT length) {
  while (length > 0 && path[length - 1] != L'\\') --length;
  return length > 0 ? length - 1 : 0;
}

// Whether the folder of `path` is the system folder: the one GetSystemDirectory names,
// and for a 32-bit program on 64-bit Windows the folder its system DLLs really come from.
bool InSystemFolder(const wchar_t* path, UINT folderLength) {
  wchar_t system[kPathRoom];
  UINT length = 0;
  if (Folder(::GetSystemDirectoryW, system, length) &&
      SameText(path, folderLength, system, length)) {
    return true;
  }
  return Folder(::GetSystemWow64DirectoryW, system, length) &&
         SameText(path, folderLength, system, length);
}

// Whether the folder of `path` is an assembly's own folder in the side-by-side store.
bool InSideBySideStore(const wchar_t* path, UINT folderLength) {
  const UINT storeLength = FolderLength(path, folderLength);
  wchar_t store[kPathRoom];
  UINT length = 0;
  if (storeLength == 0 || !Folder(::GetSystemWindowsDirectoryW, store, length) ||
      !Append(store, length, L"WinSxS")) {
    return false;
  }
  return SameText(path, storeLength, store, static_cast<UINT>(::wcslen(store)));
}

// `path` holds the file that the manifest's activation context gives for `name`: in its
// assembly's folder of the side-by-side store. False where it cannot be told.
bool SideBySidePath(const wchar_t* name, wchar_t (&path)[kPathRoom]) {
  ACTCTX_SECTION_KEYED_DATA found{};
  found.cbSize = sizeof(found);
  if (!::FindActCtxSectionStringW(FIND_ACTCTX_SECTION_KEY_RETURN_HACTCTX, nullptr,
                                  ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, name, &found) ||
      !found.hActCtx) {
    return false;
  }
  struct Released {
    HANDLE context;
    ~Released() { ::ReleaseActCtx(context); }
  } released{found.hActCtx};
  // The record and the texts it points to, which are only a few hundred bytes.
  union {
    ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION info;
    BYTE bytes[4096];
  } record;
  DWORD index = found.ulAssemblyRosterIndex;
  SIZE_T written = 0;
  if (!::QueryActCtxW(0, found.hActCtx, &index, AssemblyDetailedInformationInActivationContext,
                      &record, sizeof record, &written)) {
    return false;
  }
  const wchar_t* folder = record.info.lpAssemblyDirectoryName;
  const UINT folderLength = folder ? static_cast<UINT>(::wcsnlen(folder, kPathRoom)) : 0;
  if (folderLength == 0 || folderLength >= kPathRoom) return false;
  UINT length = 0;
  // The assembly's folder by its name in the store, or as a full path.
  if (folderLength < 2 || folder[1] != L':') {
    if (!Folder(::GetSystemWindowsDirectoryW, path, length) || !Append(path, length, L"WinSxS")) {
      return false;
    }
    length = static_cast<UINT>(::wcslen(path));
    if (length + 1 + folderLength >= kPathRoom) return false;
    path[length++] = L'\\';
  }
  ::wmemcpy(path + length, folder, folderLength);
  length += folderLength;
  return Append(path, length, name);
}

BOOL(WINAPI* SetDefaultDllDirectoriesOfThisWindows())(DWORD) {
  // kernel32 is imported, so it is there; the function came with update KB2533623.
  const FARPROC found =
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories");
  return reinterpret_cast<BOOL(WINAPI*)(DWORD)>(reinterpret_cast<void (*)()>(found));
}

}  // namespace

LoaderApi& LoaderSeam() {
  static LoaderApi api{::LoadLibraryExW, SetDefaultDllDirectoriesOfThisWindows(),
                       ::SetDllDirectoryW};
  return api;
}

bool RedirectedBySideBySide(const wchar_t* name) {
  ACTCTX_SECTION_KEYED_DATA found{};
  found.cbSize = sizeof(found);
  return ::FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, name,
                                    &found) != FALSE;
}

bool IsSystemModule(HMODULE module, const wchar_t* name) {
  wchar_t path[kPathRoom];
  const DWORD length = ::GetModuleFileNameW(module, path, kPathRoom);
  if (length == 0 || length >= kPathRoom) return false;
  const UINT folderLength = FolderLength(path, length);
  if (folderLength == 0) return false;
  return InSystemFolder(path, folderLength) ||
         (RedirectedBySideBySide(name) && InSideBySideStore(path, folderLength));
}

namespace {

// Where Windows refuses the search flag (Vista, and 7 without update KB2533623): by the
// full path, never a bare name that the search path would resolve, and with the DLLs it
// imports looked for in its own folder and the system folder, not in the program's. A DLL
// the manifest redirects (the common controls of version 6) by the path the activation
// context gives, as the system folder's would be an older version; by its name, as an
// import of it would be, where that path cannot be told.
UniqueModule LoadWithoutSearchFlag(const LoaderApi& api, const wchar_t* name) {
  wchar_t path[kPathRoom];
  UINT length = 0;
  if (RedirectedBySideBySide(name)) {
    return UniqueModule(SideBySidePath(name, path)
                            ? api.loadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)
                            : api.loadLibraryExW(name, nullptr, 0));
  }
  if (!Folder(::GetSystemDirectoryW, path, length) || !Append(path, length, name)) return {};
  return UniqueModule(api.loadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

}  // namespace

UniqueModule LoadSystemLibrary(const wchar_t* name) {
  const LoaderApi& api = LoaderSeam();
  UniqueModule module(api.loadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32));
  if (!module && ::GetLastError() == ERROR_INVALID_PARAMETER) {
    module = LoadWithoutSearchFlag(api, name);
  }
  // For a bare name Windows hands out any module of that name already loaded, from
  // wherever it came.
  if (module && !IsSystemModule(module.get(), name)) module.reset();
  return module;
}

void LoadDllsFromSystemFolderOnly() {
  const LoaderApi& api = LoaderSeam();
  if (api.setDefaultDllDirectories && api.setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)) {
    return;
  }
  // The program's folder stays first in the search then; the program's own loads do
  // without the search (LoadSystemLibrary).
  api.setDllDirectoryW(L"");
}

namespace detail {
FARPROC LookUpSystemFunction(const wchar_t* dll, const char* name) {
  const HMODULE module = LoadSystemLibrary(dll).release();
  return module ? ::GetProcAddress(module, name) : nullptr;
}
}  // namespace detail

}  // namespace vcl
