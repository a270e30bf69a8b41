// Memory for thrown objects, from the heap as they are thrown. The C++ library's own
// allocator does the same, but first takes about 73 KB from the heap as every program
// starts, a reserve for throwing once the heap is exhausted: committed memory for the
// whole run, for errors this program raises rarely and never in bulk. Without the
// reserve, a throw that finds no memory ends the program (std::terminate), as the
// library's does once its reserve is used up. The library's four functions are all
// defined here, so that its own file, and the reserve with it, is never linked.
#include "lib/rtl/ExceptionStorage.h"

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>

extern "C" {

void* __cxa_allocate_exception(std::size_t thrownSize) noexcept {
  void* block = std::malloc(sizeof(rtl::CountedThrownHeader) + thrownSize);
  if (!block) std::terminate();
  std::memset(block, 0, sizeof(rtl::CountedThrownHeader));
  return static_cast<char*>(block) + sizeof(rtl::CountedThrownHeader);
}

void __cxa_free_exception(void* thrown) noexcept {
  std::free(static_cast<char*>(thrown) - sizeof(rtl::CountedThrownHeader));
}

__cxxabiv1::__cxa_dependent_exception* __cxa_allocate_dependent_exception() noexcept {
  void* block = std::malloc(sizeof(rtl::DependentThrownHeader));
  if (!block) std::terminate();
  std::memset(block, 0, sizeof(rtl::DependentThrownHeader));
  return static_cast<__cxxabiv1::__cxa_dependent_exception*>(block);
}

void __cxa_free_dependent_exception(__cxxabiv1::__cxa_dependent_exception* dependent) noexcept {
  std::free(dependent);
}

}  // extern "C"
