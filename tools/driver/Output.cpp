/*
 * Writes whole lines straight to the standard output handle and ends the process on failure, after
 * an optional hook.
 */
#include "tools/driver/Output.h"

#include <windows.h>

void Say(const std::string& line) {
  const std::string text = line + "\n";
  DWORD written = 0;
  ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
              &written, nullptr);
}

// The static starts empty, and Fail skips it until a caller assigns an action.
std::function<void()>& OnFail() {
  static std::function<void()> action;
  return action;
}

void Fail(const std::string& why) {
  Say("FAIL " + why);
  if (OnFail()) OnFail()();
  ::ExitProcess(1);
}

std::string Narrow(const std::wstring& text) {
  std::string s;
  for (wchar_t c : text) s += (c < 128) ? static_cast<char>(c) : '?';
  return s;
}
