// A date as Windows itself formats it, for tests that check our texts against Windows.
//
// Wine 8's GetDateFormatW looks for a day after a month name ("MMMM", "MMM") in strides
// of the month's length, which can step over the picture's terminator and on into
// whatever memory follows: a stray 'd' there turns "март 2025" into the genitive
// "марта 2025", at random. So the picture always goes in with zeros behind it, and the
// locale's own pictures (DATE_SHORTDATE, DATE_LONGDATE, DATE_YEARMONTH) are read first
// rather than left to Wine's uncleared buffer. Windows formats the same either way.
#pragma once

#include <windows.h>

#include <string>

inline std::wstring WindowsDate(LCID locale, const SYSTEMTIME& date, const wchar_t* picture,
                                DWORD flags = 0) {
  wchar_t padded[256] = {};
  if (picture) {
    lstrcpynW(padded, picture, 240);
  } else {
    LCTYPE item = LOCALE_SSHORTDATE;
    if (flags & DATE_LONGDATE) item = LOCALE_SLONGDATE;
    if (flags & DATE_YEARMONTH) item = LOCALE_SYEARMONTH;
    if (GetLocaleInfoW(locale, item, padded, 240) == 0) return L"";
  }
  wchar_t text[256] = {};
  if (GetDateFormatW(locale, 0, &date, padded, text, 256) == 0) return L"";
  return text;
}
