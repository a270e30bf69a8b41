/*
 * Expands two similar pattern languages with a left-to-right scan that typically takes a run of
 * one letter, appends the matching field and moves past the run. FormatDateTime handles the
 * program's own patterns, ignoring case, and hands runs of five or more d to FormatPicture and c
 * to DateTimeToStr. FormatPicture handles Windows pictures, where case matters. DateTimeToStr
 * joins two such pictures; neither of them calls back into FormatDateTime, so a pattern cannot
 * recurse.
 */
#include "lib/rtl/DateFormat.h"

#include "lib/rtl/SysUtils.h"

namespace rtl {

namespace {

// month and dayOfWeek count from 1, hence the - 1 wherever they index the name arrays.
struct Fields {
  int year, month, day, dayOfWeek, hour, minute, second, msec;
};

Fields Decode(TDateTime value) {
  Fields f{};
  DecodeDate(value, f.year, f.month, f.day);
  DecodeTime(value, f.hour, f.minute, f.second, f.msec);
  f.dayOfWeek = DayOfWeek(value);
  return f;
}

// Pads but never cuts: 5 at width 4 becomes 0005, while 18 at width 1 stays 18.
std::wstring Digits(int value, int width) {
  std::wstring text = IntToStr(static_cast<std::int32_t>(value));
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), L'0');
  return text;
}

wchar_t Upper(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - 32) : c; }
bool IsAsciiLetter(wchar_t c) { return Upper(c) >= L'A' && Upper(c) <= L'Z'; }

// Length of the run of `letter` starting at `i`; `caseless` treats both cases alike.
std::size_t RunLength(const std::wstring& text, std::size_t i, bool caseless) {
  // The character at i counts itself, so the result is at least 1 and the callers' loops always
  // advance. i must lie inside the text.
  std::size_t n = 1;
  while (i + n < text.size() &&
         (caseless ? Upper(text[i + n]) == Upper(text[i]) : text[i + n] == text[i]))
    ++n;
  return n;
}

// Copies quoted text starting at the quote at `i`; returns the index after it. An
// unclosed quote runs to the end.
std::size_t CopyQuoted(const std::wstring& text, std::size_t i, std::wstring& out) {
  // Only the same kind of quote closes the text, so an apostrophe inside double quotes is copied.
  const wchar_t quote = text[i];
  std::size_t j = i + 1;
  while (j < text.size() && text[j] != quote) out += text[j++];
  return j < text.size() ? j + 1 : j;
}

// Midnight and noon both show as 12: 0 gives 12, 12 gives 12, 13 gives 1.
int Hour12(int hour) { return hour % 12 == 0 ? 12 : hour % 12; }

// Windows shows the genitive month name where the picture also has the day number.
bool PictureHasDayNumber(const std::wstring& picture) {
  bool quoted = false;
  for (std::size_t i = 0; i < picture.size();) {
    if (picture[i] == L'\'') {
      // A doubled quote flips this twice and so leaves the state as it was.
      quoted = !quoted;
      ++i;
      continue;
    }
    if (!quoted && picture[i] == L'd') {
      const std::size_t n = RunLength(picture, i, false);
      // Longer runs are day names: "dddd, MMMM" has no day number, "d MMMM" has one.
      if (n <= 2) return true;
      i += n;
      continue;
    }
    ++i;
  }
  return false;
}

}  // namespace

std::wstring FormatDateTime(const std::wstring& pattern, TDateTime value,
                            const TFormatSettings& settings) {
  const Fields f = Decode(value);
  std::wstring out;
  // The last letter token seen. Separators and quoted text leave it alone, so the m in hh:mm still
  // finds the H before it.
  wchar_t lastToken = 0;
  std::size_t i = 0;
  while (i < pattern.size()) {
    const wchar_t c = pattern[i];
    wchar_t token = Upper(c);
    if (IsAsciiLetter(c)) {
      // "m" after an hour, with only non-letters between, is the minute.
      if (token == L'M' && lastToken == L'H') token = L'N';
      // Stored after the change to N, so in hh:mm:mm the second mm follows an N and is the month
      // again.
      lastToken = token;
    }
    switch (token) {
      case L'Y': {
        const std::size_t n = RunLength(pattern, i, true);
        // 2005 gives 05 for y as well as yy, and 2005 for longer runs.
        out += n <= 2 ? Digits(f.year % 100, 2) : Digits(f.year, 4);
        i += n;
        break;
      }
      case L'M': {
        const std::size_t n = RunLength(pattern, i, true);
        if (n <= 2)
          out += Digits(f.month, static_cast<int>(n));
        else
          out += (n == 3 ? settings.ShortMonthNames : settings.LongMonthNames)[f.month - 1];
        i += n;
        break;
      }
      case L'D': {
        const std::size_t n = RunLength(pattern, i, true);
        if (n <= 2)
          out += Digits(f.day, static_cast<int>(n));
        else if (n == 3)
          out += settings.ShortDayNames[f.dayOfWeek - 1];
        else if (n == 4)
          out += settings.LongDayNames[f.dayOfWeek - 1];
        else if (n == 5)
          out += FormatPicture(settings.ShortDateFormat, value, settings);
        else
          out += FormatPicture(settings.LongDateFormat, value, settings);
        i += n;
        break;
      }
      case L'H':
      case L'N':
      case L'S': {
        const std::size_t n = RunLength(pattern, i, true);
        const int v = token == L'H' ? f.hour : token == L'N' ? f.minute : f.second;
        out += Digits(v, n == 1 ? 1 : 2);
        i += n;
        break;
      }
      case L'Z': {
        const std::size_t n = RunLength(pattern, i, true);
        // 7 ms gives 7 for z but 007 for zz or zzz; without the zeros it would read as seven
        // tenths after a decimal point.
        out += Digits(f.msec, n == 1 ? 1 : 3);
        i += n;
        break;
      }
      case L'C':
        out += DateTimeToStr(value, settings);
        ++i;
        break;
      case L'/':
        out += settings.DateSeparator;
        ++i;
        break;
      case L':':
        out += settings.TimeSeparator;
        ++i;
        break;
      case L'\'':
      case L'"':
        i = CopyQuoted(pattern, i, out);
        break;
      default:
        // Letters without a meaning land here too, and they have already replaced lastToken: in "h
        // x m" the m is the month.
        out += c;
        ++i;
        break;
    }
  }
  return out;
}

std::wstring FormatPicture(const std::wstring& picture, TDateTime value,
                           const TFormatSettings& settings) {
  const Fields f = Decode(value);
  // Settled before the scan, because the day may come after the month, as in "MMMM d".
  const bool genitive = PictureHasDayNumber(picture);
  // Hour 12 counts as PM and hour 0 as AM.
  const std::wstring& ampm = f.hour < 12 ? settings.TimeAMString : settings.TimePMString;
  std::wstring out;
  std::size_t i = 0;
  while (i < picture.size()) {
    const wchar_t c = picture[i];
    if (c == L'\'') {
      // '' stands for one quote, inside quoted text or out of it.
      ++i;
      // Tested before quoted text begins, so a pair here gives one quote and opens nothing.
      if (i < picture.size() && picture[i] == L'\'') {
        out += L'\'';
        ++i;
        continue;
      }
      while (i < picture.size()) {
        if (picture[i] == L'\'') {
          // Inside the text a pair is a literal quote and a single one ends it: 'o''clock' gives
          // o'clock. With no closing quote the rest of the picture is copied.
          if (i + 1 < picture.size() && picture[i + 1] == L'\'') {
            out += L'\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        out += picture[i++];
      }
      continue;
    }
    const std::size_t n = RunLength(picture, i, false);
    switch (c) {
      case L'd':
        if (n <= 2)
          out += Digits(f.day, static_cast<int>(n));
        else
          out += (n == 3 ? settings.ShortDayNames : settings.LongDayNames)[f.dayOfWeek - 1];
        break;
      case L'M':
        if (n <= 2)
          out += Digits(f.month, static_cast<int>(n));
        else if (n == 3)
          out += (genitive ? settings.GenitiveShortMonthNames
                           : settings.ShortMonthNames)[f.month - 1];
        else
          out += (genitive ? settings.GenitiveMonthNames : settings.LongMonthNames)[f.month - 1];
        break;
      case L'y':
        // Unlike in FormatDateTime, a single y drops the leading zero: 2005 gives 5 for y and 05
        // for yy.
        out += n <= 2 ? Digits(f.year % 100, static_cast<int>(n)) : Digits(f.year, 4);
        break;
      case L'g':
        // The era: the Gregorian calendar of these pictures has one, and it is not shown.
        break;
      case L'h':
        out += Digits(Hour12(f.hour), n == 1 ? 1 : 2);
        break;
      case L'H':
        out += Digits(f.hour, n == 1 ? 1 : 2);
        break;
      case L'm':
        out += Digits(f.minute, n == 1 ? 1 : 2);
        break;
      case L's':
        out += Digits(f.second, n == 1 ? 1 : 2);
        break;
      case L't':
        // For an empty AM or PM string substr(0, 1) is also empty, so nothing is added.
        out += n == 1 ? ampm.substr(0, 1) : ampm;
        break;
      default:
        // n covers the whole run, so repeated blanks or separators are copied together.
        out.append(n, c);
        break;
    }
    i += n;
  }
  return out;
}

std::wstring DateTimeToStr(TDateTime value, const TFormatSettings& settings) {
  // The settings' formats are Windows pictures and need FormatPicture; FormatDateTime would treat
  // M and m alike.
  std::wstring text = FormatPicture(settings.ShortDateFormat, value, settings);
  int hour = 0, minute = 0, second = 0, msec = 0;
  DecodeTime(value, hour, minute, second, msec);
  // 18:00:30 adds a blank and the time, while 00:00:00.250 gives the date alone.
  if (hour != 0 || minute != 0 || second != 0)
    text += L" " + FormatPicture(settings.LongTimeFormat, value, settings);
  return text;
}

}  // namespace rtl
