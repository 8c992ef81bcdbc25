// The console and clock the SAR listing benchmarks run the tool with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/clock.h"
#include "platform/console.h"

namespace wexal::bench {

// Keeps only a count, so that terminal speed stays out of the figures.
class CountingConsole : public platform::Console {
public:
    void Write(std::wstring_view text) override { characters += text.size(); }
    bool KeyPending() override { return false; }
    size_t characters = 0;
};

// The listing never pauses or reads the time.
class IdleClock : public platform::Clock {
public:
    void Sleep(uint32_t) override {}
    int64_t Now() override { return 0; }
    bool ToLocalTime(int64_t, platform::LocalTime*) override { return false; }
    bool LocalNow(platform::LocalTime*) override { return false; }
    uint64_t TickCount64() override { return 0; }
    bool PerformanceCounter(int64_t*) override { return false; }
    int64_t PerformanceFrequency() override { return 1; }
    uint32_t CurrentThreadId() override { return 0; }
    uint32_t CurrentProcessId() override { return 0; }
};

}  // namespace wexal::bench
