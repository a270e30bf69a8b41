// A replaceable global (the clock, message boxes, the power calls, the tray's shell, the
// input timing, the regional settings, the error handler, the work area, the system
// colours...) replaced for a scope and put back as it was at the scope's end, whatever
// the test did meanwhile.
//
//   ScopedOverride box(vcl::MessageBoxSeam(), [](HWND, auto&, auto&, UINT) { return IDOK; });
//   ScopedOverride<vcl::ExceptionHandlerFn> handler(vcl::ExceptionHandler());  // saved only
#pragma once

#include <utility>

template <typename T>
class ScopedOverride {
 public:
  // Saves the value; the caller replaces it.
  explicit ScopedOverride(T& target) : target_(target), saved_(target) {}
  template <typename V>
  ScopedOverride(T& target, V&& value) : ScopedOverride(target) {
    target_ = std::forward<V>(value);
  }
  ~ScopedOverride() { target_ = std::move(saved_); }
  ScopedOverride(const ScopedOverride&) = delete;
  ScopedOverride& operator=(const ScopedOverride&) = delete;

  const T& Saved() const { return saved_; }

 private:
  T& target_;
  T saved_;
};

template <typename T, typename V>
ScopedOverride(T&, V&&) -> ScopedOverride<T>;
