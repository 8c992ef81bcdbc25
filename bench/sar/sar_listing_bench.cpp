// Tool time per read of the full SAR listing against the simulated modem,
// next to the simulator's own cost per GetSarBackoff call; the ratio says how
// much the tool adds around each library call.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "run/switch_table.h"
#include "listing_ports.h"
#include "modem/modem_library.h"
#include "radio/radio_ports.h"
#include "radio/sar_backoff.h"

namespace {

using wexal::bench::CountingConsole;
using wexal::bench::ForEachListingKey;
using wexal::bench::IdleClock;
using wexal::radio::kSarListingReads;

wexal::modem::ModemLibrary& Simulator() {
    static wexal::modem::ModemLibrary library(L"" WEXAL_SIM_LIBRARY_PATH);
    return library;
}

bool SimulatorAnswers(benchmark::State& state) {
    uint32_t backoff = 0;
    if (Simulator().GetSarBackoff(0, 1, 1, 0, 1, &backoff) == 0 && backoff != 0) return true;
    state.SkipWithError("the simulated modem library does not answer GetSarBackoff");
    return false;
}

void BM_ToolSarListing(benchmark::State& state) {
    if (!SimulatorAnswers(state)) return;
    CountingConsole console;
    IdleClock clock;
    wexal::radio::RadioPorts ports{Simulator(), console, clock};
    wexal::run::SwitchTable switches;
    switches.ParseSwitchTokens({L"-sarget", L"*"});
    for (auto _ : state) {
        wexal::radio::RunSarBackoffRead(switches, ports);
    }
    benchmark::DoNotOptimize(console.characters);
    state.SetItemsProcessed(state.iterations() * kSarListingReads);
}
BENCHMARK(BM_ToolSarListing)->Unit(benchmark::kMillisecond);

// The same 8,190 keys, straight into the library.
void BM_SimulatorGetSarBackoff(benchmark::State& state) {
    if (!SimulatorAnswers(state)) return;
    wexal::modem::ModemApi& modem = Simulator();
    for (auto _ : state) {
        const uint32_t sum = ForEachListingKey([&](auto... key) { modem.GetSarBackoff(key...); });
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSarListingReads);
}
BENCHMARK(BM_SimulatorGetSarBackoff)->Unit(benchmark::kMillisecond);

// Prints the usual table, then the time per read of each and their ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions the mean stands for the benchmark.
            const bool figure = run.run_type == Run::RT_Iteration || run.aggregate_name == "mean";
            if (run.error_occurred || !figure) continue;
            const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            nanosecondsPerRead_[run.run_name.function_name] = seconds * 1e9 / kSarListingReads;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        const auto tool = nanosecondsPerRead_.find("BM_ToolSarListing");
        const auto sim = nanosecondsPerRead_.find("BM_SimulatorGetSarBackoff");
        if (tool == nanosecondsPerRead_.end() || sim == nanosecondsPerRead_.end()) return;
        std::printf("tool: %.1f ns per read, simulator: %.1f ns per call, ratio tool/simulator: %.2f\n",
                    tool->second, sim->second, tool->second / sim->second);
    }

private:
    std::map<std::string, double> nanosecondsPerRead_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
