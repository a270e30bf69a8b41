// One owning type for every kind of Windows resource: released exactly once, never copied.
// Plain handles are stored as they are; resources that need more to be released (the
// window a DC belongs to, the object a selection replaced, the paint record) are stored
// as a small record that converts to the handle it stands for.
#pragma once

#include <windows.h>

#include <atomic>
#include <cwchar>
#include <utility>

namespace vcl {

// Live count of every resource owned through UniqueHandle, for leak checks in tests.
inline std::atomic<long>& LiveHandleCount() {
  static std::atomic<long> count{0};
  return count;
}

// H is a handle, or a record converting to one; a null handle means nothing is owned.
template <typename H, auto Close>
class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(H h) : h_(h) {
    if (h_) ++LiveHandleCount();
  }
  ~UniqueHandle() { reset(); }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  UniqueHandle(UniqueHandle&& other) noexcept : h_(std::exchange(other.h_, H{})) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      reset();
      h_ = std::exchange(other.h_, H{});
    }
    return *this;
  }
  const H& get() const { return h_; }
  explicit operator bool() const { return static_cast<bool>(h_); }
  void reset(H h = H{}) {
    if (h_) {
      Close(h_);
      --LiveHandleCount();
    }
    h_ = h;
    if (h_) ++LiveHandleCount();
  }
  H release() {
    if (h_) --LiveHandleCount();
    return std::exchange(h_, H{});
  }

 private:
  H h_{};
};

namespace detail {
inline void CloseKernel(HANDLE h) { ::CloseHandle(h); }
inline void DeleteGdi(HGDIOBJ h) { ::DeleteObject(h); }
inline void DestroyIconHandle(HICON h) { ::DestroyIcon(h); }
inline void DestroyWindowHandle(HWND h) { ::DestroyWindow(h); }
inline void DeleteMemDC(HDC h) { ::DeleteDC(h); }
inline void FreeLibraryHandle(HMODULE h) { ::FreeLibrary(h); }

// A DC of GetDC or GetWindowDC, with the window it goes back to.
struct WindowDC {
  HWND hwnd;
  HDC dc;
  operator HDC() const { return dc; }
};
inline void ReleaseWindowDC(const WindowDC& d) { ::ReleaseDC(d.hwnd, d.dc); }

// An object selected into a DC, remembered by the object it replaced.
struct Selection {
  HDC dc;
  HGDIOBJ previous;
  operator HGDIOBJ() const { return previous; }
};
inline void RestoreSelection(const Selection& s) { ::SelectObject(s.dc, s.previous); }
}  // namespace detail

using UniqueKernelHandle = UniqueHandle<HANDLE, detail::CloseKernel>;
using UniqueFont = UniqueHandle<HFONT, detail::DeleteGdi>;
using UniqueBitmap = UniqueHandle<HBITMAP, detail::DeleteGdi>;
using UniquePen = UniqueHandle<HPEN, detail::DeleteGdi>;
using UniqueBrush = UniqueHandle<HBRUSH, detail::DeleteGdi>;
using UniqueIcon = UniqueHandle<HICON, detail::DestroyIconHandle>;
using UniqueWindow = UniqueHandle<HWND, detail::DestroyWindowHandle>;
using UniqueMemDC = UniqueHandle<HDC, detail::DeleteMemDC>;
using UniqueModule = UniqueHandle<HMODULE, detail::FreeLibraryHandle>;
using UniqueWindowDC = UniqueHandle<detail::WindowDC, detail::ReleaseWindowDC>;
using UniqueSelection = UniqueHandle<detail::Selection, detail::RestoreSelection>;

// Whether the program's manifest redirects the DLL `name` to a side-by-side assembly (the
// common controls of version 6): Windows then takes the assembly's file for that name and
// searches no folder for it.
inline bool RedirectedBySideBySide(const wchar_t* name) {
  ACTCTX_SECTION_KEYED_DATA found{};
  found.cbSize = sizeof(found);
  return ::FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION, name,
                                    &found) != FALSE;
}

// A DLL from the system folder only (or the side-by-side assembly the manifest names for
// it): one planted next to the program or in the current folder must never be loaded.
// Null when it cannot be had.
inline UniqueModule LoadSystemLibrary(const wchar_t* name) {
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

// A function of `module`, as the type it is called through; null where the module or the
// function is missing.
template <typename Fn>
Fn FunctionOf(HMODULE module, const char* name) {
  FARPROC proc = module ? ::GetProcAddress(module, name) : nullptr;
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(proc));
}

// A function of a system DLL that the program has loaded already, looked up at run time
// so that a Windows without it still starts the program; null where it is missing.
template <typename Fn>
Fn LoadedFunction(const wchar_t* module, const char* name) {
  return FunctionOf<Fn>(::GetModuleHandleW(module), name);
}

// A function of a system DLL that the program does not load at start: the DLL is loaded
// from the system folder when the function is asked for, and kept to the process's end
// so that the function stays callable. Null where either is missing.
template <typename Fn>
Fn SystemFunction(const wchar_t* module, const char* name) {
  return FunctionOf<Fn>(LoadSystemLibrary(module).release(), name);
}

// From here on a DLL named without a path, whether the program loads it or system code
// loads it on the program's behalf (COM, oleacc, the shell), comes from the system folder
// only: never from the folder the program was started from, nor the current one. Windows
// Vista and 7 without update KB2533623 lack the function; there loading goes on as before
// (the program's own loads are LoadSystemLibrary's anyway).
inline void LoadDllsFromSystemFolderOnly() {
  using SetDirectoriesFn = BOOL(WINAPI*)(DWORD);
  const auto set = LoadedFunction<SetDirectoriesFn>(L"kernel32.dll", "SetDefaultDllDirectories");
  if (set) set(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

// The client-area DC of a window (of the screen for null), released at scope end.
inline UniqueWindowDC GetDCScoped(HWND hwnd) {
  return UniqueWindowDC(detail::WindowDC{hwnd, ::GetDC(hwnd)});
}
// The DC of the whole window including its frame, released at scope end.
inline UniqueWindowDC GetWindowDCScoped(HWND hwnd) {
  return UniqueWindowDC(detail::WindowDC{hwnd, ::GetWindowDC(hwnd)});
}
// Selects an object into a DC for the scope and puts the old one back.
inline UniqueSelection SelectScoped(HDC dc, HGDIOBJ obj) {
  return UniqueSelection(detail::Selection{dc, ::SelectObject(dc, obj)});
}

}  // namespace vcl
