/*
 * Keeps one static function, made on the first call; assigning through the returned reference
 * redirects later ShowMessageBox calls.
 */
#include "lib/vcl/Dialogs.h"

namespace vcl {

MessageBoxFn& MessageBoxSeam() {
  static MessageBoxFn fn = [](HWND owner, const std::wstring& text, const std::wstring& caption,
                              UINT style) {
    return ::MessageBoxW(owner, text.c_str(), caption.c_str(), style);
  };
  return fn;
}

}  // namespace vcl
