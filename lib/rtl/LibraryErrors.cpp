// The errors the C++ library raises from inside its templates (a string or vector grown
// past its limit, at() out of range, an empty std::function called). Its own versions
// throw std::length_error and the like, whose messages live in the old reference-counted
// string: linking them brings that whole string class, a second copy of std::string and
// the random-device code it needs, about 80 KB of a program of this size. These throw
// the same kinds of error for every purpose of this program: std::exception with the
// library's message as what(), which the error box shows as it shows any other error.
// Each of the library's functions is defined here, so that its own file is never linked
// beside them.
#include <bits/functexcept.h>

#include <exception>
#include <new>
#include <typeinfo>

namespace rtl {
namespace {

class LibraryError : public std::exception {
 public:
  explicit LibraryError(const char* message) noexcept : message_(message) {}
  const char* what() const noexcept override { return message_; }

 private:
  const char* message_;  // the library's literals: they live as long as the program
};

}  // namespace
}  // namespace rtl

namespace std {

void __throw_bad_exception() { throw bad_exception(); }
void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_bad_cast() { throw bad_cast(); }
void __throw_bad_typeid() { throw bad_typeid(); }
void __throw_logic_error(const char* what) { throw rtl::LibraryError(what); }
void __throw_domain_error(const char* what) { throw rtl::LibraryError(what); }
void __throw_invalid_argument(const char* what) { throw rtl::LibraryError(what); }
void __throw_length_error(const char* what) { throw rtl::LibraryError(what); }
void __throw_out_of_range(const char* what) { throw rtl::LibraryError(what); }
// The format's arguments are the index and size; the message says which call failed.
void __throw_out_of_range_fmt(const char* format, ...) { throw rtl::LibraryError(format); }
void __throw_runtime_error(const char* what) { throw rtl::LibraryError(what); }
void __throw_range_error(const char* what) { throw rtl::LibraryError(what); }
void __throw_overflow_error(const char* what) { throw rtl::LibraryError(what); }
void __throw_underflow_error(const char* what) { throw rtl::LibraryError(what); }

}  // namespace std
