// Cost of the diagnostic log, against the floor of a plain lseek+write of a
// line of the same length. Run: build/bench/bench/logger/bench_logger
// Prints lines/s for a passing TbdTrace to the log file, the plain write,
// their ratio, a call the filter drops, and eight threads at once.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/toolbox/tbd_platform.h"
#include "common/toolbox/tbd_state.h"
#include "common/toolbox/toolboxdebug.h"
#include "platform/system_ports.h"

namespace {

// The line TbdTrace writes for the message below is this long (timestamp,
// thread ID, prefix, text, line end), so the plain write moves the same bytes.
size_t g_lineLength = 0;
std::filesystem::path g_folder;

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

struct Logger {
    wexal::platform::SystemClock clock;
    NoRegistry registry;
    wexal::platform::LogPorts ports = wexal::platform::CreateLogPorts();

    Logger() {
        g_folder = std::filesystem::temp_directory_path() / ("wexal-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(g_folder);
        ::setenv("WEXAL_COMMON_APPDATA", g_folder.c_str(), 1);
        TbdSetPlatform(TbdPlatformFrom(ports, &clock, &registry));
        TbdSettings settings{};
        settings.iDefaultLevel = TBDOL_INFORMATION;
        settings.bTbdctAllFunctions = true;
        settings.bTbctInfo = true;
        settings.iMaxLogSize = 0x7fffffff;
        settings.bMainModuleOnly = true;
        TbdStart(L"WEXAL.txt", L"WEXAL", true, &settings, nullptr);
    }
    ~Logger() {
        TbdStop();
        std::filesystem::remove_all(g_folder);
    }
};

Logger& TheLogger() {
    static Logger logger;
    return logger;
}

constexpr const wchar_t* kMessage = L"GetSignalStrength: rCode = %u, RSSI %d dBm, band %s";

void BM_TracePassingLine(benchmark::State& state) {
    TheLogger();
    for (auto _ : state) TbdTrace(TBCT_INFO, TBDML_INFORMATION, kMessage, 0u, -71, L"LTE B3");
    state.SetItemsProcessed(state.iterations());
}

void BM_PlainSeekAndWrite(benchmark::State& state) {
    TheLogger();
    const std::string path = (g_folder / "plain.txt").string();
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string line(g_lineLength, 'x');
    for (auto _ : state) {
        ::lseek(fd, 0, SEEK_END);
        benchmark::DoNotOptimize(::write(fd, line.data(), line.size()));
    }
    ::close(fd);
    state.SetItemsProcessed(state.iterations());
}

void BM_TraceDroppedByFilter(benchmark::State& state) {
    TheLogger();
    for (auto _ : state) TbdTrace(TBCT_READ, TBDML_INFORMATION, kMessage, 0u, -71, L"LTE B3");
    state.SetItemsProcessed(state.iterations());
}

void BM_TracePassingLineEightThreads(benchmark::State& state) {
    TheLogger();
    for (auto _ : state) TbdTrace(TBCT_INFO, TBDML_INFORMATION, kMessage, 0u, -71, L"LTE B3");
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_TracePassingLine);
BENCHMARK(BM_PlainSeekAndWrite);
BENCHMARK(BM_TraceDroppedByFilter);
BENCHMARK(BM_TracePassingLineEightThreads)->Threads(8)->UseRealTime();

// Collects the rates so the ratio can be printed after the run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            const auto items = run.counters.find("items_per_second");
            if (items == run.counters.end()) continue;
            // With repetitions the median stands for the run; the machine's other load moves single runs.
            const std::string name = run.benchmark_name();
            if (name == "BM_TracePassingLine" || name == "BM_TracePassingLine_median") trace_ = items->second;
            if (name == "BM_PlainSeekAndWrite" || name == "BM_PlainSeekAndWrite_median") plain_ = items->second;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        if (trace_ > 0 && plain_ > 0) {
            std::printf("\nline length %zu bytes\nTbdTrace passing line: %.0f lines/s\nplain lseek+write:     %.0f lines/s\n"
                        "cost ratio (TbdTrace / plain write): %.2fx (target <= 1.3x)\n",
                        g_lineLength, static_cast<double>(trace_), static_cast<double>(plain_),
                        static_cast<double>(plain_) / static_cast<double>(trace_));
        }
    }

private:
    double trace_ = 0;
    double plain_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    TheLogger();
    // Measure the real line once: the file grows by exactly one line.
    const std::wstring path = TbdGetState().szLogFilePath;
    const auto before = std::filesystem::file_size(std::filesystem::path(path));
    TbdTrace(TBCT_INFO, TBDML_INFORMATION, kMessage, 0u, -71, L"LTE B3");
    g_lineLength = static_cast<size_t>(std::filesystem::file_size(std::filesystem::path(path)) - before);

    // Five repetitions and their medians unless the caller chooses otherwise.
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=5";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    if (argc == 1) {
        args.push_back(repetitions);
        args.push_back(aggregates);
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
