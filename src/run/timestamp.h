// A calendar time with local-time accessors, as every time-stamped line shows
// it: year/month/day hour:minute:second with "%d" fields.
#pragma once

#include <cstdint>

namespace wexal::platform {
class Clock;
}

namespace wexal::run {

class Timestamp {
public:
    explicit Timestamp(platform::Clock& clock) : clock_(clock) {}

    void SetNow();
    void Set(int64_t calendarTime) { time_ = calendarTime; }
    int64_t value() const { return time_; }

    // Each converts on its own. A failed conversion gives 0 for the date
    // fields and -1 for the time fields.
    int32_t Year() const;
    int32_t Month() const;
    int32_t Day() const;
    int32_t Hour() const;
    int32_t Minute() const;
    int32_t Second() const;

private:
    platform::Clock& clock_;
    int64_t time_ = 0;
};

}  // namespace wexal::run
