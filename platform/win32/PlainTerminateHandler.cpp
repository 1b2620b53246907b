// Linked into every program users run, as an object of its own: the C++ library's default
// terminate handler, __gnu_cxx::__verbose_terminate_handler, writes the escaping exception's
// demangled type to standard error before it aborts, and brings the name demangler (45 KiB)
// and the type queries with it into every program. A windowed program has no standard error
// to write to, so this definition takes the library's place (the linker then never pulls
// vterminate.o) and only aborts, which is all a user sees of the other one too.
#include <cstdlib>
#include <exception>

namespace __gnu_cxx {

void __verbose_terminate_handler() { std::abort(); }

}  // namespace __gnu_cxx
