// Formatting of dates and times.
#pragma once

#include <string>

#include "lib/rtl/DateTime.h"
#include "lib/rtl/FormatSettings.h"

namespace rtl {

// Pattern letters of the program's own patterns (case-insensitive):
//   d, dd        day without / with leading zero; ddd, dddd short / long day name;
//                ddddd, dddddd the settings' short / long date format
//   m, mm        month without / with leading zero; mmm, mmmm short / long month name
//                (m after h or hh, with no other letter between, means minutes, as nn does)
//   yy, yyyy     two-digit / four-digit year (leading zeros included: 0005)
//   h, hh        hour 0-23; n, nn minute; s, ss second; z, zzz milliseconds
//   /            the date separator of the settings; :  the time separator
//   'text' "text" literal text
//   c            the default format (DateTimeToStr)
// Everything else is copied.
std::wstring FormatDateTime(const std::wstring& pattern, TDateTime value,
                            const TFormatSettings& settings = FormatSettings());

// A Windows format picture (d dd ddd dddd M MM MMM MMMM y yy yyyy g h hh H HH m mm
// s ss t tt, quoted 'text'), for the locale's own ShortDateFormat, LongDateFormat and
// LongTimeFormat. As Windows does, MMM and MMMM take the genitive names when the picture
// also shows the day number; h and hh count 12, 1, ... 11. The era (g) is left out.
std::wstring FormatPicture(const std::wstring& picture, TDateTime value,
                           const TFormatSettings& settings = FormatSettings());

// The default format: the short date; then, only when the time of day is not exactly
// 00:00:00 (milliseconds are not shown, so they do not count), one blank and the long time.
std::wstring DateTimeToStr(TDateTime value, const TFormatSettings& settings = FormatSettings());

}  // namespace rtl
