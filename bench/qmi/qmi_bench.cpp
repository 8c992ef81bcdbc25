// The tool over QMI and MBIM against libqmi's and libmbim's own clients, whole processes against
// whole processes on the same emulated modem, each row taken in turns:
//   im      `wexal -im` vs `qmicli --device-open-qmi --dms-get-ids` (<= 0.8x)
//   conf    `wexal -conf -im -ic` vs the qmicli calls that read the same
//           fields, one after another (<= 0.5x)
//   rs      `wexal -rs 10`, the time beyond its ten required pauses, vs ten
//           `qmicli --nas-get-signal-info` calls (<= 0.3x)
//   memory  the peak resident memory of `wexal -im` vs `qmicli --dms-get-ids` (<= 1.0x)
//   mbim    the im and conf rows over native MBIM against mbimcli
//           (`--query-device-caps`; then `--query-subscriber-ready-status`)
// Run: build/bench/bench/qmi/bench_qmi [turns [rows [wexal [library]]]]   (Release build: the bench preset)
//
// The sides never overlap: a pseudo-terminal has one reader, and each side
// opens the port and closes it again.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "child_runs.h"
#include "hermetic_home.h"
#include "load.h"
#include "turns.h"

extern char** environ;

namespace {

constexpr int kSignalSamples = 10;
constexpr double kRequiredPausesMs = kSignalSamples * 1000.0;

// The emulator for the whole run, its port path once ready.
class Emulator {
public:
    Emulator(const std::filesystem::path& folder, std::string protocol) {
        pathFile_ = (folder / (protocol + ".path")).string();
        std::string program = WEXAL_QMI_EMULATOR_PATH;
        std::string option = "--path-file";
        std::string protocolOption = "--protocol";
        char* argv[] = {program.data(), protocolOption.data(), protocol.data(), option.data(), pathFile_.data(), nullptr};
        // It prints the port too; the benchmark's table stays alone on stdout.
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        const int spawned = posix_spawn(&pid_, argv[0], &quiet, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&quiet);
        if (spawned != 0) return;
        for (int i = 0; i < 200 && port_.empty(); ++i) {
            std::ifstream(pathFile_) >> port_;
            if (port_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    ~Emulator() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& port() const { return port_; }

private:
    pid_t pid_ = -1;
    std::string pathFile_;
    std::string port_;
};

// The tool and the protocol's own command-line client on one emulated modem.
struct Setup {
    std::string protocol;  // "QMI" or "MBIM"
    std::string wexal;
    std::string client;                       // qmicli or mbimcli
    std::vector<std::string> clientOptions;   // before each request: the port
    std::vector<std::string> toolEnvironment;
    std::vector<std::string> clientEnvironment;

    bench::Command Tool(std::vector<std::string> switches) const { return {wexal, std::move(switches)}; }
    bench::Command Client(const std::string& request) const {
        bench::Command command{client, clientOptions};
        command.arguments.push_back(request);
        return command;
    }
    std::string ClientName() const { return bench::NameOf(client); }
};

bench::Measure Timed(const std::vector<bench::Command>& commands, const std::vector<std::string>& environment,
                     double minus = 0) {
    return [commands, environment, minus]() -> std::optional<double> {
        const auto run = bench::RunInSequence(commands, environment);
        if (!run) return std::nullopt;
        return run->milliseconds - minus;
    };
}

bench::Measure Peak(const bench::Command& command, const std::vector<std::string>& environment) {
    return [command, environment]() -> std::optional<double> {
        const auto run = bench::RunOnce(command, environment);
        if (!run) return std::nullopt;
        return run->peakKilobytes;
    };
}

size_t Occurrences(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    return count;
}

// The IMEI the client reads (qmicli "IMEI: '...'", mbimcli "Device ID: '...'"),
// which the tool's report must hold too: both sides really reached the modem.
std::string ImeiOfClient(const Setup& setup, const std::string& request, const std::string& label) {
    const std::string output = bench::CaptureOutput(setup.Client(request), setup.clientEnvironment);
    const size_t at = output.find(label + ": '");
    if (at == std::string::npos) return std::string();
    const size_t start = at + label.size() + 3;
    const size_t end = output.find('\'', start);
    return end == std::string::npos ? std::string() : output.substr(start, end - start);
}

// What each protocol's client is asked for the tool's reports.
struct Requests {
    std::string imei;                   // -im
    std::vector<std::string> reports;   // -conf -im -ic, one request per client run, in the tool's order
};

void ImRow(const Setup& setup, const Requests& requests, const std::string& imei, int turns, double target) {
    const bench::Command tool = setup.Tool({"-im"});
    const std::string title = "wexal -im vs " + setup.ClientName() + " " + requests.imei + ", same emulated " +
                              setup.protocol + " modem";
    if (bench::CaptureOutput(tool, setup.toolEnvironment).find(imei) == std::string::npos) {
        return bench::PrintSkipped(title, "the tool did not report the IMEI " + imei);
    }
    bench::PrintComparison({title, "wexal -im", setup.ClientName() + " " + requests.imei, "ms/run", target},
                           bench::TakeTurns(Timed({tool}, setup.toolEnvironment),
                                            Timed({setup.Client(requests.imei)}, setup.clientEnvironment), turns),
                           turns);
}

void ConfRow(const Setup& setup, const Requests& requests, const std::string& imei, int turns, double target) {
    const bench::Command tool = setup.Tool({"-conf", "-im", "-ic"});
    const std::string title = "wexal -conf -im -ic vs the " + setup.ClientName() + " calls of the same fields (" +
                              setup.protocol + ")";
    if (bench::CaptureOutput(tool, setup.toolEnvironment).find(imei) == std::string::npos) {
        return bench::PrintSkipped(title, "the tool did not report the IMEI " + imei);
    }
    std::vector<bench::Command> calls;
    for (const std::string& request : requests.reports) calls.push_back(setup.Client(request));
    bench::PrintComparison({title, "wexal -conf -im -ic",
                            std::to_string(calls.size()) + " " + setup.ClientName() + " runs, one after another",
                            "ms/run", target},
                           bench::TakeTurns(Timed({tool}, setup.toolEnvironment), Timed(calls, setup.clientEnvironment),
                                            turns),
                           turns);
}

void SignalRow(const Setup& setup, int turns) {
    const bench::Command tool = setup.Tool({"-rs", std::to_string(kSignalSamples)});
    const std::string title = "wexal -rs 10 beyond its ten pauses vs ten qmicli --nas-get-signal-info";
    const std::string output = bench::CaptureOutput(tool, setup.toolEnvironment);
    if (Occurrences(output, "Rssi==") != static_cast<size_t>(kSignalSamples)) {
        return bench::PrintSkipped(title, "the tool did not print ten signal samples");
    }
    const std::vector<bench::Command> calls(kSignalSamples, setup.Client("--nas-get-signal-info"));
    bench::PrintComparison({title, "wexal -rs 10, less 10 x 1000 ms", "10 x qmicli --nas-get-signal-info", "ms/run", 0.3},
                           bench::TakeTurns(Timed({tool}, setup.toolEnvironment, kRequiredPausesMs),
                                            Timed(calls, setup.clientEnvironment), turns),
                           turns);
}

void MemoryRow(const Setup& setup, int turns) {
    bench::PrintComparison({"peak memory of wexal -im vs qmicli --dms-get-ids", "wexal -im (peak resident set)",
                            "qmicli --device-open-qmi --dms-get-ids", "KiB", 1.0},
                           bench::TakeTurns(Peak(setup.Tool({"-im"}), setup.toolEnvironment),
                                            Peak(setup.Client("--dms-get-ids"), setup.clientEnvironment), turns),
                           turns);
}

// One protocol's side of the benchmark: how the emulator serves it, its
// client, what the client is asked, and where its answer holds the IMEI.
struct Protocol {
    std::string name;      // "QMI" or "MBIM"
    std::string emulated;  // the emulator's --protocol
    std::string client;    // qmicli or mbimcli
    std::vector<std::string> portOptions;  // before the port's path
    Requests requests;
    std::string imeiLabel;
};

// The tool and the client on the emulated modem, and the IMEI the client
// read; an empty reason when both sides can run.
std::string Prepare(const bench::HermeticHome& home, const Emulator& emulator, const std::string& wexal,
                    const std::string& library, const Protocol& protocol, Setup* setup, std::string* imei) {
    const std::string port = emulator.port();
    setup->protocol = protocol.name;
    setup->wexal = wexal;
    setup->client = bench::FindProgram(protocol.client, {"/usr/bin", "/bin", "/usr/local/bin"});
    setup->clientOptions = protocol.portOptions;
    setup->clientOptions.push_back("--device=" + port);
    setup->clientEnvironment = home.ChildEnvironment();
    setup->toolEnvironment = setup->clientEnvironment;
    setup->toolEnvironment.push_back("WEXAL_MODEM_LIBRARY=" + library);
    setup->toolEnvironment.push_back("WEXAL_" + protocol.name + "_DEVICE=" + port);
    if (setup->client.empty()) return protocol.client + " is not installed";
    if (port.empty()) return "the emulator did not start";
    std::printf("emulated %s modem on %s\n\n", protocol.name.c_str(), port.c_str());
    *imei = ImeiOfClient(*setup, protocol.requests.imei, protocol.imeiLabel);
    return imei->empty() ? protocol.client + " read no IMEI from the emulator" : std::string();
}

}  // namespace

int main(int argc, char** argv) {
    const int turns = argc > 1 ? std::atoi(argv[1]) : 15;
    const std::string rows = argc > 2 ? argv[2] : "im,conf,rs,memory,mbim";
    const auto wanted = [&rows](const char* row) { return rows.find(row) != std::string::npos; };
    if (turns <= 0) {
        std::fprintf(stderr, "usage: %s [turns [rows [wexal [library]]]]\n", argv[0]);
        return 2;
    }
    const std::string wexal = argc > 3 && *argv[3] ? argv[3] : WEXAL_TOOL_PATH;
    const std::string library = argc > 4 && *argv[4] ? argv[4] : WEXAL_QMI_LIBRARY_PATH;
    bench::HermeticHome home;
    bench::PrintLoad("before");
    std::printf("tool %s\nmodem library %s\n", wexal.c_str(), library.c_str());


    const Protocol qmi{"QMI", "qmi", "qmicli", {"--device-open-qmi"},
                       {"--dms-get-ids",
                        {"--dms-get-model", "--dms-get-manufacturer", "--dms-get-msisdn", "--dms-get-hardware-revision",
                         "--dms-swi-get-usb-composition", "--dms-get-revision", "--dms-swi-get-current-firmware",
                         "--dms-get-capabilities", "--get-service-version-info", "--dms-get-ids",
                         "--uim-read-transparent=0x3F00,0x2FE2"}},
                       "IMEI"};
    // Native MBIM: the emulator's default modem lists no QMI service.
    const Protocol mbim{"MBIM", "mbim", "mbimcli", {},
                        {"--query-device-caps", {"--query-device-caps", "--query-subscriber-ready-status"}},
                        "Device ID"};
    for (const Protocol* protocol : {&qmi, &mbim}) {
        if (protocol == &mbim && !wanted("mbim")) continue;
        Emulator emulator(home.root(), protocol->emulated);
        Setup setup;
        std::string imei;
        const std::string reason = Prepare(home, emulator, wexal, library, *protocol, &setup, &imei);
        if (!reason.empty()) {
            bench::PrintSkipped("every " + protocol->name + " row", reason);
            continue;
        }
        if (protocol == &mbim || wanted("im")) ImRow(setup, protocol->requests, imei, turns, 0.8);
        if (protocol == &mbim || wanted("conf")) ConfRow(setup, protocol->requests, imei, turns, 0.5);
        if (protocol != &qmi) continue;
        // Each turn of the tool takes ten seconds.
        if (wanted("rs")) SignalRow(setup, turns > 3 ? 3 : turns);
        if (wanted("memory")) MemoryRow(setup, turns);
    }
    bench::PrintLoad("after");
    return 0;
}
