/*
 * Checks the integer and text conversions of the rtl library and the punctuation of its error box
 * text against tables of inputs and expected results. Parsing is tested through both entry points,
 * the one that reports failure by its return value and the one that throws, so the two must agree
 * on every row. A last conversion test feeds written numbers back into the parser. The tests share
 * no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "lib/rtl/SysUtils.h"

using namespace rtl;

TEST(IntToStr, DecimalTextOfSigned32And64BitValues) {
  struct Row32 {
    std::int32_t value;
    const wchar_t* text;
  } rows32[] = {{0, L"0"},
                {1, L"1"},
                {-1, L"-1"},
                {5400, L"5400"},
                {-57600, L"-57600"},
                {std::numeric_limits<std::int32_t>::max(), L"2147483647"},
                {std::numeric_limits<std::int32_t>::min(), L"-2147483648"}};
  for (const Row32& r : rows32) EXPECT_EQ(IntToStr(r.value), r.text);
  // The table's value field holds 32 bits, so the 64-bit limits are checked apart from it.
  EXPECT_EQ(IntToStr(std::numeric_limits<std::int64_t>::max()), L"9223372036854775807");
  EXPECT_EQ(IntToStr(std::numeric_limits<std::int64_t>::min()), L"-9223372036854775808");
}

TEST(StrToInt, AcceptsAndRefuses) {
  struct Row {
    const wchar_t* text;
    bool valid;
    // Compared only when valid is true; the 0 in refused rows is a filler.
    std::int32_t value;
  } rows[] = {
      {L"0", true, 0},
      {L"5400", true, 5400},
      {L"-0", true, 0},
      {L"+5", true, 5},
      {L"-57600", true, -57600},
      {L" 12", true, 12},
      {L"   -7", true, -7},
      {L"007", true, 7},
      {L"000000000000000000000012", true, 12},
      {L"2147483647", true, 2147483647},
      {L"-2147483648", true, std::numeric_limits<std::int32_t>::min()},
      {L"2147483648", false, 0},
      {L"-2147483649", false, 0},
      {L"99999999999999999999999", false, 0},
      {L"", false, 0},
      {L" ", false, 0},
      {L"12 ", false, 0},
      {L"1 2", false, 0},
      {L"c", false, 0},  // the mark that cancel leaves
      {L"12c", false, 0},
      {L"-", false, 0},
      {L"+", false, 0},
      {L"--5", false, 0},
      {L"- 5", false, 0},
      {L"\t5", false, 0},
      {L"0x10", false, 0},
      {L"$10", false, 0},
      {L"１２", false, 0},  // full-width digits
      {L"1.5", false, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(::testing::PrintToString(std::wstring(r.text)));
    // No row expects -99, so a call that returns true without storing a result fails the
    // comparison below.
    std::int32_t value = -99;
    EXPECT_EQ(TryStrToInt(r.text, value), r.valid);
    if (r.valid) {
      EXPECT_EQ(value, r.value);
      EXPECT_EQ(StrToInt(r.text), r.value);
    } else {
      try {
        StrToInt(r.text);
        // Reached only if StrToInt returned normally; it records a failure and lets the remaining
        // rows run.
        ADD_FAILURE() << "no error";
      } catch (const EConvertError& e) {
        // The message quotes the input unchanged, blanks included: "12 " gives "'12 ' is not a
        // valid integer value".
        EXPECT_EQ(e.Message(), L"'" + std::wstring(r.text) + L"' is not a valid integer value");
      }
    }
  }
}

TEST(StrToInt, ReadsBackEveryTextThatIntToStrWrites) {
  const std::int32_t values[] = {std::numeric_limits<std::int32_t>::min(), -120, -1, 0, 1, 60,
                                 120, 5401, std::numeric_limits<std::int32_t>::max()};
  // The minimum matters most: its magnitude, 2147483648, does not fit in a positive int32_t.
  for (std::int32_t v : values) EXPECT_EQ(StrToInt(IntToStr(v)), v);
}

TEST(ErrorBoxText, FullStopAfterCharactersThatSortAfterIt) {
  struct Row {
    const wchar_t* message;
    const wchar_t* text;
  } rows[] = {
      {L"", L""},
      {L"Invalid argument to date encode", L"Invalid argument to date encode."},
      {L"'c' is not a valid integer value", L"'c' is not a valid integer value."},
      {L"Done.", L"Done."},
      {L"count 5", L"count 5."},
      {L"slash /", L"slash /."},  // '/' is 0x2F, just after '.'
      {L"dash -", L"dash -"},     // '-' is 0x2D, just before '.'
      {L"why?", L"why?."},
      {L"bang!", L"bang!"},
      {L"quote'", L"quote'"},
      {L"paren)", L"paren)"},
      {L"blank ", L"blank "},
      {L"line\r", L"line\r"},
      {L"Ошибка", L"Ошибка."},
  };
  // Only the last character decides: 't' (0x74) is above '.' (0x2E) and gains a full stop, ')'
  // (0x29) is below and does not, and empty text stays empty.
  for (const Row& r : rows) EXPECT_EQ(ErrorBoxText(r.message), r.text);
}
