// Tool time per read of the full SAR listing against the simulated modem,
// beside the simulator's own cost per GetSarBackoff call, taken in turns;
// the ratio says how much the tool adds around each library call.
// Run: build/bench/bench/sar/bench_sar [turns]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "listing_ports.h"
#include "load.h"
#include "modem/modem_library.h"
#include "radio/radio_ports.h"
#include "radio/sar_backoff.h"
#include "run/switch_table.h"
#include "turns.h"

namespace {

using Clock = std::chrono::steady_clock;
using wexal::bench::CountingConsole;
using wexal::bench::ForEachListingKey;
using wexal::bench::IdleClock;
using wexal::radio::kSarListingReads;

// Nanoseconds per read of one run of `listing`.
template <class Listing>
bench::Measure PerRead(Listing listing) {
    return [listing]() mutable -> std::optional<double> {
        const Clock::time_point start = Clock::now();
        listing();
        return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kSarListingReads;
    };
}

}  // namespace

int main(int argc, char** argv) {
    const int turns = argc > 1 ? std::atoi(argv[1]) : 31;
    if (turns <= 0) {
        std::fprintf(stderr, "usage: %s [turns]\n", argv[0]);
        return 2;
    }
    wexal::modem::ModemLibrary simulator(L"" WEXAL_SIM_LIBRARY_PATH);
    uint32_t backoff = 0;
    if (simulator.GetSarBackoff(0, 1, 1, 0, 1, &backoff) != 0 || backoff == 0) {
        std::fprintf(stderr, "the simulated modem library does not answer GetSarBackoff\n");
        return 1;
    }
    bench::PrintLoad("before");
    CountingConsole console;
    IdleClock clock;
    wexal::radio::RadioPorts ports{simulator, console, clock};
    wexal::run::SwitchTable switches;
    switches.ParseSwitchTokens({L"-sarget", L"*"});
    static volatile uint32_t sink = 0;
    std::printf("SAR listing, %u GetSarBackoff reads\n\n", kSarListingReads);
    bench::PrintComparison(
        {"the tool's listing vs the simulator's calls alone", "wexal's -sarget * listing",
         "GetSarBackoff straight into the library", "ns/read", 0},
        bench::TakeTurns(PerRead([&] { wexal::radio::RunSarBackoffRead(switches, ports); }),
                         PerRead([&] { sink = sink + ForEachListingKey([&](auto... key) { simulator.GetSarBackoff(key...); }); }),
                         turns),
        turns);
    bench::PrintLoad("after");
    return 0;
}
