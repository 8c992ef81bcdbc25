// The time an operation may still take. Every exported operation gets one
// deadline, WEXAL_QMI_TIMEOUT_MS from its start, shared by all the QMI
// requests it makes (opening the port included), so a silent modem ends the
// operation on time however many requests it needed.
#pragma once

#include <chrono>
#include <cstdint>

namespace wexal::qmi {

class Deadline {
public:
    using Clock = std::chrono::steady_clock;
    explicit Deadline(uint32_t timeoutMs) : end_(Clock::now() + std::chrono::milliseconds(timeoutMs)) {}

    bool Expired() const { return Clock::now() >= end_; }
    // Whole milliseconds left, 0 once expired.
    uint32_t RemainingMs() const {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now()).count();
        return left > 0 ? static_cast<uint32_t>(left) : 0;
    }
    // libqmi counts its own timeouts in whole seconds. It gets the whole
    // seconds left plus two: more than one second and at most two past this
    // deadline, so the deadline here always ends a request first.
    unsigned LibraryTimeoutSeconds() const { return RemainingMs() / 1000 + 2; }

private:
    Clock::time_point end_;
};

}  // namespace wexal::qmi
