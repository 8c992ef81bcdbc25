#include "platform/posix/executable_path.h"

#include <limits.h>
#include <unistd.h>

namespace wexal::platform {

const std::string& ExecutablePath() {
    static const std::string path = [] {
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    }();
    return path;
}

}  // namespace wexal::platform
