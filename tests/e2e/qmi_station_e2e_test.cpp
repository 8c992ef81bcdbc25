// The Linux modem library as a real station meets it: runs that are
// interrupted, ports that cannot be used and the line that says why, two
// runs on one port, modems that answer the version request badly, and a
// library loaded twice in one process. Against the emulated QMI modem,
// directly (as an unprivileged user, whom qmi-proxy turns away) and
// through qmi-proxy (as root); the interrupted tool also on a native MBIM
// port.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <optional>
#include <vector>

#include "e2e_harness.h"
#include "emulated_modem.h"
#include "log_lines.h"
#include "started_tool.h"

namespace wexal::e2e {
namespace {

#ifdef WEXAL_MODEM_LIBRARY_DRIVER_PATH
constexpr const char* kDriver = WEXAL_MODEM_LIBRARY_DRIVER_PATH;
constexpr const char* kMockModemManager = WEXAL_MOCK_MODEM_MANAGER_PATH;
#else
constexpr const char* kDriver = "";
constexpr const char* kMockModemManager = "";
#endif

constexpr uid_t kNobody = 65534;
const std::string kUnableToEnumerate = "  Searching for device...\r\n\r\n  Unable to enumerate devices. \r\n\r\n";

bool IsRoot() { return ::geteuid() == 0; }

using Protocol = EmulatedModem::Protocol;

// How the library reaches the port: qmi-proxy serves root only, so a run
// as root goes through it and any other user's run opens the port itself.
enum class Path { kDirect, kProxy };
const char* Name(Path path) { return path == Path::kDirect ? "direct" : "qmi-proxy"; }

// Whether this test process can give the library the path: the proxy
// needs root; a direct open needs a user other than root, which root can
// become.
bool Reachable(Path path) { return path == Path::kDirect || IsRoot(); }

// A direct open as root would still take the proxy: root runs as nobody.
bool RunsAsNobody(Path path) { return path == Path::kDirect && IsRoot(); }

// The environment's folder and the emulator's port, usable by nobody.
void ShareWithNobody(ToolEnvironment& env, const EmulatedModem& modem) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(env.dir())) {
        ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
    }
    ASSERT_EQ(::chown(env.dir().c_str(), kNobody, kNobody), 0);
    ASSERT_EQ(::chmod(modem.Port().c_str(), 0666), 0);
}

// The tool as nobody: a script that becomes nobody through setpriv and
// then the tool (the same process), with the environment it had.
std::string NobodysTool(ToolEnvironment& env) {
    const std::string wrapper = env.Path("wexal-as-nobody");
    env.WriteFile("wexal-as-nobody", "#!/bin/sh\nexec setpriv --reuid=65534 --regid=65534 --clear-groups -- " +
                                         std::string(WEXAL_BINARY_PATH) + " \"$@\"\n");
    EXPECT_EQ(::chmod(wrapper.c_str(), 0755), 0);
    EXPECT_EQ(::chown(wrapper.c_str(), kNobody, kNobody), 0);
    return wrapper;
}

// Every later run of the environment is nobody's.
void RunToolAsNobody(ToolEnvironment& env) { env.UseExecutables(NobodysTool(env), ""); }

// The driver (driver/modem_library_driver.cpp) as a process of its own.
class Driver {
public:
    Driver(ToolEnvironment& env, const std::string& mode, bool asNobody, const std::string& name = "driver")
        : env_(env), name_(name) {
        const std::vector<std::string> environment = env.NativeEnvironment();
        std::vector<std::string> args = {kDriver, kQmiLibrary, mode, env.Path(name + ".ready")};
        pid_ = ::fork();
        if (pid_ == 0) {
            const int out = ::open(env.Path(name + ".out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            const int err = ::open(env.Path(name + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            ::dup2(out, 1);
            ::dup2(err, 2);
            if (asNobody && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
                ::_exit(126);
            }
            std::vector<char*> argv;
            for (std::string& arg : args) argv.push_back(arg.data());
            argv.push_back(nullptr);
            std::vector<std::string> copy = environment;
            std::vector<char*> envp;
            for (std::string& entry : copy) envp.push_back(entry.data());
            envp.push_back(nullptr);
            ::execve(kDriver, argv.data(), envp.data());
            ::_exit(127);
        }
    }
    ~Driver() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    bool WaitReady() const {
        for (int i = 0; i < 400 && !env_.Exists(name_ + ".ready"); ++i) {
            if (Exited()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return env_.Exists(name_ + ".ready");
    }
    void Signal(int signal) const { ::kill(pid_, signal); }
    // The exit status, or -1 when it did not end within 15 s.
    int Wait() {
        for (int i = 0; i < 1500; ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
    std::string Out() const { return env_.ReadFile(name_ + ".out"); }
    std::string Err() const { return env_.ReadFile(name_ + ".err"); }

private:
    bool Exited() const { return ::waitpid(pid_, nullptr, WNOHANG | WNOWAIT) == pid_; }
    ToolEnvironment& env_;
    std::string name_;
    pid_t pid_ = -1;
};

#define WEXAL_REQUIRE_DRIVER()                                                       \
    do {                                                                             \
        WEXAL_REQUIRE_QMI();                                                         \
        if (*kDriver == '\0' || ::access(kDriver, X_OK) != 0)                        \
            GTEST_SKIP() << "the modem library driver was not built";                \
    } while (0)

// Client IDs of DMS, NAS and UIM the modem handed out and took back.
struct ClientCounts {
    size_t allocated = 0;
    size_t released = 0;
};
ClientCounts CountClients(const std::vector<std::string>& requests) {
    ClientCounts counts;
    for (const std::string& line : requests) {
        if (line.size() < 4 || line.compare(line.size() - 4, 4, "-> 0") != 0) continue;
        counts.allocated += line.rfind("CtlAllocateCid", 0) == 0;
        counts.released += line.rfind("CtlReleaseCid", 0) == 0;
    }
    return counts;
}
ClientCounts CountClients(const EmulatedModem& modem) { return CountClients(modem.Requests()); }

size_t CountLines(const std::string& text) {
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

TEST(QmiStationE2e, AnInterruptedRunReleasesEveryClientItAllocated) {
    WEXAL_REQUIRE_DRIVER();
    // However the run ends after the signal, the modem gets every client ID
    // back: a disconnect while the run still reads, an unload without a
    // disconnect, an exit without either.
    for (const char* mode : {"disconnect-during-run", "unload", "exit"}) {
        for (Path path : {Path::kDirect, Path::kProxy}) {
            if (!Reachable(path)) continue;
            ToolEnvironment env;
            EmulatedModem modem(env, "");
            if (RunsAsNobody(path)) ShareWithNobody(env, modem);
            Driver driver(env, mode, RunsAsNobody(path));
            ASSERT_TRUE(driver.WaitReady()) << mode << " " << Name(path) << driver.Err();
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            driver.Signal(SIGTERM);
            EXPECT_EQ(driver.Wait(), 0) << mode << " " << Name(path) << driver.Err();
            const ClientCounts counts = CountClients(modem);
            EXPECT_GT(counts.allocated, 0u) << mode << " " << Name(path);
            EXPECT_EQ(counts.released, counts.allocated) << mode << " " << Name(path);
            if (std::string(mode) == "disconnect-during-run") {
                // A read after the disconnect finds no port and opens none.
                EXPECT_NE(driver.Out().find("after 2001\n"), std::string::npos) << driver.Out();
            }
        }
    }
}

// The tool itself, interrupted while it samples: an operator's Ctrl-C, a
// station's time limit (SIGTERM), a closed session (SIGHUP). The run stops
// at its next pause and closes what it opened, the modem's clients and
// session included, before the signal ends it.
struct InterruptCase {
    EmulatedModem::Protocol protocol;
    Path path;
    int signal;
};

std::string Describe(const InterruptCase& c) {
    return std::string(c.protocol == EmulatedModem::Protocol::kMbim ? "MBIM " : "QMI ") + Name(c.path) + " " +
           strsignal(c.signal);
}

size_t Count(const std::string& text, const std::string& piece) {
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

// Requests of the journal that start with `name` and succeeded.
size_t Succeeded(const std::vector<std::string>& requests, const std::string& name) {
    size_t count = 0;
    for (const std::string& line : requests) {
        count += line.rfind(name + " ", 0) == 0 && line.size() >= 4 && line.compare(line.size() - 4, 4, "-> 0") == 0;
    }
    return count;
}
size_t Succeeded(const EmulatedModem& modem, const std::string& name) { return Succeeded(modem.Requests(), name); }

TEST(QmiStationE2e, TheToolInterruptedMidRunGivesTheModemBackAllItTook) {
    WEXAL_REQUIRE_QMI();
    std::vector<InterruptCase> cases;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        for (Path path : {Path::kDirect, Path::kProxy}) cases.push_back({EmulatedModem::Protocol::kQmi, path, signal});
    }
    // A native MBIM port (no QMI service): its session, not client IDs.
    cases.push_back({EmulatedModem::Protocol::kMbim, Path::kDirect, SIGTERM});
    for (const InterruptCase& c : cases) {
        if (!Reachable(c.path)) continue;
        SCOPED_TRACE(Describe(c));
        ToolEnvironment env;
        EmulatedModem modem(env, "", c.protocol);
        std::string program = WEXAL_BINARY_PATH;
        if (RunsAsNobody(c.path)) {
            ShareWithNobody(env, modem);
            program = NobodysTool(env);
        }
        Command command(env, {"-rs", "10", "-xml", "-o:", "report"}, program);
        PipedRun run = StartIntoPipe(command, env.Path("tool.err"));
        ASSERT_GT(run.pid, 0);
        std::string console = ReadFrom(run.reader, "<SS ");
        if (console.find("<SS ") == std::string::npos) {
            ::kill(run.pid, SIGKILL);
            WaitFor(run.pid);
            ::close(run.reader);
            ADD_FAILURE() << "no sample came\n" << console << env.ReadFile("tool.err");
            continue;
        }
        ::kill(run.pid, c.signal);
        console += ReadFrom(run.reader);
        ::close(run.reader);
        EXPECT_EQ(WaitFor(run.pid), 128 + c.signal);

        // The samples taken so far, the closing lines, nothing else.
        const size_t samples = Count(console, "<SS ");
        EXPECT_GE(samples, 1u);
        EXPECT_LT(samples, 10u) << "the run was not interrupted";
        const std::string sample = c.protocol == EmulatedModem::Protocol::kMbim
                                       ? "\t\t<SS LTERssi=\"-63\" LteRsrp=\"-93\" LteRsrq=\"-9\" LteSnr=\"120\"/>\r\n"
                                       : "\t\t<SS LTERssi=\"-62\" LteRsrp=\"-93\" LteRsrq=\"-9\" LteSnr=\"120\"/>\r\n";
        std::string document =
            "<?xml version=\"1.0\"?>\r\n<WWANDevice>\r\n"
            "\t<Computer>\r\n\t\t<Manufacturer>Not set</Manufacturer>\r\n"
            "\t\t<Model>Not set</Model>\r\n\t</Computer>\r\n"
            "\t<SingnalStrengths>\r\n";
        for (size_t i = 0; i < samples; ++i) document += sample;
        document += "\n\t</SingnalStrengths>\r\n</WWANDevice>";
        EXPECT_EQ(console, modem.BoundLines() + document + "\r\n");
        EXPECT_EQ(env.ReadFile("report.xml"), document);
        EXPECT_EQ(env.ReadFile("tool.err"), "");
        const std::string log = AllLogs(env);
        EXPECT_NE(log.find(" i :   The run was asked to end: it stops here and closes what it opened\r\n"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("Log Ended"), std::string::npos) << log;

        if (c.protocol == EmulatedModem::Protocol::kQmi) {
            const ClientCounts counts = CountClients(modem);
            EXPECT_GT(counts.allocated, 0u);
            EXPECT_EQ(counts.released, counts.allocated);
        } else {
            EXPECT_GT(Succeeded(modem, "MbimOpen"), 0u);
            EXPECT_EQ(Succeeded(modem, "MbimClose"), Succeeded(modem, "MbimOpen"));
            EXPECT_EQ(modem.Requests().back().rfind("MbimClose ", 0), 0u) << modem.Requests().back();
        }
    }
}

// A run's way to the emulated modem: the port's protocol and the path. An
// MBIM pseudo-terminal is opened directly whoever runs.
struct Station {
    const char* name;
    Protocol protocol;
    Path path;
    const char* signalMessage;  // the emulator's name of the signal reading
};
const Station kStations[] = {
    {"QMI direct", Protocol::kQmi, Path::kDirect, "NasGetSignalInfo"},
    {"QMI through qmi-proxy", Protocol::kQmi, Path::kProxy, "NasGetSignalInfo"},
    {"native MBIM", Protocol::kMbim, Path::kDirect, "MbimSignalState"},
};

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(QmiStationE2e, TwoRunsOnOnePortEachGetEveryAnswer) {
    WEXAL_REQUIRE_DRIVER();
    for (const Station& station : kStations) {
        if (!Reachable(station.path)) continue;
        ToolEnvironment env;
        EmulatedModem modem(env, "", station.protocol);
        if (RunsAsNobody(station.path)) ShareWithNobody(env, modem);
        Driver first(env, "samples", RunsAsNobody(station.path), "first");
        Driver second(env, "samples", RunsAsNobody(station.path), "second");
        EXPECT_EQ(first.Wait(), 0) << station.name << first.Err();
        EXPECT_EQ(second.Wait(), 0) << station.name << second.Err();
        const std::string eight = "sample 0\nsample 0\nsample 0\nsample 0\nsample 0\nsample 0\nsample 0\nsample 0\n";
        for (const Driver* run : {&first, &second}) {
            const std::string out = run->Out();
            EXPECT_NE(out.find(eight), std::string::npos) << station.name << "\n" << out;
        }
        EXPECT_EQ(modem.CountRequests(station.signalMessage), 16u) << station.name;
    }
}

// Runs that open and close the port (an MBIM CLOSE ends the function for
// every reader of the port) while another reads it, slowly: each gets its
// bytes, and the reader reopens the port it lost and keeps every answer.
TEST(QmiStationE2e, ARunKeepsEveryAnswerWhileOtherRunsOpenAndCloseThePort) {
    WEXAL_REQUIRE_DRIVER();
    for (const Station& station : kStations) {
        if (!Reachable(station.path)) continue;
        ToolEnvironment env;
        // A reading the modem takes its time over is under way whenever
        // another run asks: on a port without turns, that run would read
        // the answer.
        EmulatedModem modem(env, std::string(station.signalMessage) + ".delay = 100\n", station.protocol);
        if (RunsAsNobody(station.path)) {
            ShareWithNobody(env, modem);
            RunToolAsNobody(env);
        }
        const ToolRun alone = env.Run({"-conf", "-im"});
        ASSERT_NE(alone.out.find("  IMEI:\t\t\t359072061234567\r\n"), std::string::npos) << station.name << alone.out;
        Driver reader(env, "samples-until-stopped", RunsAsNobody(station.path), "reader");
        ASSERT_TRUE(reader.WaitReady()) << station.name << reader.Err();
        for (int run = 0; run < 3; ++run) {
            const ToolRun beside = env.Run({"-conf", "-im"});
            EXPECT_EQ(beside.out, alone.out) << station.name << " run " << run;
        }
        reader.Signal(SIGTERM);
        EXPECT_EQ(reader.Wait(), 0) << station.name << reader.Err();
        // The connection's line, then one line a sample.
        const std::vector<std::string> lines = Lines(reader.Out());
        ASSERT_GT(lines.size(), 1u) << station.name;
        EXPECT_EQ(lines[0], "connect 0 clients 0 mask 7") << station.name;
        for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i], "sample 0") << station.name << " " << i;
    }
}

// The modem goes away and comes back on the same port between two
// operations of a run (a device re-enumerated under its link, a modem that
// restarted): the next operation opens the port again, once, and is
// answered. Over MBIM with a new MBIM OPEN; over QMI the modem that came
// back knows none of the client IDs the run had, so the client it refuses
// is allocated anew, and released at the end like any other.
TEST(QmiStationE2e, AModemThatComesBackOnItsPortIsOpenedAgain) {
    WEXAL_REQUIRE_DRIVER();
    for (const Station& station : kStations) {
        if (!Reachable(station.path)) continue;
        SCOPED_TRACE(station.name);
        ToolEnvironment env;
        const std::string link = env.Path("modem-port");
        std::optional<EmulatedModem> modem;
        modem.emplace(env, "", station.protocol, link);
        if (RunsAsNobody(station.path)) ShareWithNobody(env, *modem);
        Driver driver(env, "read-after-signal", RunsAsNobody(station.path));
        ASSERT_TRUE(driver.WaitReady()) << driver.Err();
        modem.reset();
        // The journal goes on; what the modem that came back saw follows.
        const size_t earlier = env.Exists("qmi-journal.txt") ? Lines(env.ReadFile("qmi-journal.txt")).size() : 0;
        modem.emplace(env, "", station.protocol, link);
        if (RunsAsNobody(station.path)) ShareWithNobody(env, *modem);
        driver.Signal(SIGTERM);
        EXPECT_EQ(driver.Wait(), 0) << driver.Err();
        EXPECT_NE(driver.Out().find("before 0\nafter 0\n"), std::string::npos) << driver.Out();
        std::vector<std::string> requests = modem->Requests();
        ASSERT_GE(requests.size(), earlier);
        requests.erase(requests.begin(), requests.begin() + static_cast<std::ptrdiff_t>(earlier));
        ASSERT_FALSE(requests.empty());
        // One reading answered, and nothing left behind.
        EXPECT_EQ(Succeeded(requests, station.signalMessage), 1u);
        if (station.protocol == Protocol::kMbim) {
            const auto back = std::find_if(requests.rbegin(), requests.rend(), [](const std::string& line) {
                return line.rfind("MbimOpen", 0) == 0;
            });
            ASSERT_NE(back, requests.rend());
            EXPECT_EQ(std::count_if(requests.rbegin(), back, [](const std::string& line) {
                          return line.rfind("MbimSignalState query", 0) == 0;
                      }),
                      1);
            EXPECT_EQ(requests.back().rfind("MbimClose", 0), 0u) << requests.back();
        } else {
            const ClientCounts counts = CountClients(requests);
            EXPECT_EQ(counts.allocated, 1u);
            EXPECT_EQ(counts.released, counts.allocated);
            // Each release named a client the modem had: none twice.
            EXPECT_EQ(std::count_if(requests.begin(), requests.end(), [](const std::string& line) {
                          return line.rfind("CtlReleaseCid", 0) == 0;
                      }),
                      static_cast<std::ptrdiff_t>(counts.released));
        }
    }
}

struct FailedPortCase {
    const char* name;
    std::string scenario;  // the emulator's, when the port is the emulator's
    std::string node;      // else this node, relative to the environment when not absolute
    const char* reason;    // after "<node>: "
    bool asNobody = false;
    bool lockHeld = false;  // the test itself holds the port's lock
    Protocol protocol = Protocol::kQmi;
};

TEST(QmiStationE2e, APortThatCannotBeUsedSaysWhyOnceBesideTheFixedLine) {
    WEXAL_REQUIRE_QMI();
    const FailedPortCase cases[] = {
        {"missing node", "", "absent/cdc-wdm9", "no such device node; "},
        {"regular file", "", "port.txt", "not a device node; "},
        {"silent", "CtlGetVersionInfo.silent = 1\n", "", "no answer within 400 ms; the port speaks neither QMI nor "
                                                          "MBIM, or the modem is not ready"},
        {"permission denied", "", "", "permission denied; run as root, or give this user the port with the udev rule",
         true},
        {"busy", "", "", "busy; another program holds the port", true, true},
        // An MBIM pseudo-terminal is opened directly, by root too.
        {"busy MBIM", "", "", "busy; another program holds the port", false, true, Protocol::kMbim},
    };
    for (const FailedPortCase& c : cases) {
        if (c.asNobody && !IsRoot()) continue;
        ToolEnvironment env;
        std::optional<EmulatedModem> modem;
        std::string node = c.node;
        if (node.empty()) {
            modem.emplace(env, c.scenario, c.protocol);
            node = modem->Port();
        } else {
            if (node[0] != '/') node = env.Path(node);
            env.WriteFile("port.txt", "not a port\n");
            env.AddEnvironment("WEXAL_MODEM_LIBRARY=" + std::string(kQmiLibrary));
            env.AddEnvironment("WEXAL_QMI_DEVICE=" + node);
            env.AddEnvironment("WEXAL_QMI_TIMEOUT_MS=400");
        }
        int held = -1;
        if (c.asNobody) {
            ShareWithNobody(env, *modem);
            // A port only root may use, as on a station without the rule.
            if (!c.lockHeld) {
                ASSERT_EQ(::chmod(node.c_str(), 0600), 0);
            }
            RunToolAsNobody(env);
        }
        if (c.lockHeld) {
            held = ::open(node.c_str(), O_RDONLY | O_NOCTTY);
            ASSERT_EQ(::flock(held, LOCK_EX), 0);
        }
        const ToolRun run = env.Run({"-im"});
        if (held >= 0) ::close(held);
        EXPECT_EQ(run.out, kUnableToEnumerate) << c.name;
        // One line on standard error, whichever of the binder's attempts
        // met the problem, and none of libqmi's own warnings.
        const std::string line = "wexal-qmi: " + node + ": " + c.reason;
        EXPECT_EQ(run.err.rfind(line, 0), 0u) << c.name << "\n" << run.err;
        EXPECT_EQ(CountLines(run.err), 1u) << c.name << "\n" << run.err;
        EXPECT_NE(AllLogs(env).find(" E :   " + line), std::string::npos) << c.name << "\n" << AllLogs(env);
    }
}

TEST(QmiStationE2e, AGoodPortOpensWithoutAWordOnStandardError) {
    WEXAL_REQUIRE_QMI();
    for (Path path : {Path::kDirect, Path::kProxy}) {
        if (!Reachable(path)) continue;
        ToolEnvironment env;
        EmulatedModem modem(env, "");
        if (RunsAsNobody(path)) {
            ShareWithNobody(env, modem);
            RunToolAsNobody(env);
        }
        const ToolRun run = env.Run({"-im"});
        EXPECT_EQ(run.out, modem.BoundLines() + "============ Computer ============\r\n  Manufacturer:\t\tNot set\r\n"
                                                "  Model:\t\tNot set\r\n  IMEI:\t\t\t359072061234567\r\n\r\n")
            << Name(path);
        // The proxy that turns nobody away leaves libqmi no warning to print.
        EXPECT_EQ(run.err, "") << Name(path);
    }
}

TEST(QmiStationE2e, AModemWithoutVersionInfoStillOpens) {
    WEXAL_REQUIRE_QMI();
    const char* scenarios[] = {"CtlGetVersionInfo.result = 1\n", "CtlGetVersionInfo.services = keep\n"};
    for (const char* scenario : scenarios) {
        for (Path path : {Path::kDirect, Path::kProxy}) {
            if (!Reachable(path)) continue;
            ToolEnvironment env;
            EmulatedModem modem(env, scenario);
            if (RunsAsNobody(path)) {
                ShareWithNobody(env, modem);
                RunToolAsNobody(env);
            }
            const ToolRun run = env.Run({"-im"});
            EXPECT_NE(run.out.find("  IMEI:\t\t\t359072061234567\r\n"), std::string::npos)
                << scenario << Name(path) << run.out << run.err;
        }
    }
}

// qmicli reaches the emulator through qmi-proxy as the library does.
TEST(QmiStationE2e, QmicliReachesThePseudoTerminalThroughQmiProxy) {
    WEXAL_REQUIRE_QMI();
    if (!IsRoot()) GTEST_SKIP() << "qmi-proxy serves root only";
    if (::access("/usr/bin/qmicli", X_OK) != 0) GTEST_SKIP() << "no qmicli";
    ToolEnvironment env;
    EmulatedModem modem(env, "");
    const std::string command = "timeout 20 qmicli -p --device-open-qmi -d " + modem.Port() + " --dms-get-ids 2>&1";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
        ::pclose(pipe);
    }
    EXPECT_NE(output.find("IMEI: '359072061234567'"), std::string::npos) << output;
}

// Over native MBIM too: the library registers a GLib type of its own for the
// port's file, and its second load must do so again beside the first's.
TEST(QmiStationE2e, TheLibraryLoadsAgainAfterItWasUnloaded) {
    WEXAL_REQUIRE_DRIVER();
    for (EmulatedModem::Protocol protocol : {EmulatedModem::Protocol::kQmi, EmulatedModem::Protocol::kMbim}) {
        const char* name = protocol == EmulatedModem::Protocol::kQmi ? "QMI" : "MBIM";
        ToolEnvironment env;
        EmulatedModem modem(env, "", protocol);
        Driver driver(env, "reload", false);
        EXPECT_EQ(driver.Wait(), 0) << name << "\n" << driver.Err();
        // The second load answers as the first: the same result (native
        // MBIM has no model for a port outside sysfs: 1071) and model.
        const std::string result = protocol == EmulatedModem::Protocol::kQmi ? "0 " : "1071 ";
        const std::string out = driver.Out();
        const size_t first = out.find("round 0 model " + result);
        const size_t second = out.find("round 1 model " + result);
        ASSERT_NE(first, std::string::npos) << name << "\n" << out;
        ASSERT_NE(second, std::string::npos) << name << "\n" << out;
        const size_t skip = 14 + result.size();
        EXPECT_EQ(out.substr(first + skip, out.find('\n', first) - first - skip),
                  out.substr(second + skip, out.find('\n', second) - second - skip))
            << name;
        EXPECT_EQ(driver.Err(), "") << name;
    }
}

// A private bus for one test (dbus-daemon with the session policy), with
// the mock ModemManager (fixtures/mock_modem_manager.py) on it, or nothing.
class PrivateBus {
public:
    // `mode` as the mock takes it; null: no ModemManager on the bus. The
    // mock lists one modem with the port `portName`.
    PrivateBus(ToolEnvironment& env, const char* mode, const std::string& portName) : env_(env) {
        address_ = "unix:path=" + env.Path("bus");
        daemon_ = Start({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address_}, "bus");
        for (int i = 0; i < 300 && !env.Exists("bus"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        env.AddEnvironment("DBUS_SYSTEM_BUS_ADDRESS=" + address_);
        if (mode == nullptr) return;
        mock_ = Start({"/usr/bin/python3", kMockModemManager, "--address", address_, "--port", portName, "--device",
                       kDevice, "--journal", env.Path("mm-journal.txt"), "--ready", env.Path("mm.ready"), "--mode",
                       mode},
                      "mm");
        for (int i = 0; i < 500 && !env.Exists("mm.ready"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(env.Exists("mm.ready")) << env.ReadFile("mm.err");
    }
    ~PrivateBus() {
        for (pid_t pid : {mock_, daemon_}) {
            if (pid > 0) {
                ::kill(pid, SIGTERM);
                ::waitpid(pid, nullptr, 0);
            }
        }
    }
    std::string Journal() const { return env_.Exists("mm-journal.txt") ? env_.ReadFile("mm-journal.txt") : ""; }

    static constexpr const char* kDevice = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-9";

private:
    pid_t Start(std::vector<std::string> args, const std::string& name) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int out = ::open(env_.Path(name + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(out, 1);
            ::dup2(out, 2);
            std::vector<char*> argv;
            for (std::string& arg : args) argv.push_back(arg.data());
            argv.push_back(nullptr);
            ::execvp(argv[0], argv.data());
            ::_exit(127);
        }
        return pid;
    }
    ToolEnvironment& env_;
    std::string address_;
    pid_t daemon_ = -1;
    pid_t mock_ = -1;
};

#define WEXAL_REQUIRE_MODEM_MANAGER_MOCK()                                                                   \
    do {                                                                                                     \
        WEXAL_REQUIRE_DRIVER();                                                                              \
        if (::access("/usr/bin/dbus-daemon", X_OK) != 0 ||                                                   \
            ::system("/usr/bin/python3 -c 'import dbus, gi' >/dev/null 2>&1") != 0)                          \
            GTEST_SKIP() << "no dbus-daemon or no python3-dbus";                                             \
    } while (0)

const std::string kComputerLines =
    "============ Computer ============\r\n  Manufacturer:\t\tNot set\r\n  Model:\t\tNot set\r\n";
const std::vector<std::string> kFtmRun = {"-ant", "0", "-mod", "1", "-bnd", "1", "-cha", "10700"};
std::string PortName(const EmulatedModem& modem) { return modem.Port().substr(modem.Port().rfind('/') + 1); }

// A run that asks to change the modem, on each protocol.
struct ChangingRun {
    const char* name;
    Protocol protocol;
    std::vector<std::string> args;
    std::string lines;   // the console after the bound lines
    const char* change;                // the journal's prefix of a request that changes the modem
    std::vector<std::string> changes;  // what each of them holds, in order
};

// The requests that changed the modem, each checked against its expected part.
void ExpectChanges(const EmulatedModem& modem, const ChangingRun& run, const std::string& name) {
    std::vector<std::string> sent;
    for (const std::string& line : modem.Requests()) {
        if (line.rfind(run.change, 0) == 0) sent.push_back(line);
    }
    ASSERT_EQ(sent.size(), run.changes.size()) << name;
    for (size_t i = 0; i < sent.size(); ++i) EXPECT_NE(sent[i].find(run.changes[i]), std::string::npos) << name << sent[i];
}
const ChangingRun kChangingRuns[] = {
    // Over QMI the modem enters factory test mode and leaves it.
    {"QMI FTM sweep", Protocol::kQmi, kFtmRun,
     kComputerLines + "===== Signal strength FTM =====\r\n"
                      "  Antenna: 0 Mode: 1 Band: 1 Channel: 10700 Bandwidth: 0\r\n"
                      "  Failed to get Signal Strength FTM.\r\n\r\n",
     "DmsSetOperatingMode", {"mode=2", "mode=0"}},
    // MBIM has no factory test mode: the sweep ends at once, the modem
    // unchanged and ModemManager not asked.
    {"native MBIM FTM sweep", Protocol::kMbim, kFtmRun,
     kComputerLines + "====== SingnalStrengthFTM ======\n  Failed to set the device to FTM\r\n", "MbimRadioState set",
     {}},
    {"native MBIM PIN change", Protocol::kMbim, {"-chp", "1234", "5678", "5678"},
     "PIN Successfuly Changed\r\n" + kComputerLines + "\r\n", "MbimPin set", {"operation=3"}},
};

TEST(QmiStationE2e, ModemManagerLetsGoOfTheModemOnlyForARunThatChangesIt) {
    WEXAL_REQUIRE_MODEM_MANAGER_MOCK();
    for (const ChangingRun& c : kChangingRuns) {
        ToolEnvironment env;
        EmulatedModem modem(env, "", c.protocol);
        PrivateBus bus(env, "normal", PortName(modem));
        const ToolRun readOnly = env.Run({"-im"});
        EXPECT_NE(readOnly.out.find("  IMEI:\t\t\t359072061234567\r\n"), std::string::npos) << c.name;
        EXPECT_EQ(bus.Journal(), "") << c.name << ": a read-only run inhibits nothing";
        const ToolRun changing = env.Run(c.args);
        EXPECT_EQ(changing.out, modem.BoundLines() + c.lines) << c.name;
        EXPECT_EQ(changing.err, "") << c.name;
        ExpectChanges(modem, c, c.name);
        const std::string device = PrivateBus::kDevice;
        const std::string inhibited = "inhibit " + device + "\nuninhibit " + device + "\n";
        EXPECT_EQ(bus.Journal(), c.changes.empty() ? "" : inhibited) << c.name;
    }
}

TEST(QmiStationE2e, AKilledRunsInhibitionEndsWithItsBusConnection) {
    WEXAL_REQUIRE_MODEM_MANAGER_MOCK();
    for (const Protocol protocol : {Protocol::kQmi, Protocol::kMbim}) {
        const char* name = protocol == Protocol::kQmi ? "QMI" : "native MBIM";
        ToolEnvironment env;
        EmulatedModem modem(env, "", protocol);
        PrivateBus bus(env, "normal", PortName(modem));
        Driver driver(env, "change-then-wait", false);
        ASSERT_TRUE(driver.WaitReady()) << name << driver.Err();
        EXPECT_NE(driver.Out().find("power 0\n"), std::string::npos) << name << driver.Out();
        const std::string device = PrivateBus::kDevice;
        EXPECT_EQ(bus.Journal(), "inhibit " + device + "\n") << name;
        driver.Signal(SIGKILL);
        driver.Wait();
        for (int i = 0; i < 300 && bus.Journal().find("released") == std::string::npos; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_EQ(bus.Journal(), "inhibit " + device + "\nreleased " + device + ": caller left the bus\n") << name;
    }
}

TEST(QmiStationE2e, AModemManagerThatIsAbsentRefusesOrIsSlowLeavesTheRunAsItWas) {
    WEXAL_REQUIRE_MODEM_MANAGER_MOCK();
    struct Case {
        const char* mode;  // null: a bus without ModemManager
        const char* said;  // on standard error, or "" for nothing
    };
    const Case cases[] = {
        {nullptr, ""},
        {"refuse", "Unauthorized: not allowed to inhibit; it may use the modem during this run"},
        // The inhibition takes at most half of the operation's time.
        {"slow", "; it may use the modem during this run"},
    };
    for (const ChangingRun& run : kChangingRuns) {
        if (run.changes.empty()) continue;
        for (const Case& c : cases) {
            const std::string name = std::string(run.name) + ", " + (c.mode ? c.mode : "absent");
            ToolEnvironment env;
            EmulatedModem modem(env, "", run.protocol);
            PrivateBus bus(env, c.mode, PortName(modem));
            const ToolRun changing = env.Run(run.args);
            EXPECT_EQ(changing.out, modem.BoundLines() + run.lines) << name;
            ExpectChanges(modem, run, name);
            if (*c.said == '\0') {
                EXPECT_EQ(changing.err, "") << name;
            } else {
                EXPECT_EQ(changing.err.rfind("wexal-qmi: ModemManager did not let go of " + PortName(modem) + " (", 0),
                          0u)
                    << name << changing.err;
                EXPECT_NE(changing.err.find(c.said), std::string::npos) << name << changing.err;
                EXPECT_EQ(CountLines(changing.err), 1u) << name << changing.err;
            }
        }
    }
}

}  // namespace
}  // namespace wexal::e2e
