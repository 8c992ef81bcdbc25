// The tool's speed where users feel it, every figure a ratio against an
// anchor measured in the same run on the same machine:
//   a passing log line vs a plain lseek+write of the same bytes,
//   `wexal -smbios` vs `dmidecode -s system-manufacturer` on one recorded table,
//   `wexal ?` vs /bin/true, and the log's file steps alone vs /bin/true (the floor under it),
//   the logger's start with 10,000 earlier logs in its folder.
// Run: build/bench/bench/startup/bench_startup [rounds [wexal [rows]]]   (Release build: the bench preset)
// rows picks some of line, smbios, usage, floor, start (e.g. "usage,floor"); all by default.
#include <stdio.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "child_runs.h"
#include "hermetic_home.h"
#include "log_rows.h"
#include "smbios_fixture.h"
#include "summary.h"

namespace {

constexpr int kRunsPerRound = 20;
constexpr int kLinesPerRound = 20000;
constexpr int kEarlierLogs = 10000;

void PrintLoad() {
    // uptime's own line, so the figures can be read against the machine's load.
    if (FILE* uptime = ::popen("uptime", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, uptime)) std::printf("load: %s", line);
        ::pclose(uptime);
    }
}

// Alternates the two programs run by run, so a change in the machine's load
// falls on both; each round's figure is its mean run time.
bool TimePair(const bench::Command& subject, const bench::Command& anchor, const std::vector<std::string>& environment,
              int rounds, bench::Summary* subjectSummary, bench::Summary* anchorSummary) {
    std::vector<double> subjectRounds;
    std::vector<double> anchorRounds;
    // One unmeasured run each fills the page cache.
    if (bench::TimeOneRun(subject, environment) < 0 || bench::TimeOneRun(anchor, environment) < 0) return false;
    for (int round = 0; round < rounds; ++round) {
        double subjectTotal = 0;
        double anchorTotal = 0;
        for (int run = 0; run < kRunsPerRound; ++run) {
            const double a = bench::TimeOneRun(subject, environment);
            const double b = bench::TimeOneRun(anchor, environment);
            if (a < 0 || b < 0) return false;
            subjectTotal += a;
            anchorTotal += b;
        }
        subjectRounds.push_back(subjectTotal / kRunsPerRound);
        anchorRounds.push_back(anchorTotal / kRunsPerRound);
    }
    *subjectSummary = bench::Summarize(subjectRounds);
    *anchorSummary = bench::Summarize(anchorRounds);
    return true;
}

void LogLineRow(const bench::HermeticHome& home, int rounds) {
    const bench::LineCosts costs = bench::MeasureLogLine(home.LogFolder(), rounds, kLinesPerRound);
    bench::PrintRow("passing TbdTrace line (" + std::to_string(costs.lineBytes) + " bytes, 1 thread)", "ns/line",
                    costs.trace, "plain lseek+write of the same bytes", costs.plain, 1.3);
}

void SmbiosRow(const bench::HermeticHome& home, const std::string& wexal, int rounds) {
    const std::string dmidecode = bench::FindProgram("dmidecode", {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
    bench::SmbiosFixture fixture;
    std::string reason;
    if (dmidecode.empty()) reason = "dmidecode is not installed";
    if (reason.empty()) {
        bench::PrepareSmbiosFixture(WEXAL_SHARED_DATA, home.Sysfs(), home.root() / "table.bin", &fixture, &reason);
    }
    if (!reason.empty()) {
        std::printf("wexal -smbios vs dmidecode: skipped (%s)\n\n", reason.c_str());
        return;
    }
    const auto environment = home.ChildEnvironment();
    const bench::Command subject{wexal, {"-smbios"}};
    const bench::Command anchor{dmidecode, {"--from-dump", fixture.dumpFile.string(), "-s", "system-manufacturer"}};
    // Both must have read the table: the tool's report holds dmidecode's answer.
    std::string manufacturer = bench::CaptureOutput(anchor, environment);
    while (!manufacturer.empty() && (manufacturer.back() == '\n' || manufacturer.back() == ' ')) manufacturer.pop_back();
    if (manufacturer.empty() || bench::CaptureOutput(subject, environment).find(manufacturer) == std::string::npos) {
        std::printf("wexal -smbios vs dmidecode: skipped (the tool did not report \"%s\")\n\n", manufacturer.c_str());
        return;
    }
    bench::Summary tool;
    bench::Summary reference;
    if (!TimePair(subject, anchor, environment, rounds, &tool, &reference)) {
        std::printf("wexal -smbios vs dmidecode: skipped (a run failed)\n\n");
        return;
    }
    bench::PrintRow("wexal -smbios (" + fixture.machine + ")", "ms/run", tool,
                    "dmidecode -s system-manufacturer (same table)", reference, 1.2);
}

void UsageRow(const bench::HermeticHome& home, const std::string& wexal, int rounds) {
    bench::Summary tool;
    bench::Summary reference;
    if (!TimePair({wexal, {"?"}}, {"/bin/true", {}}, home.ChildEnvironment(), rounds, &tool, &reference)) {
        std::printf("wexal ? vs /bin/true: skipped (a run failed)\n\n");
        return;
    }
    bench::PrintRow("wexal ?", "ms/run", tool, "/bin/true", reference, 1.5);
}

// What a logged run stands on, each against the same anchor: a C program
// that takes only the log's file steps of a run (log_floor.c), and the tool
// itself when it finds no log folder (its start, settings aside, and the
// usage text).
void FloorRows(const bench::HermeticHome& home, const std::string& wexal, int rounds) {
    bench::Summary floor;
    bench::Summary reference;
    if (!TimePair({LOG_FLOOR_PATH, {}}, {"/bin/true", {}}, home.ChildEnvironment(), rounds, &floor, &reference)) {
        std::printf("log file steps alone vs /bin/true: skipped (a run failed)\n\n");
        return;
    }
    bench::PrintRow("log file steps alone (bench_log_floor)", "ms/run", floor, "/bin/true", reference, 1.5);

    // A regular file where the application data folder should be: no log folder.
    std::vector<std::string> environment = home.ChildEnvironment();
    const std::string notAFolder = (home.root() / "not-a-folder").string();
    std::ofstream(notAFolder) << "a file\n";
    for (auto& entry : environment) {
        if (entry.rfind("WEXAL_COMMON_APPDATA=", 0) == 0) entry = "WEXAL_COMMON_APPDATA=" + notAFolder + "/none";
    }
    bench::Summary bare;
    if (!TimePair({wexal, {"?"}}, {"/bin/true", {}}, environment, rounds, &bare, &reference)) {
        std::printf("wexal ? without a log folder vs /bin/true: skipped (a run failed)\n\n");
        return;
    }
    bench::PrintRow("wexal ? without a log folder", "ms/run", bare, "/bin/true", reference, 1.5);
}

void LoggerStartRow(const bench::HermeticHome& home, int rounds) {
    size_t filesLeft = 0;
    const bench::Summary start = bench::MeasureLoggerStart(home.LogFolder(), kEarlierLogs, rounds, &filesLeft);
    bench::PrintSingle("logger start, " + std::to_string(kEarlierLogs) + " earlier logs in the folder", "ms", start,
                       "<= 50 ms (" + std::to_string(filesLeft) + " files left in the log folder after the start)");
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
    const std::string wexal = argc > 2 && *argv[2] ? argv[2] : WEXAL_TOOL_PATH;
    const std::string rows = argc > 3 ? argv[3] : "line,smbios,usage,floor,start";
    const auto wanted = [&rows](const char* row) { return rows.find(row) != std::string::npos; };
    if (rounds <= 0) {
        std::fprintf(stderr, "usage: %s [rounds [wexal [rows]]]\n", argv[0]);
        return 2;
    }
    bench::HermeticHome home;
    home.ApplyToThisProcess();
    PrintLoad();
    std::printf("%d rounds; tool %s\n\n%-44s %10s %10s %10s\n", rounds, wexal.c_str(), "figure", "min", "median",
                "max");
    std::fflush(stdout);
    if (wanted("line")) LogLineRow(home, rounds);
    std::fflush(stdout);
    if (wanted("smbios")) SmbiosRow(home, wexal, rounds);
    std::fflush(stdout);
    if (wanted("usage")) UsageRow(home, wexal, rounds);
    std::fflush(stdout);
    if (wanted("floor")) FloorRows(home, wexal, rounds);
    std::fflush(stdout);
    // Each round fills the folder anew and takes a second before the sweep is fast.
    if (wanted("start")) LoggerStartRow(home, rounds > 5 ? 5 : rounds);
    PrintLoad();
    return 0;
}
