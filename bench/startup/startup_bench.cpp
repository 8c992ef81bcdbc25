// The tool's speed where users feel it, each row the tool against an anchor
// taken in turns with it, in one run on one machine:
//   line    a passing log line vs one plain write of the same bytes (<= 1.3x)
//   smbios  `wexal -smbios` vs `dmidecode -s system-manufacturer`, one recorded table (<= 1.3x)
//   usage   `wexal ?` vs bench_log_floor, the log's file steps alone (<= 1.3x)
//   logs    the whole `wexal ?` run with 10,000 earlier logs in its folder vs
//           bench_log_floor making the same moves and deletions (<= 1.1x)
// Run: build/bench/bench/startup/bench_startup [turns [wexal [rows]]]   (Release build: the bench preset)
// rows picks some of line, smbios, usage, logs (e.g. "usage,logs"); all by default.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "child_runs.h"
#include "hermetic_home.h"
#include "load.h"
#include "log_rows.h"
#include "smbios_fixture.h"
#include "turns.h"

namespace {

constexpr int kLinesPerTurn = 5000;
constexpr int kEarlierLogs = 10000;
constexpr size_t kArchivedLogs = 20;

// One whole run of the program as a sample: its time in milliseconds.
bench::Measure Timed(const bench::Command& command, const std::vector<std::string>& environment) {
    return [command, environment]() -> std::optional<double> {
        const auto run = bench::RunOnce(command, environment);
        if (!run) return std::nullopt;
        return run->milliseconds;
    };
}

void LineRow(const bench::HermeticHome& home, int turns) {
    const bench::LineCosts line = bench::MeasureLogLine(home.LogFolder(), turns * 4, kLinesPerTurn);
    bench::PrintComparison({"passing log line vs one plain write of the same bytes",
                            "TbdTrace, " + std::to_string(line.lineBytes) + " bytes, 1 thread",
                            "write() of as many bytes, O_APPEND", "ns/line", 1.3},
                           line.costs, turns * 4);
}

void SmbiosRow(const bench::HermeticHome& home, const std::string& wexal, int turns) {
    const std::string title = "wexal -smbios vs dmidecode -s system-manufacturer, same table";
    const std::string dmidecode = bench::FindProgram("dmidecode", {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
    bench::SmbiosFixture fixture;
    std::string reason;
    if (dmidecode.empty()) reason = "dmidecode is not installed";
    if (reason.empty()) {
        bench::PrepareSmbiosFixture(WEXAL_SHARED_DATA, home.Sysfs(), home.root() / "table.bin", &fixture, &reason);
    }
    if (!reason.empty()) return bench::PrintSkipped(title, reason);
    const auto environment = home.ChildEnvironment();
    const bench::Command subject{wexal, {"-smbios"}};
    const bench::Command anchor{dmidecode, {"--from-dump", fixture.dumpFile.string(), "-s", "system-manufacturer"}};
    // Both must have read the table: the tool's report holds dmidecode's answer.
    std::string manufacturer = bench::CaptureOutput(anchor, environment);
    while (!manufacturer.empty() && (manufacturer.back() == '\n' || manufacturer.back() == ' ')) manufacturer.pop_back();
    if (manufacturer.empty() || bench::CaptureOutput(subject, environment).find(manufacturer) == std::string::npos) {
        return bench::PrintSkipped(title, "the tool did not report \"" + manufacturer + "\"");
    }
    bench::PrintComparison({title, "wexal -smbios (" + fixture.machine + ")", "dmidecode -s system-manufacturer",
                            "ms/run", 1.3},
                           bench::TakeTurns(Timed(subject, environment), Timed(anchor, environment), turns), turns);
}

void UsageRow(const bench::HermeticHome& home, const std::string& wexal, int turns) {
    const auto environment = home.ChildEnvironment();
    bench::PrintComparison({"wexal ? vs bench_log_floor", "wexal ?", "bench_log_floor (the log's file steps alone)",
                            "ms/run", 1.3},
                           bench::TakeTurns(Timed({wexal, {"?"}}, environment), Timed({LOG_FLOOR_PATH, {}}, environment),
                                            turns),
                           turns);
}

// Each sample starts from a folder of 10,000 earlier logs, made anew before
// the timed run; the run must leave the newest 20 in the archive and its own log.
bench::Measure WithEarlierLogs(const bench::Command& command, const std::vector<std::string>& environment,
                               const std::filesystem::path& folder) {
    return [command, environment, folder]() -> std::optional<double> {
        bench::FillWithEarlierLogs(folder, kEarlierLogs);
        const auto run = bench::RunOnce(command, environment);
        if (!run || bench::CountFiles(folder) != kArchivedLogs + 1) return std::nullopt;
        return run->milliseconds;
    };
}

void EarlierLogsRow(const bench::HermeticHome& home, const std::string& wexal, int turns) {
    const auto environment = home.ChildEnvironment();
    const std::filesystem::path floorLogs = home.root() / "appdata" / "floor" / "Logs";
    bench::PrintComparison({"whole run, " + std::to_string(kEarlierLogs) + " earlier logs, vs a floor doing the same moves and deletes",
                            "wexal ?", "bench_log_floor", "ms/run", 1.1},
                           bench::TakeTurns(WithEarlierLogs({wexal, {"?"}}, environment, home.LogFolder()),
                                            WithEarlierLogs({LOG_FLOOR_PATH, {}}, environment, floorLogs), turns),
                           turns);
}

}  // namespace

int main(int argc, char** argv) {
    const int turns = argc > 1 ? std::atoi(argv[1]) : 15;
    const std::string wexal = argc > 2 && *argv[2] ? argv[2] : WEXAL_TOOL_PATH;
    const std::string rows = argc > 3 ? argv[3] : "line,smbios,usage,logs";
    const auto wanted = [&rows](const char* row) { return rows.find(row) != std::string::npos; };
    if (turns <= 0) {
        std::fprintf(stderr, "usage: %s [turns [wexal [rows]]]\n", argv[0]);
        return 2;
    }
    bench::HermeticHome home;
    home.ApplyToThisProcess();
    bench::PrintLoad("before");
    std::printf("tool %s\n\n", wexal.c_str());
    if (wanted("line")) LineRow(home, turns);
    if (wanted("smbios")) SmbiosRow(home, wexal, turns);
    if (wanted("usage")) UsageRow(home, wexal, turns);
    // Each turn fills two folders anew: fewer of them.
    if (wanted("logs")) EarlierLogsRow(home, wexal, turns > 5 ? 5 : turns);
    bench::PrintLoad("after");
    return 0;
}
