#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "lib/rtl/DateFormat.h"
#include "lib/rtl/FormatSettings.h"
#include "lib/rtl/SysUtils.h"
#include "support/ScopedFormatSettings.h"
#include "support/WindowsDate.h"

using namespace rtl;

namespace {

TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, ms);
}

struct Locale {
  const wchar_t* name;
  TFormatSettings settings;
};

const std::vector<Locale>& Locales() {
  static const std::vector<Locale> locales = {
      {L"ru-RU", TFormatSettings::ForLocale(L"ru-RU")},
      {L"en-US", TFormatSettings::ForLocale(L"en-US")},
      {L"de-DE", TFormatSettings::ForLocale(L"de-DE")},
      {L"ja-JP", TFormatSettings::ForLocale(L"ja-JP")},
  };
  return locales;
}

const TFormatSettings& Settings(const wchar_t* name) {
  for (const Locale& l : Locales())
    if (std::wstring(l.name) == name) return l.settings;
  throw std::logic_error("no such locale in the table");
}

std::string Narrow(const std::wstring& w) { return ::testing::PrintToString(w); }

}  // namespace

TEST(FormatSettings, ReadThroughWindowsForEachLocale) {
  struct Row {
    const wchar_t* name;
    const wchar_t* dateSeparator;
    const wchar_t* timeSeparator;
    const wchar_t* shortDate;
    const wchar_t* longTime;
  } rows[] = {
      {L"ru-RU", L".", L":", L"dd.MM.yyyy", L"HH:mm:ss"},
      {L"en-US", L"/", L":", L"M/d/yyyy", L"h:mm:ss tt"},
      {L"de-DE", L".", L":", L"d.M.yyyy", L"HH:mm:ss"},
      {L"ja-JP", L"/", L":", L"yyyy/M/d", L"H:mm:ss"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(Narrow(r.name));
    const TFormatSettings& s = Settings(r.name);
    EXPECT_EQ(s.DateSeparator, r.dateSeparator);
    EXPECT_EQ(s.TimeSeparator, r.timeSeparator);
    EXPECT_EQ(s.ShortDateFormat, r.shortDate);
    EXPECT_EQ(s.LongTimeFormat, r.longTime);
    // Reading by locale number goes through the same path as the user's settings.
    const TFormatSettings byNumber = TFormatSettings::Read(LocaleNameToLCID(r.name, 0));
    EXPECT_EQ(byNumber.DateSeparator, r.dateSeparator);
    EXPECT_EQ(byNumber.ShortDateFormat, r.shortDate);
  }
  EXPECT_THROW(TFormatSettings::ForLocale(L"xx-NOPE"), Exception);
}

TEST(FormatSettings, NamesAreKeptSundayFirstWithGenitiveMonths) {
  const TDateTime sunday = At(2025, 6, 22);
  const TDateTime monday = At(2025, 6, 23);
  EXPECT_EQ(FormatDateTime(L"dddd", sunday, Settings(L"ru-RU")), L"воскресенье");
  EXPECT_EQ(FormatDateTime(L"dddd", monday, Settings(L"ru-RU")), L"понедельник");
  EXPECT_EQ(FormatDateTime(L"dddd", sunday, Settings(L"en-US")), L"Sunday");
  EXPECT_EQ(FormatDateTime(L"ddd", sunday, Settings(L"de-DE")), L"So.");
  EXPECT_EQ(FormatDateTime(L"mmmm", monday, Settings(L"ru-RU")), L"июнь");
  EXPECT_EQ(Settings(L"ru-RU").GenitiveMonthNames[5], L"июня");
  EXPECT_EQ(Settings(L"en-US").GenitiveMonthNames[5], L"June");
}

TEST(FormatSettings, SeparatorRule) {
  struct Row {
    std::optional<std::wstring> text;
    const wchar_t* separator;
  } rows[] = {
      {std::nullopt, L"/"},      // unreadable
      {std::wstring(), L""},     // empty: no separator at all
      {std::wstring(L"."), L"."},
      {std::wstring(L"-"), L"-"},
      {std::wstring(L"\u200f/"), L"/"},  // Arabic settings under Wine: a mark before "/"
      {std::wstring(L". "), L"/"},
  };
  for (const Row& r : rows) EXPECT_EQ(LocaleSeparator(r.text, L"/"), r.separator);
}

TEST(FormatSettings, RefreshReadsWindowsAgain) {
  ScopedFormatSettings keep(TFormatSettings{});
  FormatSettings().DateSeparator = L"#";
  FormatSettings().ShortDateFormat = L"yyyy#M#d";
  RefreshFormatSettings();
  const TFormatSettings fresh = TFormatSettings::Read();
  EXPECT_EQ(FormatSettings().DateSeparator, fresh.DateSeparator);
  EXPECT_EQ(FormatSettings().ShortDateFormat, fresh.ShortDateFormat);
  EXPECT_NE(FormatSettings().DateSeparator, L"#");
}

TEST(FormatDateTime, DatePatternsUnderEachLocale) {
  struct Row {
    const wchar_t* locale;
    TDateTime value;
    const wchar_t* pattern;
    const wchar_t* text;
  } rows[] = {
      {L"ru-RU", At(2025, 3, 5), L"dd/mm/yyyy", L"05.03.2025"},
      {L"en-US", At(2025, 3, 5), L"dd/mm/yyyy", L"05/03/2025"},
      {L"de-DE", At(2025, 3, 5), L"dd/mm/yyyy", L"05.03.2025"},
      {L"ja-JP", At(2025, 3, 5), L"dd/mm/yyyy", L"05/03/2025"},
      {L"ru-RU", At(2008, 6, 23, 21, 5), L"dd/mm/yyyy", L"23.06.2008"},
      {L"ru-RU", At(1, 1, 1), L"dd/mm/yyyy", L"01.01.0001"},
      {L"ru-RU", At(5, 3, 5), L"dd/mm/yyyy", L"05.03.0005"},
      {L"ru-RU", At(9999, 12, 31, 23, 59, 59, 999), L"dd/mm/yyyy", L"31.12.9999"},
      {L"ru-RU", At(2100, 2, 28), L"dd/mm/yyyy", L"28.02.2100"},
      {L"ru-RU", At(2025, 3, 5, 23, 59, 59, 999), L"yyyy", L"2025"},
      {L"ru-RU", At(2025, 3, 5), L"m", L"3"},
      {L"ru-RU", At(2025, 12, 31, 23, 59), L"m", L"12"},
      {L"en-US", At(2025, 12, 31, 23, 59), L"yyyy", L"2025"},
      {L"ja-JP", At(2025, 1, 1), L"m", L"1"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(Narrow(r.locale) + " " + Narrow(r.pattern));
    EXPECT_EQ(FormatDateTime(r.pattern, r.value, Settings(r.locale)), r.text);
  }
}

TEST(FormatDateTime, SeparatorsOfTheSettingsReplaceSlashAndColon) {
  TFormatSettings s;
  const TDateTime v = At(2025, 3, 5, 9, 7, 3);
  struct Row {
    const wchar_t* dateSeparator;
    const wchar_t* timeSeparator;
    const wchar_t* text;
  } rows[] = {{L".", L":", L"05.03.2025 09:07"},
              {L"", L"", L"05032025 0907"},
              {L"-", L".", L"05-03-2025 09.07"}};
  for (const Row& r : rows) {
    s.DateSeparator = r.dateSeparator;
    s.TimeSeparator = r.timeSeparator;
    EXPECT_EQ(FormatDateTime(L"dd/mm/yyyy hh:nn", v, s), r.text);
  }
}

TEST(FormatDateTime, PatternLetters) {
  const TFormatSettings us;  // the defaults are US English
  const TDateTime v = At(2025, 3, 5, 9, 7, 3, 45);  // a Wednesday
  const TDateTime evening = At(2005, 11, 20, 21, 30, 0, 0);
  struct Row {
    TDateTime value;
    const wchar_t* pattern;
    const wchar_t* text;
  } rows[] = {
      {v, L"d", L"5"},           {v, L"dd", L"05"},         {v, L"ddd", L"Wed"},
      {v, L"dddd", L"Wednesday"}, {v, L"ddddd", L"3/5/2025"},
      {v, L"dddddd", L"Wednesday, March 5, 2025"},
      {v, L"m", L"3"},           {v, L"mm", L"03"},         {v, L"mmm", L"Mar"},
      {v, L"mmmm", L"March"},    {v, L"yy", L"25"},         {v, L"yyyy", L"2025"},
      {evening, L"yy", L"05"},   {evening, L"YYYY-MM-DD", L"2005-11-20"},
      {v, L"h", L"9"},           {v, L"hh", L"09"},         {evening, L"h", L"21"},
      {v, L"n", L"7"},           {v, L"nn", L"07"},         {v, L"s", L"3"},
      {v, L"ss", L"03"},         {v, L"z", L"45"},          {v, L"zzz", L"045"},
      // m after an hour is the minute, also with non-letters between.
      {v, L"hh:mm", L"09:07"},   {v, L"h 'at' m", L"9 at 7"},
      {v, L"hh:mm dd/mm", L"09:07 05/03"},
      {v, L"mm/dd hh:nn", L"03/05 09:07"},
      {v, L"'yyyy' \"dd\"", L"yyyy dd"},
      {v, L"'open", L"open"},
      {v, L"c", L"3/5/2025 9:07:03 AM"},
      {At(2025, 3, 5), L"c", L"3/5/2025"},
      {v, L"[x]", L"[x]"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(Narrow(r.pattern));
    EXPECT_EQ(FormatDateTime(r.pattern, r.value, us), r.text);
  }
}

TEST(FormatDateTime, UsesTheSettingsInForceByDefault) {
  ScopedFormatSettings ru(Settings(L"ru-RU"));
  EXPECT_EQ(FormatDateTime(L"dd/mm/yyyy", At(2025, 3, 5)), L"05.03.2025");
  EXPECT_EQ(DateTimeToStr(At(2025, 6, 23, 22, 30)), L"23.06.2025 22:30:00");
}

TEST(DateTimeToStr, ShortDateAndLongTimeUnlessMidnight) {
  struct Row {
    const wchar_t* locale;
    TDateTime value;
    const wchar_t* text;
  } rows[] = {
      {L"ru-RU", At(2025, 6, 23, 22, 30), L"23.06.2025 22:30:00"},
      {L"ru-RU", At(2025, 6, 24), L"24.06.2025"},
      {L"ru-RU", At(2025, 6, 24, 0, 0, 1), L"24.06.2025 00:00:01"},
      {L"ru-RU", At(2025, 6, 24, 0, 0, 0, 500), L"24.06.2025"},  // no shown second
      {L"ru-RU", At(1, 1, 1), L"01.01.0001"},
      {L"ru-RU", At(9999, 12, 31, 23, 59, 59), L"31.12.9999 23:59:59"},
      {L"en-US", At(2025, 6, 23, 22, 30), L"6/23/2025 10:30:00 PM"},
      {L"en-US", At(2025, 6, 24), L"6/24/2025"},
      {L"en-US", At(2025, 6, 24, 0, 30), L"6/24/2025 12:30:00 AM"},
      {L"en-US", At(2025, 6, 24, 12, 0), L"6/24/2025 12:00:00 PM"},
      {L"en-US", At(2024, 2, 29, 9, 5, 7), L"2/29/2024 9:05:07 AM"},
      {L"de-DE", At(2025, 6, 23, 22, 30), L"23.6.2025 22:30:00"},
      {L"de-DE", At(2025, 6, 24, 9, 5, 7), L"24.6.2025 09:05:07"},
      {L"ja-JP", At(2025, 6, 23, 22, 30), L"2025/6/23 22:30:00"},
      {L"ja-JP", At(2025, 6, 24, 9, 5, 7), L"2025/6/24 9:05:07"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(Narrow(r.locale) + " " + Narrow(r.text));
    EXPECT_EQ(DateTimeToStr(r.value, Settings(r.locale)), r.text);
  }
}

// Windows itself formats the locale's own pictures: ours must agree with it.
TEST(FormatPicture, AgreesWithWindowsOnTheLocalesPictures) {
  const TDateTime moments[] = {At(1900, 1, 1), At(2025, 3, 5, 9, 7, 3),
                               At(2025, 6, 23, 21, 5, 7), At(2024, 2, 29, 12, 0, 0),
                               At(2025, 12, 31, 0, 30, 59), At(9999, 12, 31, 23, 59, 59)};
  for (const Locale& l : Locales()) {
    const LCID lcid = LocaleNameToLCID(l.name, 0);
    ASSERT_NE(lcid, 0u);
    const std::wstring dates[] = {l.settings.ShortDateFormat, l.settings.LongDateFormat,
                                  L"d MMMM yyyy", L"MMMM yyyy", L"ddd, d MMM yy", L"MMM yyyy"};
    const std::wstring times[] = {l.settings.LongTimeFormat, L"hh:mm tt", L"H:m:s t"};
    for (TDateTime v : moments) {
      int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
      DecodeDate(v, y, mo, d);
      DecodeTime(v, h, mi, s, ms);
      SYSTEMTIME st{};
      st.wYear = static_cast<WORD>(y);
      st.wMonth = static_cast<WORD>(mo);
      st.wDay = static_cast<WORD>(d);
      st.wDayOfWeek = static_cast<WORD>(DayOfWeek(v) - 1);
      st.wHour = static_cast<WORD>(h);
      st.wMinute = static_cast<WORD>(mi);
      st.wSecond = static_cast<WORD>(s);
      for (const std::wstring& picture : dates) {
        SCOPED_TRACE(Narrow(l.name) + " " + Narrow(picture) + " " + std::to_string(v));
        const std::wstring windows = WindowsDate(lcid, st, picture.c_str());
        ASSERT_FALSE(windows.empty());
        EXPECT_EQ(FormatPicture(picture, v, l.settings), windows);
      }
      wchar_t buffer[256];
      for (const std::wstring& picture : times) {
        SCOPED_TRACE(Narrow(l.name) + " " + Narrow(picture) + " " + std::to_string(v));
        ASSERT_GT(GetTimeFormatW(lcid, 0, &st, picture.c_str(), buffer, 256), 0);
        EXPECT_EQ(FormatPicture(picture, v, l.settings), buffer);
      }
    }
  }
}

// The comparison above stands only if Windows reads the picture and nothing after it:
// Wine can read past the terminator of "MMMM yyyy" and find a day there.
TEST(FormatPicture, WindowsIsAskedAboutThePictureAlone) {
  static const wchar_t trap[] = L"MMMM yyyy\0\0\0d";
  SYSTEMTIME st{};
  st.wYear = 2025;
  st.wMonth = 3;
  st.wDay = 5;
  const LCID ru = LocaleNameToLCID(L"ru-RU", 0);
  EXPECT_EQ(WindowsDate(ru, st, trap), L"март 2025");
  EXPECT_EQ(FormatPicture(trap, At(2025, 3, 5), Settings(L"ru-RU")), L"март 2025");
}

TEST(FormatPicture, QuotesAndYearsBeforeWindowsRange) {
  const TFormatSettings& ru = Settings(L"ru-RU");
  struct Row {
    TDateTime value;
    const wchar_t* picture;
    const wchar_t* text;
  } rows[] = {
      {At(2025, 3, 5), L"d MMMM yyyy 'г.'", L"5 марта 2025 г."},
      {At(2025, 3, 5), L"MMMM yyyy", L"март 2025"},
      {At(2025, 3, 5), L"'o''clock' ''", L"o'clock '"},
      {At(2025, 3, 5), L"'open", L"open"},
      {At(5, 3, 5), L"dd.MM.yyyy", L"05.03.0005"},
      {At(5, 3, 5), L"d.M.yy", L"5.3.05"},
      {At(1, 1, 1), L"yyyy-MM-dd", L"0001-01-01"},
  };
  for (const Row& r : rows) EXPECT_EQ(FormatPicture(r.picture, r.value, ru), r.text);
}
