// The console and clock the SAR listing benchmarks run the tool with, and
// the listing's keys for the benchmarks that call the library themselves.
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

// The listing's keys, in its order, each handed to `read`.
template <class Read>
uint32_t ForEachListingKey(Read read) {
    uint32_t sum = 0;
    for (uint32_t tech = 0; tech < 4; ++tech) {
        for (uint32_t band = 0; band < 70; ++band) {
            for (uint32_t state = 0; state < 9; ++state) {
                const uint32_t modulations = tech == 3 ? 2 : 1;
                const uint32_t lastSlot = tech == 3 ? 5 : 1;
                for (uint32_t modulation = 0; modulation < modulations; ++modulation) {
                    for (uint32_t slot = 1; slot <= lastSlot; ++slot) {
                        uint32_t backoff = 0xFFFFFFFFu;
                        read(tech, band, state, modulation, slot, &backoff);
                        sum += backoff;
                    }
                }
            }
        }
    }
    return sum;
}

}  // namespace wexal::bench
