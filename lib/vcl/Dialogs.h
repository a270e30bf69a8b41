// Message boxes go through one replaceable function so that tests can record them.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace vcl {

using MessageBoxFn =
    std::function<int(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style)>;

// The function in force (MessageBoxW by default). Tests assign and restore it.
MessageBoxFn& MessageBoxSeam();

inline int ShowMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption,
                          UINT style) {
  return MessageBoxSeam()(owner, text, caption, style);
}

}  // namespace vcl
