#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system_ports.h"
#include "platform/posix/posix_text.h"

namespace wexal::platform {
namespace {

class PosixInputFile : public InputFile {
public:
    explicit PosixInputFile(int fd) : fd_(fd) {}
    ~PosixInputFile() override { ::close(fd_); }
    long Read(void* buffer, size_t capacity) override {
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, capacity);
            if (n >= 0) return static_cast<long>(n);
            if (errno != EINTR) return -1;
        }
    }

private:
    int fd_;
};

class PosixOutputFile : public OutputFile {
public:
    explicit PosixOutputFile(int fd) : fd_(fd) {}
    ~PosixOutputFile() override { Close(); }
    bool Write(const void* bytes, size_t count) override {
        const char* p = static_cast<const char*>(bytes);
        while (count > 0) {
            ssize_t n = ::write(fd_, p, count);
            if (n < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            p += n;
            count -= static_cast<size_t>(n);
        }
        return true;
    }
    bool Close() override {
        if (fd_ < 0) return true;
        const bool synced = ::fsync(fd_) == 0 || errno == EINVAL;
        const bool closed = ::close(fd_) == 0;
        fd_ = -1;
        return synced && closed;
    }

private:
    int fd_;
};

}  // namespace

std::unique_ptr<InputFile> SystemFiles::OpenInputFile(const std::wstring& path) {
    const int fd = ::open(ToNativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixInputFile>(fd);
}

std::unique_ptr<OutputFile> SystemFiles::CreateOutputFile(const std::wstring& path) {
    int fd = ::open(ToNativePath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixOutputFile>(fd);
}

}  // namespace wexal::platform
