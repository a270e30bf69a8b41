// Force-included into GoogleTest's own sources only. The compilers' win32 thread model
// has no std::mutex, so GoogleTest is built without its thread-safety parts
// (GTEST_IS_THREADSAFE 0); its Windows death tests still use the small owner of a kernel
// handle that it declares only in the thread-safe build. This is that owner.
#pragma once

#include <windows.h>

namespace testing {
namespace internal {

class AutoHandle {
 public:
  typedef void* Handle;

  AutoHandle() : handle_(INVALID_HANDLE_VALUE) {}
  explicit AutoHandle(Handle handle) : handle_(handle) {}
  ~AutoHandle() { Reset(); }
  AutoHandle(const AutoHandle&) = delete;
  AutoHandle& operator=(const AutoHandle&) = delete;

  Handle Get() const { return handle_; }
  void Reset() { Reset(INVALID_HANDLE_VALUE); }
  void Reset(Handle handle) {
    if (handle == handle_) return;
    if (handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  Handle handle_;
};

}  // namespace internal
}  // namespace testing
