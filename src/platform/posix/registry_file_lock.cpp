/*
 * Guards a store file with an exclusive flock on a companion file beside it, kept as an open
 * descriptor in fd_ until Release closes it. Acquire first drops a lock this object already holds,
 * then tries without blocking and sleeps between tries until it succeeds, fails or runs out of
 * time.
 */
#include "platform/posix/registry_file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/registry_file_write.h"
#include "platform/registry.h"

namespace wexal::platform {
namespace {

long long MonotonicMilliseconds() {
    // The monotonic clock keeps the wait's length right when the system time is set meanwhile.
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void SleepMilliseconds(int milliseconds) {
    timespec pause {0, static_cast<long>(milliseconds) * 1000000L};
    // nanosleep writes the time left back into pause, so a signal does not restart the full sleep.
    while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
    }
}

}  // namespace

long RegistryFileLock::Acquire(const std::string& storeFile, unsigned mode, int waitMilliseconds) {
    Release();
    const std::string lockPath = storeFile + ".lock";
    // Read access is enough for flock, and lets a user whose run cannot
    // create the file still lock one an administrator made.
    const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) return StoreErrnoResult(errno);
    const long long deadline = MonotonicMilliseconds() + waitMilliseconds;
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
        // Checked after a try, so a wait of 0 still tries once.
        if (MonotonicMilliseconds() >= deadline) {
            ::close(fd);
            return kStoreBusy;
        }
        SleepMilliseconds(10);
    }
}

void RegistryFileLock::Release() {
    if (fd_ < 0) return;
    ::close(fd_);  // releases the lock
    fd_ = -1;
}

}  // namespace wexal::platform
