// The memory behind thrown C++ objects. The run time keeps a header in front of every
// thrown object (the Itanium C++ ABI's, as GCC's run time lays it out): a reference count,
// then the exception header, whose last member is the unwinder's own record. The
// program allocates that memory itself (ExceptionStorage.cpp); these are the layouts it
// allocates for, which its tests hold against what the run time reads.
#pragma once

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

}  // namespace rtl
