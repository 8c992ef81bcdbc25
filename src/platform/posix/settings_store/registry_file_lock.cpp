#include "platform/posix/settings_store/registry_file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/notices.h"
#include "platform/posix/posix_text.h"
#include "platform/posix/settings_store/registry_file_write.h"
#include "platform/registry.h"
#include "platform/system_ports.h"

namespace wexal::platform {

long RegistryFileLock::Acquire(const std::string& storeFile, unsigned mode, int waitMilliseconds) {
    Release();
    const std::string lockPath = storeFile + ".lock";
    // Read access is enough for flock, and lets a user whose run cannot
    // create the file still lock one an administrator made.
    // Non-blocking, and only a plain file: a FIFO planted at the name would
    // otherwise hold the open past any wait.
    const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY,
                          static_cast<mode_t>(mode));
    if (fd < 0) return StoreErrnoResult(errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        LeaveNotice(L"Settings lock file " + FromNativeName(lockPath) + L" is not a plain file; the settings are not written");
        return kRegistryAccessDenied;
    }
    SystemClock clock;
    const long long deadline = static_cast<long long>(clock.TickCount64()) + waitMilliseconds;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return kRegistryOk;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            const int error = errno;
            ::close(fd);
            return StoreErrnoResult(error);
        }
        if (static_cast<long long>(clock.TickCount64()) >= deadline) {
            ::close(fd);
            return kStoreBusy;
        }
        clock.Sleep(10);
    }
}

void RegistryFileLock::Release() {
    if (fd_ < 0) return;
    ::close(fd_);  // releases the lock
    fd_ = -1;
}

}  // namespace wexal::platform
