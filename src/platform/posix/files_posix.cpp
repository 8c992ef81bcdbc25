#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system_ports.h"
#include "platform/notices.h"
#include "platform/posix/own_output_file.h"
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
    // Bytes the locale cannot decode stay those bytes, as in an argument.
    std::wstring Text(const std::string& bytes) override { return FromNativeName(bytes); }

private:
    int fd_;
};

}  // namespace

std::unique_ptr<InputFile> SystemFiles::OpenInputFile(const std::wstring& path) {
    // Non-blocking, so a FIFO nobody writes opens at once; and only a plain
    // file is read: a FIFO or device would hold the run or feed it without end.
    const std::string native = ToNativePath(path);
    const int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        LeaveNotice(L"Input file " + path + L" is not a plain file; it is not read");
        return nullptr;
    }
    return std::make_unique<PosixInputFile>(fd);
}

// The report file follows the crash dump files' rules: a link or FIFO
// planted at its name in a shared folder must neither redirect nor hold it.
std::unique_ptr<OutputFile> SystemFiles::CreateOutputFile(const std::wstring& path) {
    return CreateOwnOutputFile(ToNativePath(path));
}

}  // namespace wexal::platform
