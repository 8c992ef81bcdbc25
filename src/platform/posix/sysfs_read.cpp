#include "platform/posix/sysfs_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace wexal::platform {
namespace {

bool Fail(int code, int* error) {
    if (error != nullptr) *error = code;
    return false;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

bool ReadSysfsFile(const std::string& path, size_t limit, std::string* bytes, int* error) {
    bytes->clear();
    // Looked at before it is opened: opening a device node can itself act
    // on the device.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return Fail(errno, error);
    if (!S_ISREG(info.st_mode)) return Fail(EINVAL, error);
    // Non-blocking, so that something swapped in after the look cannot
    // hold the open; checked again on what was opened.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0) return Fail(errno, error);
    if (::fstat(file.get(), &info) != 0) return Fail(errno, error);
    if (!S_ISREG(info.st_mode)) return Fail(EINVAL, error);

    // sysfs reports a page as every attribute's size, so read to the end or
    // the bound rather than trusting the size.
    constexpr size_t kChunk = 4096;
    while (bytes->size() < limit) {
        const size_t want = limit - bytes->size() < kChunk ? limit - bytes->size() : kChunk;
        const size_t used = bytes->size();
        bytes->resize(used + want);
        const ssize_t n = ::read(file.get(), bytes->data() + used, want);
        if (n < 0) {
            bytes->resize(used);
            if (errno == EINTR) continue;
            return Fail(errno, error);
        }
        bytes->resize(used + static_cast<size_t>(n));
        if (n == 0) break;
    }
    return true;
}

std::string SysfsAttributeText(const std::string& bytes) {
    return bytes.substr(0, bytes.find_first_of(std::string("\0\n\r", 3)));
}

}  // namespace wexal::platform
