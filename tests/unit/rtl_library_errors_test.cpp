// What the C++ library's own errors say, thrown by the program's stand-ins for them.
#include <gtest/gtest.h>

#include <cstring>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace {

// The library's errors reach the error box as std::exception with its own message, the
// index and size in digits where it names them, never the printf format.
TEST(LibraryErrors, SayWhatFailedWithTheirNumbers) {
  struct Case {
    const char* call;
    std::function<void()> fails;
    const char* said;  // what() in full, or its start where the rest is the library's
  };
  const Case cases[] = {
      {"string::at", [] { (void)std::string("abc").at(5); },
       "basic_string::at: __n (which is 5) >= this->size() (which is 3)"},
      {"wstring::substr", [] { (void)std::wstring(L"ab").substr(7); },
       "basic_string::substr: __pos (which is 7) > this->size() (which is 2)"},
      {"vector::at", [] { (void)std::vector<int>(2).at(4000000000u); },
       "vector::_M_range_check: __n (which is 4000000000) >= this->size() (which is 2)"},
      {"string::reserve", [] { std::string s; s.reserve(s.max_size() + 1); }, "basic_string"},
  };
  for (const Case& c : cases) {
    std::string said;
    try {
      c.fails();
    } catch (const std::exception& error) {
      said = error.what();
    }
    EXPECT_EQ(said.substr(0, std::strlen(c.said)), c.said) << c.call;
    EXPECT_EQ(said.find('%'), std::string::npos) << c.call << ": " << said;
  }
}

}  // namespace
