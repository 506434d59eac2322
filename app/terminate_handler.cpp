// What happens when an exception escapes or a noexcept function throws: the process ends at
// once, as it does after the C++ runtime's own default terminate handler.
//
// The runtime's default handler prints the escaping exception's type to the standard error
// stream, which a GUI program does not have, and for that links the whole C++ name demangler
// into the program (about 46 KB). The runtime names its default handler in more than one
// place, so std::set_terminate cannot keep it out; defining it here, in the program itself,
// means the runtime's version is never linked.
#include <cstdlib>
#include <exception>

#if defined(__GLIBCXX__)
void __gnu_cxx::__verbose_terminate_handler() {
    std::abort();
}
#endif
