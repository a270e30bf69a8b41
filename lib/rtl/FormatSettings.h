// The user's regional settings that dates and times are formatted with.
#pragma once

#include <windows.h>

#include <array>
#include <optional>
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
  // A month of a year on its own ("январь 2027 г.", "2027年1月").
  std::wstring YearMonthFormat = L"MMMM yyyy";
  std::wstring TimeAMString = L"AM";
  std::wstring TimePMString = L"PM";
  std::array<std::wstring, 7> ShortDayNames = {L"Sun", L"Mon", L"Tue", L"Wed",
                                                L"Thu", L"Fri", L"Sat"};  // Sunday first
  std::array<std::wstring, 7> LongDayNames = {L"Sunday",   L"Monday", L"Tuesday", L"Wednesday",
                                               L"Thursday", L"Friday", L"Saturday"};
  // For narrow places where the short names do not fit (Arabic ones are whole words).
  std::array<std::wstring, 7> ShortestDayNames = {L"Su", L"Mo", L"Tu", L"We",
                                                   L"Th", L"Fr", L"Sa"};  // Sunday first
  std::array<std::wstring, 12> ShortMonthNames = {L"Jan", L"Feb", L"Mar", L"Apr",
                                                  L"May", L"Jun", L"Jul", L"Aug",
                                                  L"Sep", L"Oct", L"Nov", L"Dec"};
  std::array<std::wstring, 12> LongMonthNames = {
      L"January", L"February", L"March",     L"April",   L"May",      L"June",
      L"July",    L"August",   L"September", L"October", L"November", L"December"};
  // "23 июня", "23 июн."; the same as the plain names where the language has none.
  // Windows pictures use them where the picture also shows the day number.
  std::array<std::wstring, 12> GenitiveMonthNames = LongMonthNames;
  std::array<std::wstring, 12> GenitiveShortMonthNames = ShortMonthNames;

  // Read from Windows for a locale (the user's by default).
  static TFormatSettings Read(LCID locale = LOCALE_USER_DEFAULT);
  // Fixed settings for tests, read through Windows for that locale name ("ru-RU",
  // "en-US", "de-DE", "ja-JP").
  static TFormatSettings ForLocale(const wchar_t* localeName);
};

// A separator as the settings keep it, from the locale's text (none when it could not be
// read): that one character; nothing when the text is empty; `fallback` when it could not
// be read or is longer than one character.
std::wstring LocaleSeparator(const std::optional<std::wstring>& text, const wchar_t* fallback);

// The settings in force: read once at start-up, again on RefreshFormatSettings()
// (the application calls it when Windows announces changed settings). Tests assign.
TFormatSettings& FormatSettings();
void RefreshFormatSettings();

}  // namespace rtl
