#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system_ports.h"
#include "platform/posix/descriptor_output_file.h"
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

}  // namespace

std::unique_ptr<InputFile> SystemFiles::OpenInputFile(const std::wstring& path) {
    const int fd = ::open(ToNativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixInputFile>(fd);
}

std::unique_ptr<OutputFile> SystemFiles::CreateOutputFile(const std::wstring& path) {
    int fd = ::open(ToNativePath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    return std::make_unique<DescriptorOutputFile>(fd);
}

}  // namespace wexal::platform
