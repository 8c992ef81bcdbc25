#include "platform/posix/descriptor_output_file.h"

#include <unistd.h>

#include <cerrno>

#include "platform/posix/descriptor_write.h"

namespace wexal::platform {

bool DescriptorOutputFile::Write(const void* bytes, size_t count) { return WriteAllBytes(fd_, bytes, count); }

bool DescriptorOutputFile::Close() {
    if (fd_ < 0) return true;
    // A full disk may show only here, when the data reaches it.
    const bool synced = ::fsync(fd_) == 0 || errno == EINVAL;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    return synced && closed;
}

}  // namespace wexal::platform
