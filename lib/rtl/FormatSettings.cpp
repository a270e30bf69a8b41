#include "lib/rtl/FormatSettings.h"

#include "lib/rtl/SysUtils.h"

namespace rtl {

namespace {

bool ReadLocale(LCID locale, LCTYPE type, std::wstring& value) {
  const int size = GetLocaleInfoW(locale, type, nullptr, 0);
  if (size <= 0) return false;
  std::wstring buffer(static_cast<std::size_t>(size), L'\0');
  const int written = GetLocaleInfoW(locale, type, &buffer[0], size);
  if (written <= 0) return false;
  buffer.resize(static_cast<std::size_t>(written - 1));  // the count includes the null
  value = std::move(buffer);
  return true;
}

// A field that cannot be read keeps the value it has.
void ReadInto(LCID locale, LCTYPE type, std::wstring& field) {
  std::wstring value;
  if (ReadLocale(locale, type, value)) field = std::move(value);
}

std::wstring Separator(LCID locale, LCTYPE type, const wchar_t* fallback) {
  std::wstring value;
  if (!ReadLocale(locale, type, value)) return LocaleSeparator(std::nullopt, fallback);
  return LocaleSeparator(value, fallback);
}

TFormatSettings ReadSettings(LCID locale, LCTYPE flags) {
  TFormatSettings s;
  s.DateSeparator = Separator(locale, LOCALE_SDATE | flags, L"/");
  s.TimeSeparator = Separator(locale, LOCALE_STIME | flags, L":");
  ReadInto(locale, LOCALE_SSHORTDATE | flags, s.ShortDateFormat);
  ReadInto(locale, LOCALE_SLONGDATE | flags, s.LongDateFormat);
  ReadInto(locale, LOCALE_STIMEFORMAT | flags, s.LongTimeFormat);
  ReadInto(locale, LOCALE_SYEARMONTH | flags, s.YearMonthFormat);
  ReadInto(locale, LOCALE_S1159 | flags, s.TimeAMString);
  ReadInto(locale, LOCALE_S2359 | flags, s.TimePMString);
  // Windows numbers the days from Monday; the settings keep them from Sunday.
  for (int i = 0; i < 7; ++i) {
    const int fromMonday = (i + 6) % 7;
    ReadInto(locale, (LOCALE_SABBREVDAYNAME1 + fromMonday) | flags, s.ShortDayNames[i]);
    ReadInto(locale, (LOCALE_SDAYNAME1 + fromMonday) | flags, s.LongDayNames[i]);
    // Where there are none to read, the short names stand in.
    s.ShortestDayNames[i] = s.ShortDayNames[i];
    ReadInto(locale, (LOCALE_SSHORTESTDAYNAME1 + fromMonday) | flags, s.ShortestDayNames[i]);
  }
  for (int i = 0; i < 12; ++i) {
    ReadInto(locale, (LOCALE_SABBREVMONTHNAME1 + i) | flags, s.ShortMonthNames[i]);
    ReadInto(locale, (LOCALE_SMONTHNAME1 + i) | flags, s.LongMonthNames[i]);
    s.GenitiveMonthNames[i] = s.LongMonthNames[i];
    ReadInto(locale, (LOCALE_SMONTHNAME1 + i) | LOCALE_RETURN_GENITIVE_NAMES | flags,
             s.GenitiveMonthNames[i]);
    s.GenitiveShortMonthNames[i] = s.ShortMonthNames[i];
    ReadInto(locale, (LOCALE_SABBREVMONTHNAME1 + i) | LOCALE_RETURN_GENITIVE_NAMES | flags,
             s.GenitiveShortMonthNames[i]);
  }
  return s;
}

}  // namespace

// A longer text (Arabic settings put a right-to-left mark before the "/") is not one
// character the patterns can use, so it falls back like an unreadable one.
std::wstring LocaleSeparator(const std::optional<std::wstring>& text, const wchar_t* fallback) {
  if (!text || text->size() > 1) return fallback;
  return *text;
}

TFormatSettings TFormatSettings::Read(LCID locale) { return ReadSettings(locale, 0); }

TFormatSettings TFormatSettings::ForLocale(const wchar_t* localeName) {
  const LCID locale = LocaleNameToLCID(localeName, 0);
  if (locale == 0) throw Exception(std::wstring(L"Unknown locale ") + localeName);
  // The locale's own values, not the user's changes to it.
  return ReadSettings(locale, LOCALE_NOUSEROVERRIDE);
}

TFormatSettings& FormatSettings() {
  static TFormatSettings settings = TFormatSettings::Read();
  return settings;
}

void RefreshFormatSettings() { FormatSettings() = TFormatSettings::Read(); }

}  // namespace rtl
