#include "log_rows.h"

#include <fcntl.h>
#include <sys/stat.h>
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

// A line of the signal-strength kind the tool writes while sampling.
void TraceOneLine() {
    TbdTrace(TBCT_INFO, TBDML_INFORMATION, L"GetSignalStrength: rCode = %u, RSSI %d dBm, band %s", 0u, -71, L"LTE B3");
}

std::uintmax_t FileSize(const std::wstring& path) { return std::filesystem::file_size(std::filesystem::path(path)); }

}  // namespace

LineCosts MeasureLogLine(const std::filesystem::path& logFolder, int turns, int linesPerTurn) {
    LoggerPorts ports;
    // The run's own settings record, the size limit lifted so that no
    // replacement of a full log lands inside a block.
    TbdSettings settings = wexal::frontend::WexalLogSettings();
    settings.iMaxLogSize = 0x7fffffff;
    TbdStart(L"WEXAL.txt", L"WEXAL", true, &settings, nullptr);
    LineCosts result;
    const std::wstring logPath = TbdGetState().szLogFilePath;
    // The file grows by exactly one line: the plain write moves as many bytes.
    const auto before = FileSize(logPath);
    TraceOneLine();
    result.lineBytes = static_cast<size_t>(FileSize(logPath) - before);

    // Opened as the logger opens its file, for appending: one write per line.
    const std::string plainPath = (logFolder / "plain.txt").string();
    const int fd = ::open(plainPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0640);
    const std::string line(result.lineBytes, 'x');
    const Measure logger = [&]() -> std::optional<double> {
        const double start = NowNanoseconds();
        for (int i = 0; i < linesPerTurn; ++i) TraceOneLine();
        return (NowNanoseconds() - start) / linesPerTurn;
    };
    const Measure plain = [&]() -> std::optional<double> {
        const double start = NowNanoseconds();
        for (int i = 0; i < linesPerTurn; ++i) {
            if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return std::nullopt;
        }
        return (NowNanoseconds() - start) / linesPerTurn;
    };
    result.costs = fd >= 0 ? TakeTurns(logger, plain, turns) : Comparison{};
    if (fd >= 0) ::close(fd);
    TbdStop();
    std::filesystem::remove(plainPath);
    return result;
}

void FillWithEarlierLogs(const std::filesystem::path& folder, int count) {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    std::filesystem::create_directories(folder);
    static const char kText[] = "\r\n======= WEXAL - =======\r\nearlier run\r\n";
    for (int i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "WEXAL 2025-%02d-%02d_%02d.%02d.%02d.%03d.txt", 1 + i / 1000 % 12,
                      1 + i / 100 % 28, i / 10 % 24, i % 60, i / 60 % 60, i % 1000);
        const int fd = ::open((folder / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0640);
        if (fd < 0) continue;
        if (::write(fd, kText, sizeof kText - 1) < 0) std::perror("write");
        // One second apart, the oldest first, so the ranking by time is the same for every reader.
        const timespec times[2] = {{1735689600 + i, 0}, {1735689600 + i, 0}};
        ::futimens(fd, times);
        ::close(fd);
    }
}

size_t CountFiles(const std::filesystem::path& folder) {
    size_t count = 0;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored)) {
        count += entry.is_regular_file();
    }
    return count;
}

}  // namespace bench
