// Thrown objects live in memory the program allocates itself, behind a header that the
// C++ run time fills and reads. These check that the run time finds its header, its
// reference count and the object just where they were allocated, for plain throws, for
// objects shared through std::exception_ptr and rethrown, and for nested exceptions.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <array>
#include <cstdint>
#include <exception>
#include <string>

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

}  // namespace
