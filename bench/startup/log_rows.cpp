#include "log_rows.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/toolbox/tbd_platform.h"
#include "common/toolbox/tbd_state.h"
#include "common/toolbox/toolboxdebug.h"
#include "frontend/log_settings.h"
#include "platform/registry.h"
#include "platform/system_ports.h"

namespace bench {
namespace {

double NowNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// The tool's ports for the logger, alive from before the start to after the stop.
struct LoggerPorts {
    wexal::platform::SystemClock clock;
    std::unique_ptr<wexal::platform::Registry> registry = wexal::platform::CreateRegistry();
    wexal::platform::LogPorts ports = wexal::platform::CreateLogPorts();
    LoggerPorts() { TbdSetPlatform(TbdPlatformFrom(ports, &clock, registry.get())); }
};

// The run's own settings record; the size limit is lifted for the line row
// so a replacement of the full log does not land inside one round.
void StartLogger(bool unlimitedSize) {
    TbdSettings settings = wexal::frontend::WexalLogSettings();
    if (unlimitedSize) settings.iMaxLogSize = 0x7fffffff;
    TbdStart(L"WEXAL.txt", L"WEXAL", true, &settings, nullptr);
}

// A line of the signal-strength kind the tool writes while sampling.
void TraceOneLine() { TbdTrace(TBCT_INFO, TBDML_INFORMATION, L"GetSignalStrength: rCode = %u, RSSI %d dBm, band %s", 0u, -71, L"LTE B3"); }

std::uintmax_t FileSize(const std::wstring& path) { return std::filesystem::file_size(std::filesystem::path(path)); }

void FillWithEarlierLogs(const std::filesystem::path& folder, int count) {
    std::filesystem::create_directories(folder);
    static const char kText[] = "\r\n======= WEXAL - =======\r\nearlier run\r\n";
    for (int i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "WEXAL 2025-%02d-%02d_%02d.%02d.%02d.%03d.txt", 1 + i / 1000 % 12,
                      1 + i / 100 % 28, i / 10 % 24, i % 60, i / 60 % 60, i % 1000);
        const int fd = ::open((folder / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) continue;
        if (::write(fd, kText, sizeof kText - 1) < 0) std::perror("write");
        ::close(fd);
    }
}

size_t CountFiles(const std::filesystem::path& folder) {
    size_t count = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) count += entry.is_regular_file();
    return count;
}

}  // namespace

LineCosts MeasureLogLine(const std::filesystem::path& logFolder, int rounds, int linesPerRound) {
    LoggerPorts ports;
    StartLogger(true);
    LineCosts costs;
    const std::wstring logPath = TbdGetState().szLogFilePath;
    // The file grows by exactly one line: the plain write moves as many bytes.
    const auto before = FileSize(logPath);
    TraceOneLine();
    costs.lineBytes = static_cast<size_t>(FileSize(logPath) - before);

    const std::string plainPath = (logFolder / "plain.txt").string();
    const int fd = ::open(plainPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const std::string line(costs.lineBytes, 'x');
    std::vector<double> trace;
    std::vector<double> plain;
    for (int round = 0; round < rounds; ++round) {
        double start = NowNanoseconds();
        for (int i = 0; i < linesPerRound; ++i) TraceOneLine();
        trace.push_back((NowNanoseconds() - start) / linesPerRound);
        start = NowNanoseconds();
        for (int i = 0; i < linesPerRound; ++i) {
            ::lseek(fd, 0, SEEK_END);
            if (::write(fd, line.data(), line.size()) < 0) std::perror("write");
        }
        plain.push_back((NowNanoseconds() - start) / linesPerRound);
    }
    ::close(fd);
    TbdStop();
    std::filesystem::remove(plainPath);
    costs.trace = Summarize(trace);
    costs.plain = Summarize(plain);
    return costs;
}

Summary MeasureLoggerStart(const std::filesystem::path& logFolder, int earlierLogs, int rounds, size_t* filesLeft) {
    std::vector<double> samples;
    for (int round = 0; round < rounds; ++round) {
        std::filesystem::remove_all(logFolder);
        FillWithEarlierLogs(logFolder, earlierLogs);
        LoggerPorts ports;
        const double start = NowNanoseconds();
        StartLogger(false);
        samples.push_back((NowNanoseconds() - start) / 1e6);
        TbdStop();
        *filesLeft = CountFiles(logFolder);
    }
    std::filesystem::remove_all(logFolder);
    return Summarize(samples);
}

}  // namespace bench
