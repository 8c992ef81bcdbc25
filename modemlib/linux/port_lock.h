// An advisory lock on a control port's device node, held by a direct open
// for the length of one operation. A port opened directly has no
// multiplexer: two processes reading it at once take each other's answers.
// Two runs of the tool on one port therefore take turns, operation by
// operation, and both get every answer. (Through qmi-proxy or mbim-proxy
// the proxy multiplexes and no lock is needed.)
#pragma once

#include <string>

#include "deadline.h"

namespace wexal::qmi {

class PortLock {
public:
    PortLock() = default;
    ~PortLock() { Release(); }
    PortLock(const PortLock&) = delete;
    PortLock& operator=(const PortLock&) = delete;

    enum class Outcome {
        kLocked,      // held now (or already)
        kBusy,        // another process held it until the deadline
        kNoNode,      // the node cannot be opened; the open itself will say why
    };
    // Takes the lock on `node`, waiting for its holder at most until the
    // deadline. Taking a lock already held is a no-op.
    Outcome Acquire(const std::string& node, const Deadline& deadline);
    void Release();
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace wexal::qmi
