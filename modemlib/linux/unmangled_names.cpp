// The C++ run time linked into each of the library's objects demangles in
// one place: the last words of an exception that nothing caught
// ("terminate called after throwing an instance of '...'"). Its demangler is
// 36 KB of code that every run maps and none runs. This one declines every
// name, so those words name the type as the compiler spells it.
#include <cxxabi.h>

#include <cstddef>

namespace __cxxabiv1 {

extern "C" char* __cxa_demangle(const char*, char*, std::size_t*, int* status) {
    // -2: "not a valid name under the C++ ABI mangling rules", the answer
    // that makes the caller print the name as it stands.
    if (status != nullptr) *status = -2;
    return nullptr;
}

}  // namespace __cxxabiv1
