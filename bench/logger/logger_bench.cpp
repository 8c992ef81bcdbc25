// Cost of the diagnostic log's trace call, single figures of Google
// Benchmark: a passing line, a call the filter drops, and eight threads at
// once. Run: build/bench/bench/logger/bench_logger
// The passing line against one plain write of the same bytes, taken in
// turns, is the "line" row of bench_startup.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/toolbox/tbd_platform.h"
#include "common/toolbox/toolboxdebug.h"
#include "platform/system_ports.h"

namespace {

// Constructed before main and so before the static Logger, which means it is still alive when that
// Logger's destructor removes the folder.
std::filesystem::path g_folder;

// A registry without keys: opening reports not found, and creating goes the same way, so no
// setting of the machine can reach the log through it.
class NoRegistry : public wexal::platform::Registry {
public:
    std::unique_ptr<wexal::platform::RegistryKey> OpenKey(wexal::platform::RegistryRoot, const std::wstring&, bool,
                                                          long* result) override {
        *result = wexal::platform::kRegistryNotFound;
        return nullptr;
    }
    std::unique_ptr<wexal::platform::RegistryKey> CreateKey(wexal::platform::RegistryRoot root,
                                                            const std::wstring& path, bool writable,
                                                            long* result) override {
        return OpenKey(root, path, writable, result);
    }
};

// Owns the clock, registry and ports handed to the log. As members they outlive the destructor's
// body, so they are still valid while TbdStop runs.
struct Logger {
    wexal::platform::SystemClock clock;
    NoRegistry registry;
    wexal::platform::LogPorts ports = wexal::platform::CreateLogPorts();

    Logger() {
        g_folder = std::filesystem::temp_directory_path() / ("wexal-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(g_folder);
        ::setenv("WEXAL_COMMON_APPDATA", g_folder.c_str(), 1);
        TbdSetPlatform(TbdPlatformFrom(ports, &clock, &registry));
        // The braces initialise the fields that are not set below, so none holds a stray value.
        TbdSettings settings{};
        settings.iDefaultLevel = TBDOL_INFORMATION;
        settings.bTbdctAllFunctions = true;
        settings.bTbctInfo = true;
        settings.iMaxLogSize = 0x7fffffff;
        settings.bMainModuleOnly = true;
        TbdStart(L"WEXAL.txt", L"WEXAL", true, &settings, nullptr);
    }
    ~Logger() {
        // Stop the log before its folder is removed.
        TbdStop();
        std::filesystem::remove_all(g_folder);
    }
};

// The first call starts the log and later calls return the same one; its destructor runs after
// main returns.
Logger& TheLogger() {
    static Logger logger;
    return logger;
}

// Takes three arguments in order: the 0u, -71 and band name that each benchmark passes.
constexpr const wchar_t* kMessage = L"GetSignalStrength: rCode = %u, RSSI %d dBm, band %s";

void BM_TracePassingLine(benchmark::State& state) {
    TheLogger();
    for (auto _ : state) TbdTrace(TBCT_INFO, TBDML_INFORMATION, kMessage, 0u, -71, L"LTE B3");
    state.SetItemsProcessed(state.iterations());
}

// Differs from the passing line only in its first argument, TBCT_READ, so the gap between the two
// figures is the work the filter saves.
void BM_TraceDroppedByFilter(benchmark::State& state) {
    TheLogger();
    for (auto _ : state) TbdTrace(TBCT_READ, TBDML_INFORMATION, kMessage, 0u, -71, L"LTE B3");
    state.SetItemsProcessed(state.iterations());
}

// This body runs in each of the eight threads, all tracing into the one log. Every thread reports
// its own iterations and the library sums them into the rate.
void BM_TracePassingLineEightThreads(benchmark::State& state) {
    TheLogger();
    for (auto _ : state) TbdTrace(TBCT_INFO, TBDML_INFORMATION, kMessage, 0u, -71, L"LTE B3");
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_TracePassingLine);
BENCHMARK(BM_TraceDroppedByFilter);
// UseRealTime bases the rate on wall time, so time that threads spend waiting for each other
// counts.
BENCHMARK(BM_TracePassingLineEightThreads)->Threads(8)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // Starts the log before any benchmark, so that its setup falls outside the timed loops.
    TheLogger();
    // Five repetitions and their medians unless the caller chooses otherwise.
    std::vector<char*> args(argv, argv + argc);
    // Writable arrays, because the argument list holds char pointers; they live until main ends.
    char repetitions[] = "--benchmark_repetitions=5";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    // Only the program's name was given, so the list grows from one entry to three. A single
    // argument from the caller turns both defaults off.
    if (argc == 1) {
        args.push_back(repetitions);
        args.push_back(aggregates);
    }
    int count = static_cast<int>(args.size());
    // Initialize takes out the flags it knows and lowers the count to match, hence the pointer to
    // a local copy.
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
