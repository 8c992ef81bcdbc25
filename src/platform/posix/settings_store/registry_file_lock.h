// The lock every writer of one .reg file holds for its whole
// read-change-write: flock on the companion file "<file>.lock".
#pragma once

#include <string>

namespace wexal::platform {

// How long a writer waits for another process to release the lock. A
// writer that is alive finishes in milliseconds; one that is stuck must not
// hang a test station's run, so past this the write fails as busy.
inline constexpr int kStoreLockWaitMilliseconds = 3000;

class RegistryFileLock {
public:
    RegistryFileLock() = default;
    RegistryFileLock(const RegistryFileLock&) = delete;
    RegistryFileLock& operator=(const RegistryFileLock&) = delete;
    ~RegistryFileLock() { Release(); }

    // Takes the lock of storeFile, waiting up to waitMilliseconds (0: one
    // try). The lock file is made with mode when missing and is never
    // followed through a symbolic link. kRegistryOk, or the failure.
    long Acquire(const std::string& storeFile, unsigned mode, int waitMilliseconds);
    void Release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// The registry result for a lock that was not released within the wait.
inline constexpr long kStoreBusy = 1460;  // ERROR_TIMEOUT

}  // namespace wexal::platform
