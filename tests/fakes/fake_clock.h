// Clock double: pauses advance virtual time at once and are recorded, and
// every reading is what the test set. Readings are safe from several threads
// (the logger's tests trace from eight at once).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/clock.h"

namespace wexal::fakes {

class FakeClock : public platform::Clock {
public:
    // Each pause is recorded as asked and takes `sleepOverrun` ms longer, as
    // a real one does by timer slack or by waking an idle core.
    void Sleep(uint32_t milliseconds) override {
        {
            std::lock_guard<std::mutex> lock(sleepsMutex_);
            sleeps.push_back(milliseconds);
        }
        const uint64_t taken = uint64_t{milliseconds} + sleepOverrun;
        ticks += taken;
        now += static_cast<int64_t>(taken / 1000);
    }
    // As the port does by default, the whole milliseconds that cover the
    // pause; a clock that `sleepsToTheMicrosecond` records it in
    // `microsecondSleeps` and moves the counter alone, by what was asked and
    // `sleepOverrunUs` more (set `counterFollowsTicks` off with it).
    void SleepMicroseconds(uint32_t microseconds) override {
        if (!sleepsToTheMicrosecond) return Sleep((microseconds + 999) / 1000);
        {
            std::lock_guard<std::mutex> lock(sleepsMutex_);
            microsecondSleeps.push_back(microseconds);
        }
        counter += int64_t{microseconds} + sleepOverrunUs;
    }
    // Calendar time, `nowStep` seconds later on every reading.
    int64_t Now() override { return now.fetch_add(nowStep); }
    // `local`, whatever the time; once `localAt` names the calendar time
    // `local` stands for, other times are that many seconds away from it.
    bool ToLocalTime(int64_t time, platform::LocalTime* out) override {
        if (!localTimeWorks) return false;
        *out = localAt ? Shifted(local, (time - *localAt) * 1000) : local;
        return true;
    }
    // The local time of `now`, `stepMs` later on every reading, so file name
    // stamps differ when a test needs them to.
    bool LocalNow(platform::LocalTime* out) override {
        if (!ToLocalTime(now, out)) return false;
        *out = Shifted(*out, offsetMs.fetch_add(stepMs));
        return true;
    }
    uint64_t TickCount64() override { return ticks; }
    // The tick count in microseconds (at the default frequency), or when
    // `counterFollowsTicks` is off, `counter`.
    bool PerformanceCounter(int64_t* value) override {
        *value = counterFollowsTicks ? static_cast<int64_t>(ticks.load()) * 1000 : counter.load();
        return counterWorks;
    }
    int64_t PerformanceFrequency() override { return frequency; }
    // `fixedThreadId`, or when that is 0 a small ID of each thread's own.
    uint32_t CurrentThreadId() override {
        thread_local uint32_t id = 0;
        if (id == 0) id = nextThreadId.fetch_add(1);
        return fixedThreadId ? fixedThreadId : id;
    }
    uint32_t CurrentProcessId() override { return 4321; }

    // Written under a lock; read it once the threads that sleep are done.
    std::vector<uint32_t> sleeps;
    uint32_t sleepOverrun = 0;
    bool sleepsToTheMicrosecond = false;
    std::vector<uint32_t> microsecondSleeps;
    uint32_t sleepOverrunUs = 0;
    std::atomic<uint64_t> ticks{1000};
    std::atomic<int64_t> now{1709629623};  // 2024-03-05 09:07:03 UTC
    int64_t nowStep = 0;
    bool localTimeWorks = true;
    platform::LocalTime local{2024, 3, 5, 9, 7, 3, 0};
    std::optional<int64_t> localAt;
    std::atomic<int64_t> offsetMs{0};
    int64_t stepMs = 0;
    bool counterFollowsTicks = true;
    std::atomic<int64_t> counter{12345678};
    bool counterWorks = true;
    int64_t frequency = 1000000;
    uint32_t fixedThreadId = 0x00abcdef;
    std::atomic<uint32_t> nextThreadId{0x100};

private:
    // `time` moved by `ms` within its day; the date stays.
    static platform::LocalTime Shifted(platform::LocalTime time, int64_t ms) {
        constexpr int64_t kDay = 24 * 60 * 60 * 1000;
        int64_t of = (((time.hour * 60 + time.minute) * 60 + time.second) * 1000LL + time.millisecond + ms) % kDay;
        if (of < 0) of += kDay;
        time.millisecond = static_cast<int>(of % 1000);
        time.second = static_cast<int>(of / 1000 % 60);
        time.minute = static_cast<int>(of / 60000 % 60);
        time.hour = static_cast<int>(of / 3600000);
        return time;
    }

    std::mutex sleepsMutex_;
};

}  // namespace wexal::fakes
