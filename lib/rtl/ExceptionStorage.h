// The memory behind thrown C++ objects. The run time keeps a header in front of every
// thrown object (the Itanium C++ ABI's, as GCC's run time lays it out): a reference count,
// then the exception header, whose last member is the unwinder's own record. The
// program allocates that memory itself (ExceptionStorage.cpp); these are the layouts it
// allocates for, which its tests hold against what the run time reads.
#pragma once

// These layouts are the library's private ones, as GCC 12's libstdc++ has them; a compiler
// whose library lays them out otherwise would corrupt the heap at every throw, silently.
// Before raising the version here, compare them with the new library's own allocator:
// `objdump -d` of eh_alloc.o (in libstdc++.a or libsupc++.a) shows the size it adds in
// front of a thrown object and the bytes it clears in __cxa_allocate_exception and
// __cxa_allocate_dependent_exception, which must equal sizeof(CountedThrownHeader) and
// sizeof(DependentThrownHeader) below; then run unit.rtl_exception_storage_test on both
// architectures.
#if !defined(__GNUC__) || defined(__clang__) || __GNUC__ != 12
#error "ExceptionStorage.h mirrors GCC 12's thrown-object header: check it against this compiler's eh_alloc.o first (see above)"
#endif

#include <unwind.h>

#include <exception>
#include <typeinfo>

namespace rtl {

struct ThrownHeader {
  std::type_info* type;
  void (*destructor)(void*);
  std::terminate_handler unexpectedHandler;
  std::terminate_handler terminateHandler;
  ThrownHeader* next;
  int handlerCount;
  int handlerSwitchValue;
  const unsigned char* actionRecord;
  const unsigned char* languageSpecificData;
  _Unwind_Ptr catchTemp;
  void* adjustedPtr;
  _Unwind_Exception unwindHeader;  // last: the unwinder finds the rest from it
};

// What is allocated in front of an object thrown by `throw`.
struct CountedThrownHeader {
  int referenceCount;  // std::exception_ptr shares the object
  ThrownHeader header;
};

// What std::rethrow_exception throws, a header of its own for an object thrown before,
// has the same layout: its first member points to that object, the second is unused.
using DependentThrownHeader = ThrownHeader;

// The sizes GCC 12's eh_alloc.o allocates and clears (i686, x86_64).
static_assert(sizeof(CountedThrownHeader) == (sizeof(void*) == 4 ? 0x60 : 0xA0),
              "the thrown-object header is not the library's: see the top of this file");
static_assert(sizeof(DependentThrownHeader) == (sizeof(void*) == 4 ? 0x50 : 0x90),
              "the dependent header is not the library's: see the top of this file");

}  // namespace rtl
