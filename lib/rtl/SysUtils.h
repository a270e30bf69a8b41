// Exceptions and integer conversion of the run-time layer.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace rtl {

// Base of the errors that a handler may raise; the application shows Message().
// The C++ library's own errors (at() out of range, a string past its maximum length) are
// not std::out_of_range, std::length_error and the like in this program, but one plain
// std::exception (LibraryErrors.cpp): catch them as std::exception, never by those types.
class Exception : public std::exception {
 public:
  explicit Exception(std::wstring message) : message_(std::move(message)) {}
  const std::wstring& Message() const noexcept { return message_; }
  const char* what() const noexcept override { return "rtl::Exception"; }

 private:
  std::wstring message_;
};

// Raises Exception "<what> (error <code>)" with the code GetLastError gives: call it
// right after the Windows call that failed, so that the message names the cause.
[[noreturn]] void RaiseLastOSError(const std::wstring& what);

// A text that is no number, or a date that does not exist.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// Decimal text: digits, a leading '-' when negative, no leading zeros, no grouping.
std::wstring IntToStr(std::int32_t value);
std::wstring IntToStr(std::int64_t value);

// Optional leading blanks, an optional sign, decimal digits, within the signed 32-bit
// range. Anything else raises EConvertError "'<text>' is not a valid integer value".
std::int32_t StrToInt(const std::wstring& text);
bool TryStrToInt(const std::wstring& text, std::int32_t& value);

// The text of the default error box: the message, with a full stop appended when its
// last character sorts after the full stop (a letter or a digit does).
std::wstring ErrorBoxText(const std::wstring& message);

}  // namespace rtl
