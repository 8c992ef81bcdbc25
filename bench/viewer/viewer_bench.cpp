// wexal-report over the reports of a shift. Run:
//   build/bench/bench/viewer/bench_viewer [rounds]
// Writes 1,000 XML reports as the tool writes them (identity block, a
// minute of LTE samples with a GSM reading in every fourth, an FTM sweep of
// 2 antennas x 6 channels x 2 bandwidths, every fifth report with a
// threshold), then times the whole program making one page of them
// (target: under 2 s), min/median/max over the rounds, with the machine's
// load; then the same reports in the JSON form. Then the page's size for
// 250, 500 and 1,000 reports, whose bytes per report should stay the same.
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
    xml +=
        "\t<DeviceConfiguration>\r\n\t\t<ModelID>QW7411</ModelID>\r\n\t\t<Manufacturer>Velmaro</Manufacturer>\r\n"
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
                xml += "\t<SingnalStrengthFTM Antenna=\"" + std::to_string(antenna) +
                       "\" Mode=\"3\" Band=\"2\" Channel=\"" + std::to_string(channel) + "\" Bandwidth=\"" +
                       std::to_string(bandwidth) + "\">" +
                       (verdicts ? (level <= -55 ? "Pass" : "Fail") : std::to_string(level)) +
                       "</SingnalStrengthFTM>\r\n";
            }
        }
    }
    return xml + "</WWANDevice>";
}

// The same report as the JSON of "-json" writes it.
std::string JsonReport(int index) {
    auto dateTime = [&](int second) {
        char text[40];
        std::snprintf(text, sizeof text, "\"2026-12-31T%02d:%02d:%02d+00:00\"", 6 + index / 120, index % 60,
                      second % 60);
        return std::string(text);
    };
    std::string json = "{\n  \"report\": \"wexal\",\n  \"formatVersion\": 1,\n";
    json += "  \"tool\": {\"name\": \"WEXAL\", \"version\": \"1.0.0\", \"target\": \"linux-x86_64\"},\n";
    json += "  \"modemLibrary\": \"libwexal-simmodem.so\",\n  \"dateTime\": " + dateTime(index) + ",\n";
    json +=
        "  \"computer\": {\"manufacturer\": \"Contoso\", \"model\": \"Book 14 G" + std::to_string(index % 7) + "\"},\n";
    json +=
        "  \"deviceConfiguration\": {\"result\": \"ok\", \"errorCode\": null, \"modelId\": \"QW7411\", "
        "\"manufacturer\": \"Velmaro\", \"voiceNumber\": null, \"hardwareRevision\": \"1.0\", \"connectionType\": "
        "null, "
        "\"usbComposition\": null, \"firmwareVersion\": null, \"bootVersion\": null, \"priVersion\": null, "
        "\"carrier\": \"AT&T\", \"carrierId\": 4, \"firmwareId\": 1, \"gpsCapability\": true, \"region\": 1, "
        "\"technology\": \"LTE\", \"technologyId\": 3},\n";
    json += "  \"imei\": {\"result\": \"ok\", \"errorCode\": null, \"value\": \"3590720612" +
            std::to_string(10000 + index) + "\"},\n";
    json += "  \"iccid\": {\"result\": \"ok\", \"errorCode\": null, \"value\": \"89014103211118" +
            std::to_string(100000 + index) + "\"},\n";
    json += "  \"signalStrength\": {\"requestedSamples\": 60, \"samples\": [\n";
    for (int s = 0; s < 60; ++s) {
        const int wobble = (s * 7 + index) % 11;
        json +=
            "    {\"result\": \"ok\", \"errorCode\": null, \"dateTime\": " + dateTime(index + s) +
            ", \"lte\": {\"rssi\": " + std::to_string(-58 - wobble) + ", \"rsrp\": " + std::to_string(-88 - wobble) +
            ", \"rsrq\": " + std::to_string(-7 - wobble / 3) + ", \"snr\": " + std::to_string(15 - wobble) +
            "}, \"gsm\": " + (s % 4 == 0 ? "{\"rssi\": " + std::to_string(-70 - wobble) + "}" : std::string("null")) +
            ", \"wcdma\": null, \"cdma\": null, \"hdr\": null}" + (s < 59 ? ",\n" : "\n");
    }
    json +=
        "  ]},\n  \"ftmSweep\": {\"enteredFtm\": true, \"leftFtm\": true, \"thresholdDbm\": -55, \"measurements\": [\n";
    bool first = true;
    for (int antenna = 0; antenna < 2; ++antenna) {
        for (int channel : {850, 900, 950, 1000, 1050, 1100}) {
            for (int bandwidth : {2, 4}) {
                const int level = -50 - antenna * 4 - (channel / 50 + bandwidth + index) % 9;
                json += std::string(first ? "" : ",\n") + "    {\"antenna\": " + std::to_string(antenna) +
                        ", \"mode\": 3, \"band\": 2, \"channel\": " + std::to_string(channel) +
                        ", \"bandwidth\": " + std::to_string(bandwidth) +
                        ", \"result\": \"ok\", \"errorCode\": null, \"levelDbm\": " + std::to_string(level) +
                        ", \"verdict\": \"" + (level <= -55 ? "pass" : "fail") + "\", \"dateTime\": null}";
                first = false;
            }
        }
    }
    return json + "\n  ]}\n}\n";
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

struct Shift {
    std::vector<std::string> names;
    size_t bytes = 0;
};

Shift WriteShift(const fs::path& folder, const char* extension, std::string (*make)(int)) {
    Shift shift;
    fs::create_directories(folder);
    for (int i = 0; i < 1000; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "station-%04d.%s", i, extension);
        const std::string text = make(i);
        shift.bytes += text.size();
        std::ofstream(folder / name, std::ios::binary) << text;
        shift.names.push_back((folder / name).string());
    }
    return shift;
}

// Whole runs over the folder; false when a run fails.
bool TimeShift(const char* form, const fs::path& folder, const Shift& shift, const std::string& page, int rounds) {
    std::vector<double> times;
    for (int r = 0; r < rounds; ++r) {
        const double seconds = RunSeconds({WEXAL_REPORT_BINARY, "-o", page, folder.string()});
        if (seconds < 0) {
            std::fprintf(stderr, "bench_viewer: wexal-report failed\n");
            return false;
        }
        times.push_back(seconds);
    }
    std::sort(times.begin(), times.end());
    std::printf("wexal-report, 1000 %s reports (%.1f MB) into one page, whole run, %d rounds (load %s)\n", form,
                shift.bytes / 1e6, rounds, Load().c_str());
    std::printf("  min %.3f s  median %.3f s  max %.3f s  (target: under 2 s)\n", times.front(),
                times[times.size() / 2], times.back());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const fs::path folder = fs::temp_directory_path() / ("wexal-bench-viewer-" + std::to_string(getpid()));
    const Shift xml = WriteShift(folder / "xml", "xml", Report);
    const Shift json = WriteShift(folder / "json", "json", JsonReport);
    const std::string page = (folder / "page.html").string();
    if (!TimeShift("XML", folder / "xml", xml, page, rounds) ||
        !TimeShift("JSON", folder / "json", json, page, rounds)) {
        return 1;
    }

    std::printf("page size as the reports grow (XML)\n");
    for (size_t count : {250u, 500u, 1000u}) {
        std::vector<std::string> command = {WEXAL_REPORT_BINARY, "-o", page};
        command.insert(command.end(), xml.names.begin(), xml.names.begin() + static_cast<long>(count));
        if (RunSeconds(command) < 0) return 1;
        const auto bytes = fs::file_size(page);
        std::printf("  %4zu reports: %10ju bytes, %7.0f bytes per report\n", count, static_cast<uintmax_t>(bytes),
                    static_cast<double>(bytes) / static_cast<double>(count));
    }
    fs::remove_all(folder);
    return 0;
}
