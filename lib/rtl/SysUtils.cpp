#include "lib/rtl/SysUtils.h"

#include <windows.h>

#include <cstdint>

namespace rtl {

namespace {

// Digits are produced from the magnitude as an unsigned number, so the most negative
// value needs no special case.
std::wstring DecimalText(std::uint64_t magnitude, bool negative) {
  wchar_t digits[24];
  wchar_t* end = digits + sizeof(digits) / sizeof(digits[0]);
  wchar_t* p = end;
  do {
    *--p = static_cast<wchar_t>(L'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) *--p = L'-';
  return std::wstring(p, end);
}

std::uint64_t Magnitude(std::int64_t value) {
  return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

}  // namespace

void RaiseLastOSError(const std::wstring& what) {
  const DWORD code = GetLastError();
  throw Exception(what + L" (error " + IntToStr(static_cast<std::int64_t>(code)) + L")");
}

std::wstring IntToStr(std::int32_t value) { return IntToStr(static_cast<std::int64_t>(value)); }

std::wstring IntToStr(std::int64_t value) { return DecimalText(Magnitude(value), value < 0); }

bool TryStrToInt(const std::wstring& text, std::int32_t& value) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == L' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) {
    negative = text[i] == L'-';
    ++i;
  }
  if (i == text.size()) return false;
  // The magnitude may reach 2^31 for the most negative value; stop as soon as it is
  // beyond that, so long runs of digits cannot overflow.
  const std::uint64_t limit = negative ? std::uint64_t{1} << 31 : (std::uint64_t{1} << 31) - 1;
  std::uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const wchar_t c = text[i];
    if (c < L'0' || c > L'9') return false;
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - L'0');
    if (magnitude > limit) return false;
  }
  value = negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude))
                   : static_cast<std::int32_t>(magnitude);
  return true;
}

std::int32_t StrToInt(const std::wstring& text) {
  std::int32_t value = 0;
  if (!TryStrToInt(text, value)) throw EConvertError(L"'" + text + L"' is not a valid integer value");
  return value;
}

std::wstring ErrorBoxText(const std::wstring& message) {
  if (!message.empty() && message.back() > L'.') return message + L'.';
  return message;
}

}  // namespace rtl
