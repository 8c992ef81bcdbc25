#include "port_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace wexal::qmi {
namespace {
// The holder keeps the lock for one operation, a few milliseconds when the
// modem answers; a short poll keeps the turn-taking prompt.
constexpr auto kPollInterval = std::chrono::milliseconds(5);
}  // namespace

PortLock::Outcome PortLock::Acquire(const std::string& node, const Deadline& deadline) {
    if (Held()) return Outcome::kLocked;
    // Opened only to carry the lock: this descriptor never reads, so it
    // takes no answer away from the one that does. O_NOCTTY: an emulator's
    // pseudo-terminal never becomes the process's controlling terminal.
    const int fd = ::open(node.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Outcome::kNoNode;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            fd_ = fd;
            return Outcome::kLocked;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            // A node that takes no lock (a file system without flock) is
            // used as before: unlocked.
            ::close(fd);
            return Outcome::kNoNode;
        }
        if (deadline.Expired()) break;
        std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(
            kPollInterval, std::chrono::milliseconds(deadline.RemainingMs())));
    }
    ::close(fd);
    return Outcome::kBusy;
}

void PortLock::Release() {
    if (fd_ < 0) return;
    ::close(fd_);  // closing drops the lock
    fd_ = -1;
}

}  // namespace wexal::qmi
