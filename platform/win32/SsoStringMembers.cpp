// Linked into every program users run, as an object of its own. The C++ library's exceptions
// carry their texts through its __sso_string (sso_string.o), which calls two members of
// std::string out of line. The programs' own code, compiled as C++20, instantiates std::string
// itself where it is used and inlines these two at -Os, so the linker would look for them in
// the library and take its whole compiled std::string (string-inst.o, some 27 KiB of members
// nobody calls, kept by their unwind tables). Instantiated here, they are found first.
#include <string>

template std::string::pointer std::string::_M_create(std::string::size_type&,
                                                     std::string::size_type);
template void std::string::_M_assign(const std::string&);
