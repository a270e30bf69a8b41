// The user's regional settings that dates and times are formatted with.
#pragma once

#include <windows.h>

#include <array>
#include <string>

namespace rtl {

struct TFormatSettings {
  // Empty, or one character: the first character of the locale's date separator;
  // "/" when it cannot be read or is longer than one character.
  std::wstring DateSeparator = L"/";
  std::wstring TimeSeparator = L":";
  // Windows format pictures as the locale gives them, e.g. "dd.MM.yyyy", "h:mm:ss tt".
  std::wstring ShortDateFormat = L"M/d/yyyy";
  std::wstring LongDateFormat = L"dddd, MMMM d, yyyy";
  std::wstring LongTimeFormat = L"h:mm:ss tt";
  std::wstring TimeAMString = L"AM";
  std::wstring TimePMString = L"PM";
  std::array<std::wstring, 7> ShortDayNames;  // Sunday first
  std::array<std::wstring, 7> LongDayNames;   // Sunday first
  std::array<std::wstring, 12> ShortMonthNames;
  std::array<std::wstring, 12> LongMonthNames;
  std::array<std::wstring, 12> GenitiveMonthNames;  // "23 июня"; same as Long where none

  // Read from Windows for a locale (the user's by default).
  static TFormatSettings Read(LCID locale = LOCALE_USER_DEFAULT);
  // Fixed settings for tests, read through Windows for that locale name ("ru-RU",
  // "en-US", "de-DE", "ja-JP").
  static TFormatSettings ForLocale(const wchar_t* localeName);
};

// The settings in force: read once at start-up, again on RefreshFormatSettings()
// (the application calls it when Windows announces changed settings). Tests assign.
TFormatSettings& FormatSettings();
void RefreshFormatSettings();

}  // namespace rtl
