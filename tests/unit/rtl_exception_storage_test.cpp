// Thrown objects live in memory the program allocates itself, behind a header that the
// C++ run time fills and reads. These check that the run time finds its header, its
// reference count and the object just where they were allocated, for plain throws, for
// objects shared through std::exception_ptr and rethrown, and for nested exceptions;
// and what the C++ library's own errors say, thrown by the program's stand-ins for them.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <exception>
#include <string>
#include <vector>

#include "lib/rtl/ExceptionStorage.h"
#include "lib/rtl/SysUtils.h"

namespace {

// The header of the exception being handled, as the run time keeps it: the first member
// of its per-thread record is the stack of caught exceptions.
const void* CaughtHeader() { return *reinterpret_cast<void* const*>(abi::__cxa_get_globals()); }

const rtl::CountedThrownHeader* CountedHeaderOf(const void* thrown) {
  return reinterpret_cast<const rtl::CountedThrownHeader*>(static_cast<const char*>(thrown) -
                                                           sizeof(rtl::CountedThrownHeader));
}

// Counts its own copies that are alive.
struct Tracked {
  static int alive;
  std::array<char, 1000> payload{};
  Tracked() { ++alive; payload.fill('x'); }
  Tracked(const Tracked& other) : payload(other.payload) { ++alive; }
  ~Tracked() { --alive; }
};
int Tracked::alive = 0;

struct alignas(16) Aligned {
  double values[4] = {1, 2, 3, 4};
};

// What the heap guarantees of its blocks on Windows, two pointers' width: the header in
// front of a thrown object keeps it for the object.
constexpr std::uintptr_t kHeapAlignment = 2 * sizeof(void*);

// Checks the header the run time uses for `thrown`, caught as it was thrown.
void ExpectOwnHeader(const void* thrown) {
  EXPECT_EQ(static_cast<const char*>(thrown) - sizeof(rtl::ThrownHeader), CaughtHeader())
      << "the run time reads another header than the one allocated";
  EXPECT_EQ(CountedHeaderOf(thrown)->referenceCount, 1);
  {
    std::exception_ptr shared = std::current_exception();
    EXPECT_EQ(CountedHeaderOf(thrown)->referenceCount, 2);
  }
  EXPECT_EQ(CountedHeaderOf(thrown)->referenceCount, 1);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(thrown) % kHeapAlignment, 0u);
}

TEST(ExceptionStorage, TheRunTimeFindsItsHeaderWhereItWasAllocated) {
  try {
    throw 42;
  } catch (int& value) {
    ExpectOwnHeader(&value);
    EXPECT_EQ(value, 42);
  }
  try {
    throw rtl::Exception(L"Ошибка");
  } catch (rtl::Exception& e) {
    ExpectOwnHeader(&e);
    EXPECT_EQ(e.Message(), L"Ошибка");
  }
  try {
    throw Aligned{};
  } catch (Aligned& a) {
    ExpectOwnHeader(&a);
    EXPECT_EQ(a.values[3], 4);
  }
  try {
    throw Tracked{};
  } catch (Tracked& t) {
    ExpectOwnHeader(&t);
    EXPECT_EQ(t.payload[999], 'x');
  }
  EXPECT_EQ(Tracked::alive, 0) << "a thrown object outlived its handler";
}

TEST(ExceptionStorage, AnObjectSharedAndRethrownIsOneObjectReleasedOnce) {
  std::exception_ptr first, second;
  const void* thrown = nullptr;
  try {
    throw Tracked{};
  } catch (Tracked& t) {
    thrown = &t;
    first = std::current_exception();
  }
  second = first;
  EXPECT_EQ(CountedHeaderOf(thrown)->referenceCount, 2);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    try {
      std::rethrow_exception(round % 2 ? first : second);
    } catch (Tracked& t) {
      EXPECT_EQ(&t, thrown) << "a rethrow copied the object";
      EXPECT_EQ(t.payload[0], 'x');
    }
  }
  EXPECT_EQ(Tracked::alive, 1);
  first = nullptr;
  EXPECT_EQ(Tracked::alive, 1);
  second = nullptr;
  EXPECT_EQ(Tracked::alive, 0);
}

TEST(ExceptionStorage, NestedExceptionsKeepTheirCause) {
  std::wstring cause;
  try {
    try {
      throw rtl::Exception(L"причина");
    } catch (...) {
      std::throw_with_nested(rtl::Exception(L"следствие"));
    }
  } catch (rtl::Exception& outer) {
    EXPECT_EQ(outer.Message(), L"следствие");
    try {
      std::rethrow_if_nested(outer);
    } catch (rtl::Exception& inner) {
      cause = inner.Message();
    }
  }
  EXPECT_EQ(cause, L"причина");
}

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
