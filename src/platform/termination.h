// Termination port: requests from outside to end the run (Linux: SIGINT,
// SIGTERM, SIGHUP; Windows: Ctrl-C, Ctrl-Break, closing the console).
//
// The run does not end where the request finds it: it stops at its next
// safe point (a loop's pause, or between two operations), takes the modem
// out of FTM, closes its report and log and disconnects, and only then ends
// the way the request would have ended it. A second request ends the
// process at once.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace wexal::platform {

class Termination {
public:
    virtual ~Termination() = default;
    // True once a request has come; it stays true.
    virtual bool Requested() = 0;
};

// The process's own requests. Made once, by the entry: from then on the
// first request is noted for the run's safe points instead of ending the
// process.
class SystemTermination : public Termination {
public:
    SystemTermination();
    bool Requested() override;
    // Once the run has closed everything: ends the process as the request
    // would have (Linux: by the signal itself, so the caller sees 130 for
    // SIGINT and 143 for SIGTERM; Windows: STATUS_CONTROL_C_EXIT). Returns
    // when no request came.
    void EndIfRequested();
};

// A loop's pause, cut short by a termination request: false when it was
// (or a request was already there), true when the whole time passed. Waits
// in short steps, so the run notices a request within a few tens of
// milliseconds. Without a termination port it is the clock's plain sleep.
inline bool PauseUnlessTerminated(Clock& clock, Termination* termination, uint32_t milliseconds) {
    if (termination == nullptr) {
        clock.Sleep(milliseconds);
        return true;
    }
    constexpr uint32_t kStep = 25;
    while (milliseconds > 0) {
        if (termination->Requested()) return false;
        const uint32_t step = milliseconds < kStep ? milliseconds : kStep;
        clock.Sleep(step);
        milliseconds -= step;
    }
    return !termination->Requested();
}

}  // namespace wexal::platform
