// Clock double: pauses advance virtual time instantly and are recorded.
#pragma once

#include <vector>

#include "platform/clock.h"

namespace wexal::fakes {

class FakeClock : public platform::Clock {
public:
    void Sleep(uint32_t milliseconds) override {
        sleeps.push_back(milliseconds);
        ticks += milliseconds;
        now += milliseconds / 1000;
    }
    int64_t Now() override { return now; }
    bool ToLocalTime(int64_t, platform::LocalTime* out) override {
        if (!localTimeWorks) return false;
        *out = local;
        return true;
    }
    bool LocalNow(platform::LocalTime* out) override { return ToLocalTime(now, out); }
    uint64_t TickCount64() override { return ticks; }
    bool PerformanceCounter(int64_t* value) override {
        *value = static_cast<int64_t>(ticks) * 1000;
        return true;
    }
    int64_t PerformanceFrequency() override { return 1000000; }
    uint32_t CurrentThreadId() override { return 0x1234; }
    uint32_t CurrentProcessId() override { return 4321; }

    std::vector<uint32_t> sleeps;
    uint64_t ticks = 1000;
    int64_t now = 1709629623;  // 2024-03-05
    bool localTimeWorks = true;
    platform::LocalTime local{2024, 3, 5, 9, 7, 3, 0};
};

}  // namespace wexal::fakes
