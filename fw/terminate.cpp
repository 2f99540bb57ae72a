// What ends the shipped programs on an exception nobody catches: std::abort, as before.
// The library's default handler would first print the exception's type to stderr, which
// a GUI program does not have, and brings the whole C++ name demangler (46 KB) into every
// program linked with it. A definition here is taken before the library's, so that one
// is never linked; only the two programs link this file, not the tests and tools.
#include <exception>

#include <cstdlib>

namespace __gnu_cxx {
void __verbose_terminate_handler() { std::abort(); }
}  // namespace __gnu_cxx
