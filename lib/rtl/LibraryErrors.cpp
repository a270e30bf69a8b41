// The errors the C++ library raises from inside its templates (a string or vector grown
// past its limit, at() or substr() out of range). Its own versions throw
// std::length_error and the like, whose messages live in the old reference-counted
// string: linking them brings that whole string class, a second copy of std::string and
// the random-device code it needs, about 80 KB of a program of this size. These throw
// one kind of error for all of them: std::exception with the library's message as what(),
// which the error box shows as it shows any other error.
//
// So in this program std::out_of_range, std::length_error, std::invalid_argument and the
// other logic and runtime errors are never thrown by the library: nothing may catch them
// by those types (such a handler is never reached); catch std::exception.
//
// Each of the library's functions is defined here, so that its own file (functexcept.o)
// is never linked beside them; the suite's size.runtime_replacements checks the link.
#include <bits/functexcept.h>

#include <cstdarg>
#include <cstddef>
#include <exception>
#include <new>
#include <typeinfo>

namespace rtl {
namespace {

class LibraryError : public std::exception {
 public:
  explicit LibraryError(const char* message) noexcept { Append(message); }
  // The library's printf-like formats know %zu, %s and %%: its messages name an index
  // and a size ("basic_string::at: __n (which is 5) >= this->size() (which is 3)").
  LibraryError(const char* format, va_list arguments) noexcept {
    for (const char* c = format; *c && length_ < kCapacity; ++c) {
      if (c[0] == '%' && c[1] == 'z' && c[2] == 'u') {
        AppendNumber(va_arg(arguments, std::size_t));
        c += 2;
      } else if (c[0] == '%' && c[1] == 's') {
        Append(va_arg(arguments, const char*));
        ++c;
      } else if (c[0] == '%' && c[1] == '%') {
        Put('%');
        ++c;
      } else {
        Put(*c);
      }
    }
  }
  const char* what() const noexcept override { return text_; }

 private:
  static constexpr std::size_t kCapacity = 255;

  void Put(char c) noexcept {
    if (length_ < kCapacity) text_[length_++] = c;
    text_[length_] = '\0';
  }
  void Append(const char* text) noexcept {
    while (text && *text) Put(*text++);
  }
  void AppendNumber(std::size_t value) noexcept {
    char digits[24];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value);
    while (count) Put(digits[--count]);
  }

  // Copied with the object (a catch by value), so the text is held, not pointed to.
  char text_[kCapacity + 1] = {};
  std::size_t length_ = 0;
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
void __throw_out_of_range_fmt(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  rtl::LibraryError error(format, arguments);
  va_end(arguments);
  throw error;
}
void __throw_runtime_error(const char* what) { throw rtl::LibraryError(what); }
void __throw_range_error(const char* what) { throw rtl::LibraryError(what); }
void __throw_overflow_error(const char* what) { throw rtl::LibraryError(what); }
void __throw_underflow_error(const char* what) { throw rtl::LibraryError(what); }

}  // namespace std
