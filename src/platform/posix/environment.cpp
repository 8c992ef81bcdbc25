#include "platform/posix/environment.h"

#include <pwd.h>

#include <cstdlib>

namespace wexal::platform {

std::optional<std::string> ReadEnvironment(const char* name) {
    // glibc answers null here whenever the kernel flagged the start as secure
    // (AT_SECURE), which covers every kind of privilege change at exec.
    const char* value = ::secure_getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::string HomeFolder(uid_t account) {
    std::string home = ReadEnvironment("HOME").value_or(std::string());
    if (!home.empty()) return home;
    const passwd* entry = ::getpwuid(account);
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : std::string();
}

}  // namespace wexal::platform
