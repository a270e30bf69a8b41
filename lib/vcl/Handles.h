// One owning type for every kind of Windows handle: released exactly once, never copied.
#pragma once

#include <windows.h>

#include <atomic>
#include <utility>

namespace vcl {

// Live count of every handle owned through UniqueHandle, for leak checks in tests.
inline std::atomic<long>& LiveHandleCount() {
  static std::atomic<long> count{0};
  return count;
}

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
  H get() const { return h_; }
  explicit operator bool() const { return h_ != H{}; }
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
}  // namespace detail

using UniqueKernelHandle = UniqueHandle<HANDLE, detail::CloseKernel>;
using UniqueFont = UniqueHandle<HFONT, detail::DeleteGdi>;
using UniqueBitmap = UniqueHandle<HBITMAP, detail::DeleteGdi>;
using UniqueBrush = UniqueHandle<HBRUSH, detail::DeleteGdi>;
using UniquePen = UniqueHandle<HPEN, detail::DeleteGdi>;
using UniqueIcon = UniqueHandle<HICON, detail::DestroyIconHandle>;
using UniqueWindow = UniqueHandle<HWND, detail::DestroyWindowHandle>;
using UniqueMemDC = UniqueHandle<HDC, detail::DeleteMemDC>;
using UniqueModule = UniqueHandle<HMODULE, detail::FreeLibraryHandle>;

// Selects an object into a DC for the scope and puts the old one back.
class ScopedSelect {
 public:
  ScopedSelect(HDC dc, HGDIOBJ obj) : dc_(dc), old_(::SelectObject(dc, obj)) {}
  ~ScopedSelect() { ::SelectObject(dc_, old_); }
  ScopedSelect(const ScopedSelect&) = delete;
  ScopedSelect& operator=(const ScopedSelect&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// A window DC released at scope end.
class ScopedGetDC {
 public:
  explicit ScopedGetDC(HWND hwnd) : hwnd_(hwnd), dc_(::GetDC(hwnd)) {}
  ~ScopedGetDC() {
    if (dc_) ::ReleaseDC(hwnd_, dc_);
  }
  ScopedGetDC(const ScopedGetDC&) = delete;
  ScopedGetDC& operator=(const ScopedGetDC&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
};

}  // namespace vcl
