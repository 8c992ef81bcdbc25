#include "platform/posix/descriptor_output_file.h"

#include <unistd.h>

#include <cerrno>

namespace wexal::platform {

bool DescriptorOutputFile::Write(const void* bytes, size_t count) {
    const char* next = static_cast<const char*>(bytes);
    while (count > 0) {
        const ssize_t written = ::write(fd_, next, count);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        next += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

bool DescriptorOutputFile::Close() {
    if (fd_ < 0) return true;
    // A full disk may show only here, when the data reaches it.
    const bool synced = ::fsync(fd_) == 0 || errno == EINVAL;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    return synced && closed;
}

}  // namespace wexal::platform
