// What the stand-alone driving programs (the session drivers, the benchmark, the
// screenshot tool) tell the script that runs them: one line each on standard output,
// written at once, so that nothing is lost when the program or its Wine session ends
// right after.
#pragma once

#include <functional>
#include <string>

void Say(const std::string& line);

// Says "FAIL <why>", runs OnFail (e.g. closing a program left counting down) and ends
// this program with exit code 1.
[[noreturn]] void Fail(const std::string& why);
std::function<void()>& OnFail();

// A text for a line of output: characters beyond ASCII become '?'.
std::string Narrow(const std::wstring& text);
