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

// The microseconds from the clock's performance counter `start` to
// `start + milliseconds`: 0 once that end has passed. Without a counter,
// `fallback`.
inline uint64_t MicrosecondsLeft(Clock& clock, int64_t start, uint32_t milliseconds, uint64_t fallback) {
    const int64_t frequency = clock.PerformanceFrequency();
    int64_t now = 0;
    if (frequency <= 0 || !clock.PerformanceCounter(&now)) return fallback;
    const int64_t elapsed = now - start;
    if (elapsed < 0) return fallback;
    const int64_t elapsedUs = elapsed / frequency * 1000000 + elapsed % frequency * 1000000 / frequency;
    const int64_t totalUs = static_cast<int64_t>(milliseconds) * 1000;
    return elapsedUs >= totalUs ? 0 : static_cast<uint64_t>(totalUs - elapsedUs);
}

// A loop's pause, cut short by a termination request: false when it was
// (or a request was already there), true when the whole time passed. Waits
// in short steps, so the run notices a request within a few tens of
// milliseconds. Without a termination port it is the clock's plain sleep.
// The steps are measured against the pause's end, not added up: every sleep
// overruns a little (timer slack, waking an idle core, Windows' 15.6 ms
// timer), and forty overruns per second of pause would stretch it by
// several milliseconds; the last step sleeps what is left to the
// microsecond where the system can.
inline bool PauseUnlessTerminated(Clock& clock, Termination* termination, uint32_t milliseconds) {
    if (termination == nullptr) {
        clock.Sleep(milliseconds);
        return true;
    }
    constexpr uint32_t kStepUs = 25000;
    int64_t start = 0;
    const bool measured = clock.PerformanceCounter(&start);
    uint64_t left = static_cast<uint64_t>(milliseconds) * 1000;
    while (left > 0) {
        if (termination->Requested()) return false;
        const uint32_t step = left < kStepUs ? static_cast<uint32_t>(left) : kStepUs;
        clock.SleepMicroseconds(step);
        left -= step;
        if (measured) left = MicrosecondsLeft(clock, start, milliseconds, left);
    }
    return !termination->Requested();
}

}  // namespace wexal::platform
