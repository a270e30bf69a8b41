// The drivers read the chosen day back from the program's date label, which follows the
// program's regional settings, not necessarily the reader's: the order of day and month
// comes from the day the calendar has selected, never from a fixed pattern.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tools/driver/ProgramDriver.h"

namespace {

TEST(DateText, DayAndMonthToldApartByTheSelectedDay) {
  struct Row {
    const wchar_t* text;
    int selectedDay;
    int year, month, day;  // 0: not read
  } rows[] = {
      // 3 January 2027 under each kind of settings the tests run under.
      {L"03.01.2027", 3, 2027, 1, 3},                  // Russian
      {L"1/3/2027", 3, 2027, 1, 3},                    // English (United States), C
      {L"2027/1/3", 3, 2027, 1, 3},                    // Japanese
      {L"3.1.2027", 3, 2027, 1, 3},                    // German
      {L"3\u200f/1\u200f/2027", 3, 2027, 1, 3},        // Arabic: right-to-left marks
      {L"\u200f3\u200f/\u200f1\u200f/2027", 3, 2027, 1, 3},
      // The same text is another day where the calendar has another one selected.
      {L"1/3/2027", 1, 2027, 3, 1},
      {L"05.05.2025", 5, 2025, 5, 5},                  // day and month alike
      {L"12/31/9999", 31, 9999, 12, 31},
      {L"01.01.0001", 1, 1, 1, 1},
      // Texts that do not fit the selected day, or are no date.
      {L"03.01.2027", 7, 0, 0, 0},
      {L"31.13.2027", 31, 0, 0, 0},                    // no month 13
      {L"03.01.27", 3, 0, 0, 0},                       // no four-digit year
      {L"2027.01.2027", 1, 0, 0, 0},
      {L"03.2027", 3, 0, 0, 0},
      {L"03.01.2027 17:27", 3, 0, 0, 0},
      {L"", 3, 0, 0, 0},
      {L"<no window>", 3, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(row.text)) + " on day " +
                 std::to_string(row.selectedDay));
    const std::optional<SYSTEMTIME> read = ProgramDriver::DayOfDateText(row.text, row.selectedDay);
    if (!row.year) {
      EXPECT_FALSE(read);
      continue;
    }
    ASSERT_TRUE(read);
    EXPECT_EQ(read->wYear, row.year);
    EXPECT_EQ(read->wMonth, row.month);
    EXPECT_EQ(read->wDay, row.day);
    EXPECT_EQ(read->wHour + read->wMinute + read->wSecond + read->wMilliseconds, 0);
  }
}

}  // namespace
