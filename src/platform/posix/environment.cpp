#include "platform/posix/environment.h"

#include <cstdlib>

namespace wexal::platform {

std::optional<std::string> ReadEnvironment(const char* name) {
    // glibc answers null here whenever the kernel flagged the start as secure
    // (AT_SECURE), which covers every kind of privilege change at exec.
    const char* value = ::secure_getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

}  // namespace wexal::platform
