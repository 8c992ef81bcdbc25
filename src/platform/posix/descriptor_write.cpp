#include "platform/posix/descriptor_write.h"

#include <unistd.h>

#include <cerrno>

namespace wexal::platform {

bool WriteAllBytes(int fd, const void* bytes, size_t count) {
    const char* next = static_cast<const char*>(bytes);
    while (count > 0) {
        const ssize_t written = ::write(fd, next, count);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return false;
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        next += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace wexal::platform
