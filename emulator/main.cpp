// wexal-qmi-emulator: an emulated modem on a pseudo-terminal, serving QMI or
// MBIM, for the Linux modem library's tests and for trying qmicli and mbimcli
// without hardware.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "port_protocol.h"
#include "pty_port.h"
#include "request_journal.h"
#include "responder.h"
#include "emulator_schema.h"
#include "scenario.h"

namespace {

constexpr const char* kProgram = "wexal-qmi-emulator";

struct Options {
    std::string scenario;
    std::string journal;
    std::string pathFile;
    std::string link;
    std::string protocol = "qmi";
};

void Usage() {
    std::fprintf(stderr,
                 "usage: %s [--protocol qmi|mbim] [--scenario FILE] [--journal FILE] [--path-file FILE]\n"
                 "       [--link PATH]\n"
                 "Serves an emulated modem on a pseudo-terminal until SIGTERM or SIGINT, as a\n"
                 "QMI port (QMUX framing) or an MBIM port (MBIM control messages).\n"
                 "The slave path is printed on standard output, written to --path-file and\n"
                 "linked from --link.\n",
                 kProgram);
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        std::string* target = name == "--scenario"    ? &options.scenario
                              : name == "--journal"   ? &options.journal
                              : name == "--path-file" ? &options.pathFile
                              : name == "--link"      ? &options.link
                              : name == "--protocol"  ? &options.protocol
                                                      : nullptr;
        if (!target || i + 1 >= argc) return false;
        *target = argv[++i];
    }
    return true;
}

wexal::sim::Scenario LoadScenario(const std::string& path) {
    if (path.empty()) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read scenario %s: %s\n", kProgram, path.c_str(), std::strerror(errno));
        return {};
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<std::string> errors;
    wexal::sim::Scenario scenario = wexal::sim::Scenario::Parse(text.str(), wexal::sim::EmulatorSchema(), &errors);
    for (const std::string& error : errors) std::fprintf(stderr, "%s: %s: %s\n", kProgram, path.c_str(), error.c_str());
    return scenario;
}

volatile sig_atomic_t gStop = 0;
void RequestStop(int) { gStop = 1; }

// Termination signals are held back except while the loop waits, so none is
// lost between a check of the flag and the wait.
sigset_t InstallSignals() {
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    sigset_t held;
    sigemptyset(&held);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal, &action, nullptr);
        sigaddset(&held, signal);
    }
    ::signal(SIGPIPE, SIG_IGN);
    sigset_t waitMask;
    sigprocmask(SIG_BLOCK, &held, &waitMask);
    return waitMask;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        Usage();
        return 2;
    }
    std::unique_ptr<wexal::qmiemu::PortProtocol> protocol = wexal::qmiemu::MakePortProtocol(options.protocol);
    if (!protocol) {
        Usage();
        return 2;
    }
    const sigset_t waitMask = InstallSignals();
    const wexal::sim::Scenario scenario = LoadScenario(options.scenario);

    std::string error;
    wexal::qmiemu::RequestJournal journal;
    if (!options.journal.empty() && !journal.Open(options.journal, &error)) {
        std::fprintf(stderr, "%s: journal %s\n", kProgram, error.c_str());
        return 1;
    }
    std::optional<wexal::qmiemu::PtyPort> port = wexal::qmiemu::PtyPort::Open(&error);
    if (!port) {
        std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
        return 1;
    }
    if (!options.link.empty() && !wexal::qmiemu::PublishLink(options.link, port->SlavePath(), &error)) {
        std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
        return 1;
    }
    // The path file comes last: a test that waits for it finds the port ready.
    if (!options.pathFile.empty() && !wexal::qmiemu::PublishText(options.pathFile, port->SlavePath(), &error)) {
        std::fprintf(stderr, "%s: %s\n", kProgram, error.c_str());
        return 1;
    }
    std::printf("%s\n", port->SlavePath().c_str());
    std::fflush(stdout);

    wexal::qmiemu::Responder(*port, scenario, journal, std::move(protocol)).Run(gStop, waitMask);

    if (!options.link.empty()) unlink(options.link.c_str());
    if (!options.pathFile.empty()) unlink(options.pathFile.c_str());
    return 0;
}
