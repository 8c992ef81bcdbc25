// wexal-report over the reports of a shift. Run:
//   build/bench/bench/viewer/bench_viewer [rounds]
// Writes 1,000 XML reports as the tool writes them (identity block, a
// minute of LTE samples with a GSM reading in every fourth, an FTM sweep of
// 2 antennas x 6 channels x 2 bandwidths, every fifth report with a
// threshold), then times the whole program making one page of them
// (target: under 2 s), min/median/max over the rounds, with the machine's
// load. Then the page's size for 250, 500 and 1,000 reports, whose bytes
// per report should stay the same.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Report(int index) {
    const int second0 = index % 60;
    std::string xml = "<?xml version=\"1.0\"?>\r\n<WWANDevice>\r\n";
    xml += "\t<DataTime>2026/12/31 " + std::to_string(6 + index / 120) + ":" + std::to_string(index % 60) + ":" +
           std::to_string(second0) + "</DataTime>\r\n";
    xml += "\t<Computer>\r\n\t\t<Manufacturer>Contoso</Manufacturer>\r\n\t\t<Model>Book 14 G" +
           std::to_string(index % 7) + "</Model>\r\n\t</Computer>\r\n";
    xml += "\t<DeviceConfiguration>\r\n\t\t<ModelID>QW7411</ModelID>\r\n\t\t<Manufacturer>Velmaro</Manufacturer>\r\n"
           "\t\t<HardwareRevision>1.0</HardwareRevision>\r\n\t\t<Carrier>AT&amp;T</Carrier>\r\n"
           "\t\t<FirmwareId>1</FirmwareId>\r\n\t\t<GPSCapability>Yes</GPSCapability>\r\n\t\t<Region>1</Region>\r\n"
           "\t\t<Technology>LTE</Technology>\r\n\t</DeviceConfiguration>\r\n";
    xml += "\t<IMEI>3590720612" + std::to_string(10000 + index) + "</IMEI>\r\n";
    xml += "\t<ICCID>89014103211118" + std::to_string(100000 + index) + "</ICCID>\r\n";
    xml += "\t<SingnalStrengths>\r\n";
    for (int s = 0; s < 60; ++s) {
        const int wobble = (s * 7 + index) % 11;
        xml += "\t\t<SS LTERssi=\"" + std::to_string(-58 - wobble) + "\" LteRsrp=\"" + std::to_string(-88 - wobble) +
               "\" LteRsrq=\"" + std::to_string(-7 - wobble / 3) + "\" LteSnr=\"" + std::to_string(15 - wobble) +
               "\"/>\r\n";
        if (s % 4 == 0) xml += "\t\t<SS GsmRssi=\"" + std::to_string(-70 - wobble) + "\"/>\r\n";
    }
    xml += "\n\t</SingnalStrengths>\r\n";
    const bool verdicts = index % 5 == 0;
    for (int antenna = 0; antenna < 2; ++antenna) {
        for (int channel : {850, 900, 950, 1000, 1050, 1100}) {
            for (int bandwidth : {2, 4}) {
                const int level = -50 - antenna * 4 - (channel / 50 + bandwidth + index) % 9;
                xml += "\t<SingnalStrengthFTM Antenna=\"" + std::to_string(antenna) + "\" Mode=\"3\" Band=\"2\" Channel=\"" +
                       std::to_string(channel) + "\" Bandwidth=\"" + std::to_string(bandwidth) + "\">" +
                       (verdicts ? (level <= -55 ? "Pass" : "Fail") : std::to_string(level)) + "</SingnalStrengthFTM>\r\n";
            }
        }
    }
    return xml + "</WWANDevice>";
}

double RunSeconds(const std::vector<std::string>& argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> cargv;
    for (const auto& arg : argv) cargv.push_back(const_cast<char*>(arg.c_str()));
    cargv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    if (posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), environ) != 0) return -1;
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

std::string Load() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const fs::path folder = fs::temp_directory_path() / ("wexal-bench-viewer-" + std::to_string(getpid()));
    fs::create_directories(folder / "shift");
    std::vector<std::string> names;
    size_t reportBytes = 0;
    for (int i = 0; i < 1000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "station-%04d.xml", i);
        const std::string xml = Report(i);
        reportBytes += xml.size();
        std::ofstream(folder / "shift" / name, std::ios::binary) << xml;
        names.push_back((folder / "shift" / name).string());
    }
    const std::string page = (folder / "page.html").string();

    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        const double seconds = RunSeconds({WEXAL_REPORT_BINARY, "-o", page, (folder / "shift").string()});
        if (seconds < 0) {
            std::fprintf(stderr, "bench_viewer: wexal-report failed\n");
            return 1;
        }
        times.push_back(seconds);
    }
    std::sort(times.begin(), times.end());
    std::printf("wexal-report, 1000 XML reports (%.1f MB) into one page, whole run, %d rounds (load %s)\n",
                reportBytes / 1e6, rounds, Load().c_str());
    std::printf("  min %.3f s  median %.3f s  max %.3f s  (target: under 2 s)\n", times.front(),
                times[times.size() / 2], times.back());

    std::printf("page size as the reports grow\n");
    for (size_t count : {250u, 500u, 1000u}) {
        std::vector<std::string> command = {WEXAL_REPORT_BINARY, "-o", page};
        command.insert(command.end(), names.begin(), names.begin() + static_cast<long>(count));
        if (RunSeconds(command) < 0) return 1;
        const auto bytes = fs::file_size(page);
        std::printf("  %4zu reports: %10ju bytes, %7.0f bytes per report\n", count, static_cast<uintmax_t>(bytes),
                    static_cast<double>(bytes) / static_cast<double>(count));
    }
    fs::remove_all(folder);
    return 0;
}
