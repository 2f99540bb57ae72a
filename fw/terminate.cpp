// What ends the shipped programs on an exception nobody catches: std::abort, as before.
// The library's default handler would first print the exception's type to stderr, which
// a GUI program does not have, and brings the whole C++ name demangler (46 KB) into every
// program linked with it. A definition here is taken before the library's, so that one
// is never linked; only the two programs link this file, not the tests and tools.
#include <cstdlib>
#include <exception>
#include <new>
#include <typeinfo>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx

// The library's containers and strings report misuse through these. Its own versions
// build std::logic_error and its kin, whose message strings link both of the library's
// string implementations whole (about 80 KB). Nothing in the programs catches those
// errors, so they end the program as an uncaught one would; the exceptions a caller can
// handle, running out of memory among them, are thrown as before.
namespace std {
void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_bad_cast() { throw bad_cast(); }
void __throw_bad_typeid() { throw bad_typeid(); }
void __throw_bad_exception() { throw bad_exception(); }
void __throw_logic_error(const char*) { std::abort(); }
void __throw_domain_error(const char*) { std::abort(); }
void __throw_invalid_argument(const char*) { std::abort(); }
void __throw_length_error(const char*) { std::abort(); }
void __throw_out_of_range(const char*) { std::abort(); }
void __throw_out_of_range_fmt(const char*, ...) { std::abort(); }
void __throw_runtime_error(const char*) { std::abort(); }
void __throw_range_error(const char*) { std::abort(); }
void __throw_overflow_error(const char*) { std::abort(); }
void __throw_underflow_error(const char*) { std::abort(); }
}  // namespace std
