// Clock port: pauses, calendar and local time, tick count, performance
// counter, and the IDs of the calling thread and process.
#pragma once

#include <cstdint>

namespace wexal::platform {

// Broken-down local time, as the C run time and GetLocalTime give it.
struct LocalTime {
    int year = 0;         // full year, e.g. 2024
    int month = 0;        // 1-12
    int day = 0;          // 1-31
    int hour = 0;         // 0-23
    int minute = 0;       // 0-59
    int second = 0;       // 0-60
    int millisecond = 0;  // 0-999
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual void Sleep(uint32_t milliseconds) = 0;
    // A pause finer than a millisecond where the system has one; else the
    // whole milliseconds that cover it.
    virtual void SleepMicroseconds(uint32_t microseconds) { Sleep((microseconds + 999) / 1000); }
    // Seconds since 1970-01-01 00:00:00 UTC (64-bit calendar time).
    virtual int64_t Now() = 0;
    // Local time of a calendar time; false when the conversion fails.
    virtual bool ToLocalTime(int64_t calendarTime, LocalTime* out) = 0;
    // The current local time with milliseconds; false when it cannot be read.
    virtual bool LocalNow(LocalTime* out) = 0;
    // Milliseconds since system start.
    virtual uint64_t TickCount64() = 0;
    // High-resolution counter and its ticks per second; false when unavailable.
    virtual bool PerformanceCounter(int64_t* ticks) = 0;
    virtual int64_t PerformanceFrequency() = 0;
    // LocalNow and PerformanceCounter of one moment, as a log line stamps
    // it: false, with the counter not read, when there is no local time;
    // *counted false when the counter cannot be read.
    virtual bool LocalNowAndCounter(LocalTime* local, int64_t* ticks, bool* counted) {
        if (!LocalNow(local)) return false;
        *counted = PerformanceCounter(ticks);
        return true;
    }
    virtual uint32_t CurrentThreadId() = 0;
    virtual uint32_t CurrentProcessId() = 0;
};

}  // namespace wexal::platform
