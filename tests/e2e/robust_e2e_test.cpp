// The native tool started the ways station scripts and operators start it:
// into a pipe whose reader goes away, with standard descriptors closed, on a
// pseudo-terminal that gets keys and signals, with an input file that never
// ends, with path bytes the locale cannot decode, and with a report file on
// a full device.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_harness.h"
#include "log_lines.h"
#include "sanitized_build.h"
#include "started_tool.h"

namespace wexal::e2e {
namespace {

namespace fs = std::filesystem;

size_t Count(const std::string& text, const std::string& piece) {
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

bool Contains(const std::string& text, const std::string& piece) { return text.find(piece) != std::string::npos; }

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The whole console of a run into a pipe, and its exit code.
ToolRun RunIntoPipe(Command& command) {
    PipedRun piped = StartIntoPipe(command);
    ToolRun run;
    run.out = ReadFrom(piped.reader);
    ::close(piped.reader);
    run.exitCode = WaitFor(piped.pid);
    return run;
}

// The last modem call of a run is the binder's disconnect.
void ExpectDisconnectedLast(const ToolEnvironment& env) {
    const std::vector<std::string> calls = env.JournalLines();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().rfind("QCWWANDisconnect", 0), 0u) << calls.back();
}

TEST(RobustE2e, ReaderThatGoesAwayDoesNotEndTheRun) {
    WEXAL_REQUIRE_NATIVE();
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* report;
        bool xml;
        bool ftm;
    };
    const Case cases[] = {
        {"text sampling", {"-rs", "3", "-o:", "rep"}, "rep.txt", false, false},
        {"XML sampling", {"-xml", "-rs", "3", "-o:", "rep"}, "rep.xml", true, false},
        {"FTM sweep",
         {"-xml", "-o:", "sweep", "-ant", "1", "-mod", "3", "-bnd", "2", "-cha", "850", "-bw", "4|2", "-th", "-60"},
         "sweep.xml", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolEnvironment env;
        Command command(env, c.args);
        PipedRun run = StartIntoPipe(command);
        ASSERT_GT(run.pid, 0);
        // Like `| head -c 10`: take ten bytes and go.
        char first[10];
        size_t got = 0;
        while (got < sizeof first) {
            const ssize_t n = ::read(run.reader, first + got, sizeof first - got);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        ::close(run.reader);
        EXPECT_EQ(WaitFor(run.pid), 0);

        ExpectDisconnectedLast(env);
        if (c.ftm) {
            const std::string journal = env.Journal();
            const size_t intoFtm = journal.find("SetPower mode=2 -> 0");
            ASSERT_NE(intoFtm, std::string::npos);
            EXPECT_NE(journal.find("SetPower mode=0 -> 0", intoFtm), std::string::npos) << "modem left in FTM";
        }
        const std::string report = env.ReadFile(c.report);
        if (c.xml) {
            EXPECT_TRUE(EndsWith(report, "</WWANDevice>")) << report;
            if (ToolEnvironment::HaveXmllint()) {
                EXPECT_TRUE(ToolEnvironment::XmllintAccepts(env.Path(c.report)));
            }
        } else {
            EXPECT_EQ(Count(report, "LTE Rssi=="), 3u) << report;
        }
        EXPECT_TRUE(Contains(AllLogs(env), "Log Ended"));
    }
    if (!ToolEnvironment::HaveXmllint()) GTEST_SKIP() << "xmllint is not installed: the XML reports were not parsed";
}

TEST(RobustE2e, ClosedStandardDescriptorIsNeverTakenByTheLogOrReport) {
    WEXAL_REQUIRE_NATIVE();
    // The simulator reports a bad scenario line on standard error.
    const char* scenario = "Bogus.field = 1\n";
    ToolEnvironment reference;
    reference.SetScenario(scenario);
    ASSERT_EQ(reference.Run({"-im", "-o:", "rep"}).exitCode, 0);
    const std::string expectedReport = reference.ReadFile("rep.txt");

    for (int closed : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        SCOPED_TRACE(closed);
        ToolEnvironment env;
        env.SetScenario(scenario);
        Command command(env, {"-im", "-o:", "rep"});
        const std::string quiet = env.Path(".quiet");
        const pid_t pid = Start(command, [&] {
            // The other two standard descriptors go to a file of their own.
            const int sink = ::open(quiet.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
                if (fd != closed) ::dup2(sink, fd);
            }
            ::close(sink);
            ::close(closed);
        });
        EXPECT_EQ(WaitFor(pid), 0);
        const std::string log = AllLogs(env);
        EXPECT_TRUE(Contains(log, "Log Ended"));
        EXPECT_FALSE(Contains(log, "Searching for device")) << "console text in the log";
        EXPECT_FALSE(Contains(log, "unknown operation")) << "standard error in the log";
        EXPECT_EQ(env.ReadFile("rep.txt"), expectedReport);
        ExpectDisconnectedLast(env);
    }
}

// Only a plain file holds switches: /dev/zero would feed the run without
// end, and a FIFO nobody writes would hold it for ever. Either is refused at
// once, as a file that cannot be opened, and the log says why.
TEST(RobustE2e, InputFileThatIsNoPlainFileIsRefusedAtOnce) {
    WEXAL_REQUIRE_NATIVE();
    struct Case {
        const char* name;
        const char* file;    // relative to the tool's folder, or absolute
        bool endlessSwitches;  // a FIFO fed "-ts " again and again
        bool fifo;
    };
    const Case cases[] = {
        {"/dev/zero", "/dev/zero", false, false},
        {"FIFO of switches", "endless", true, true},
        {"FIFO nobody writes", "silent", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolEnvironment env;
        pid_t writer = -1;
        if (c.fifo) {
            ASSERT_EQ(::mkfifo(env.Path(c.file).c_str(), 0600), 0);
        }
        if (c.endlessSwitches) {
            const std::string fifo = env.Path(c.file);
            writer = ::fork();
            if (writer == 0) {
                // Stops when the reader leaves (SIGPIPE) or after 64 MiB.
                const int fd = ::open(fifo.c_str(), O_WRONLY);
                const std::string block = [] {
                    std::string b;
                    for (int i = 0; i < 1024; ++i) b += "-ts ";
                    return b;
                }();
                for (int i = 0; i < 16384 && ::write(fd, block.data(), block.size()) > 0; ++i) {
                }
                _exit(0);
            }
        }
        Command command(env, {"-i:", c.file});
        const std::string out = env.Path(".out");
        const pid_t pid = Start(command, [&] {
            const rlimit memory{256u << 20, 256u << 20};
            if (kMayBoundAddressSpace) ::setrlimit(RLIMIT_AS, &memory);
            const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, STDOUT_FILENO);
            const int null = ::open("/dev/null", O_RDONLY);
            ::dup2(null, STDIN_FILENO);
        });
        EXPECT_EQ(WaitFor(pid), 0);
        // The tool never reads the FIFO, so its writer still waits for a
        // reader (or writes to one that left); the run is over either way.
        if (writer > 0) {
            ::kill(writer, SIGKILL);
            WaitFor(writer);
        }
        const std::string console = env.ReadFile(".out");
        EXPECT_TRUE(Contains(console, "  Device interface ID: ")) << console;
        EXPECT_TRUE(Contains(console, std::string("Unable to open ") + c.file + "\r\n\r\n")) << console;
        const std::string log = AllLogs(env);
        EXPECT_TRUE(Contains(log, std::string("Input file ") + c.file + " is not a plain file; it is not read")) << log;
        EXPECT_TRUE(Contains(log, "Log Ended"));
        ExpectDisconnectedLast(env);
    }
}

TEST(RobustE2e, WindowsInputFileThatNeverEndsIsReadOnlyAsFarAsItsTokens) {
    WEXAL_REQUIRE_WINDOWS();
    ToolEnvironment env;
    const ToolRun run = env.RunWindows({"-i:", ToolEnvironment::WinePath("/dev/zero")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(Contains(run.out, "  Device interface ID: ")) << run.out;
    EXPECT_FALSE(Contains(run.out, "Unable to open")) << run.out;
    EXPECT_TRUE(EndsWith(run.out, "\r\n\r\n")) << run.out;
}

TEST(RobustE2e, PathBytesTheLocaleCannotDecodeReachTheFileSystem) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;  // LC_ALL=C.UTF-8, in which a lone 0xE9 is no character
    env.WriteFile("caf\xe9.txt", "-o: fromfile");
    EXPECT_EQ(env.Run({"-i:", "caf\xe9.txt"}).exitCode, 0);
    EXPECT_TRUE(env.Exists("fromfile.txt"));

    EXPECT_EQ(env.Run({"-ts", "-o:", "r\xe9"}).exitCode, 0);
    EXPECT_TRUE(env.Exists("r\xe9.txt"));
    EXPECT_FALSE(env.Exists("r\xc3\xa9.txt"));
    EXPECT_TRUE(Contains(AllLogs(env), "Output file name: r\xe9\r\n"));  // the log keeps the byte too

    // The console names the file with the bytes it was given.
    const ToolRun missing = env.Run({"-i:", "gone\xe9"});
    EXPECT_TRUE(Contains(missing.out, "Unable to open gone\xe9\r\n\r\n")) << missing.out;

    // Paths inside an input file keep their bytes as the command line's do:
    // valid UTF-8 and a byte that is no character alike.
    for (const std::string& name : {std::string("d\xc3\xa9"), std::string("in\xe9")}) {
        SCOPED_TRACE(name);
        env.WriteFile("switches.txt", "-o: " + name);
        EXPECT_EQ(env.Run({"-i:", "switches.txt"}).exitCode, 0);
        EXPECT_TRUE(env.Exists(name + ".txt"));
        EXPECT_TRUE(Contains(AllLogs(env), "Output file name: " + name + "\r\n"));
    }
    EXPECT_FALSE(env.Exists("d\xc3\x83\xc2\xa9.txt"));

    // The modem library too.
    fs::copy_file(WEXAL_SIM_LIBRARY_PATH, env.Path("sim\xe9.so"));
    env.AddEnvironment("WEXAL_MODEM_LIBRARY=" + env.Path("sim\xe9.so"));
    const ToolRun loaded = env.Run({"-im"});
    EXPECT_TRUE(Contains(loaded.out, "  Device interface ID: ")) << loaded.out;
}

// The tool on a fresh pseudo-terminal as its controlling terminal, standard
// input, output and error.
struct TerminalRun {
    pid_t pid = -1;
    int master = -1;
};

TerminalRun StartOnTerminal(Command& command) {
    TerminalRun run;
    run.pid = ::forkpty(&run.master, nullptr, nullptr, nullptr);
    if (run.pid == 0) command.Exec();
    return run;
}

bool EchoesAndWaitsForLines(int master) {
    termios mode{};
    if (::tcgetattr(master, &mode) != 0) return false;
    return (mode.c_lflag & ECHO) != 0 && (mode.c_lflag & ICANON) != 0;
}

TEST(RobustE2e, KeyTypedWhileTheDeviceIsSearchedForIsNotShownAndStopsSampling) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    // Two failed connection attempts: two seconds of searching.
    env.SetScenario("VelWWANConnect.mask = 1, 1, 3\n");
    Command command(env, {"-rs", "5"});
    TerminalRun run = StartOnTerminal(command);
    ASSERT_GT(run.pid, 0);
    std::string screen = ReadFrom(run.master, "Searching for device...");
    ASSERT_TRUE(Contains(screen, "Searching for device...")) << screen;
    ASSERT_EQ(::write(run.master, "~", 1), 1);
    screen += ReadFrom(run.master);
    EXPECT_EQ(WaitFor(run.pid), 0);

    EXPECT_FALSE(Contains(screen, "~")) << "the key was echoed:\n" << screen;
    EXPECT_TRUE(Contains(screen, "===== Signal strength =====")) << screen;
    EXPECT_FALSE(Contains(screen, "LTE Rssi")) << "the key did not stop the sampling:\n" << screen;
    EXPECT_TRUE(EchoesAndWaitsForLines(run.master)) << "terminal mode not restored";
    ::close(run.master);
}

TEST(RobustE2e, ControlCharactersOfModemTextReachNoTerminalButKeepTheirBytesElsewhere) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    // An ESC sequence that would clear the screen, and a stray 0x01.
    env.SetScenario("GetHardwareRevision.revision = \"A\\x1b[2JB\\x01C\"\n");
    Command command(env, {"-conf", "-o:", "conf"});
    TerminalRun run = StartOnTerminal(command);
    ASSERT_GT(run.pid, 0);
    const std::string screen = ReadFrom(run.master);
    EXPECT_EQ(WaitFor(run.pid), 0);
    ::close(run.master);
    EXPECT_TRUE(Contains(screen, "A\xef\xbf\xbd[2JB\xef\xbf\xbd" "C")) << screen;
    EXPECT_FALSE(Contains(screen, "\x1b")) << screen;
    EXPECT_TRUE(Contains(env.ReadFile("conf.txt"), "A\x1b[2JB\x01" "C"));

    const ToolRun redirected = env.Run({"-conf"});
    EXPECT_TRUE(Contains(redirected.out, "A\x1b[2JB\x01" "C")) << redirected.out;
}

TEST(RobustE2e, TerminatingSignalRestoresTheTerminal) {
    WEXAL_REQUIRE_NATIVE();
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        ToolEnvironment env;
        Command command(env, {"-rs", "30"});
        TerminalRun run = StartOnTerminal(command);
        ASSERT_GT(run.pid, 0);
        const std::string screen = ReadFrom(run.master, "===== Signal strength =====");
        ASSERT_TRUE(Contains(screen, "===== Signal strength =====")) << screen;
        EXPECT_FALSE(EchoesAndWaitsForLines(run.master)) << "the run did not take the keys";
        ::kill(run.pid, signal);
        EXPECT_EQ(WaitFor(run.pid), 128 + signal);
        EXPECT_TRUE(EchoesAndWaitsForLines(run.master));
        ::close(run.master);
    }
}

// The run stops at its next pause, closes the report and the log and
// disconnects; then the signal ends it as it would have.
TEST(RobustE2e, AnInterruptedRunClosesWhatItOpenedAndEndsByTheSignal) {
    WEXAL_REQUIRE_NATIVE();
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        ToolEnvironment env;
        Command command(env, {"-rs", "30", "-xml", "-o:", "report"});
        PipedRun run = StartIntoPipe(command);
        ASSERT_GT(run.pid, 0);
        const std::string first = ReadFrom(run.reader, "<SS ");
        ASSERT_TRUE(Contains(first, "<SS ")) << first;
        ::kill(run.pid, signal);
        const std::string console = first + ReadFrom(run.reader);
        ::close(run.reader);
        EXPECT_EQ(WaitFor(run.pid), 128 + signal);
        EXPECT_TRUE(EndsWith(console, "\t</SingnalStrengths>\r\n</WWANDevice>\r\n")) << console;
        const std::string report = env.ReadFile("report.xml");
        EXPECT_TRUE(EndsWith(report, "\t</SingnalStrengths>\r\n</WWANDevice>")) << report;
        EXPECT_LT(Count(report, "<SS "), 30u);
        EXPECT_TRUE(ToolEnvironment::XmllintAccepts(env.Path("report.xml")));
        const std::string log = AllLogs(env);
        EXPECT_TRUE(Contains(log, "The run was asked to end")) << log;
        EXPECT_TRUE(Contains(log, "Log Ended"));
        ExpectDisconnectedLast(env);
    }
}

// Wine hands a SIGINT to the console's control handler as Ctrl-C.
TEST(RobustE2e, WindowsCtrlCClosesTheReportAndEndsAsCtrlCDoes) {
    WEXAL_REQUIRE_WINDOWS();
    ToolEnvironment env;
    Command command(env.WindowsCommandLine({"-rs", "30", "-xml", "-o:", "report"}), env.WindowsEnvironment(),
                    env.dir());
    PipedRun run = StartIntoPipe(command);
    ASSERT_GT(run.pid, 0);
    const std::string first = ReadFrom(run.reader, "<SS ");
    ASSERT_TRUE(Contains(first, "<SS ")) << first;
    ::kill(run.pid, SIGINT);
    ReadFrom(run.reader);
    ::close(run.reader);
    // STATUS_CONTROL_C_EXIT (0xC000013A), of which a Linux parent sees the low byte.
    EXPECT_EQ(WaitFor(run.pid), 0x3A);
    const std::string report = env.ReadFile("report.xml");
    EXPECT_TRUE(EndsWith(report, "\t</SingnalStrengths>\r\n</WWANDevice>")) << report;
    EXPECT_LT(Count(report, "<SS "), 30u);
    ExpectDisconnectedLast(env);
}

std::vector<std::string> FtmSweepOfTwentyChannels() {
    std::string channels = "850";
    for (int channel = 851; channel < 870; ++channel) channels += "|" + std::to_string(channel);
    return {"-ant", "0", "-mod", "3", "-bnd", "2", "-cha", channels, "-bw", "4"};
}

size_t CountStarting(const std::vector<std::string>& lines, size_t from, const std::string& start) {
    size_t count = 0;
    for (size_t i = from; i < lines.size(); ++i) count += lines[i].rfind(start, 0) == 0;
    return count;
}

// Where the line first appears in the journal from `from` on; npos when it does not.
size_t FindLine(const std::vector<std::string>& lines, const std::string& line, size_t from = 0) {
    for (size_t i = from; i < lines.size(); ++i) {
        if (lines[i] == line) return i;
    }
    return std::string::npos;
}

TEST(RobustE2e, AnInterruptedSweepTakesTheModemOutOfFtmFirst) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    Command command(env, FtmSweepOfTwentyChannels());
    PipedRun run = StartIntoPipe(command);
    ASSERT_GT(run.pid, 0);
    const std::string first = ReadFrom(run.reader, "Antenna: 0 Mode: 3 Band: 2 Channel: 851");
    ::kill(run.pid, SIGINT);
    ReadFrom(run.reader);
    ::close(run.reader);
    EXPECT_EQ(WaitFor(run.pid), 128 + SIGINT);
    const std::vector<std::string> journal = env.JournalLines();
    EXPECT_LT(CountStarting(journal, 0, "VelNasGetRssiFtm"), 20u) << "the sweep stopped early";
    size_t lastMeasurement = 0;
    for (size_t i = 0; i < journal.size(); ++i) {
        if (journal[i].rfind("VelNasGetRssiFtm", 0) == 0) lastMeasurement = i;
    }
    EXPECT_NE(FindLine(journal, "SetPower mode=0 -> 0", lastMeasurement), std::string::npos);
    ExpectDisconnectedLast(env);
}

// The first request finds the modem slow to leave FTM (it never reports the
// online mode, so leaving takes all ten re-reads): a second one ends the
// run there, without waiting for them.
TEST(RobustE2e, ASecondRequestEndsTheRunAtOnce) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    env.SetScenario("GetPower.mode = 0, 2\n");
    Command command(env, FtmSweepOfTwentyChannels());
    PipedRun run = StartIntoPipe(command);
    ASSERT_GT(run.pid, 0);
    ReadFrom(run.reader, "Antenna: 0 Mode: 3 Band: 2 Channel: 850");
    ::kill(run.pid, SIGINT);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (FindLine(env.JournalLines(), "SetPower mode=0 -> 0") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(run.pid, SIGINT);
    ReadFrom(run.reader);
    ::close(run.reader);
    EXPECT_EQ(WaitFor(run.pid), 128 + SIGINT);
    const std::vector<std::string> journal = env.JournalLines();
    const size_t leaving = FindLine(journal, "SetPower mode=0 -> 0");
    ASSERT_NE(leaving, std::string::npos);
    EXPECT_LT(CountStarting(journal, leaving, "GetPower"), 10u) << "the re-reads were not waited for";
    EXPECT_EQ(FindLine(journal, "QCWWANDisconnect -> 0"), std::string::npos);
}

TEST(RobustE2e, PinsLeaveTheArgumentList) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    Command command(env, {"-chp", "1234", "5678", "5678", "-rs", "3"});
    PipedRun run = StartIntoPipe(command);
    ASSERT_GT(run.pid, 0);
    const std::string console = ReadFrom(run.reader, "===== Signal strength =====");
    std::ifstream in("/proc/" + std::to_string(run.pid) + "/cmdline", std::ios::binary);
    std::ostringstream cmdline;
    cmdline << in.rdbuf();
    ReadFrom(run.reader);
    ::close(run.reader);
    EXPECT_EQ(WaitFor(run.pid), 0);

    ASSERT_TRUE(Contains(console, "===== Signal strength =====")) << console;
    const std::string arguments = cmdline.str();
    std::string blanked;
    for (const char* argument : {"-chp", "xxxx", "xxxx", "xxxx", "-rs", "3"}) blanked += std::string(argument) + '\0';
    EXPECT_TRUE(Contains(arguments, blanked)) << arguments;
    EXPECT_FALSE(Contains(arguments, "1234"));
    EXPECT_FALSE(Contains(arguments, "5678"));
}

// The run is held (ptrace) at the first folder it makes, the log's, and its
// argument list read there: the PINs must be gone before the log starts,
// whose start alone can take a good part of a second on a full archive.
TEST(RobustE2e, PinsAreGoneBeforeTheLogStarts) {
    WEXAL_REQUIRE_NATIVE();
#if !defined(__x86_64__)
    GTEST_SKIP() << "reads the system call number of an x86-64 process";
#else
    ToolEnvironment env;
    Command command(env, {"-chp", "1234", "5678", "5678"});
    const pid_t pid = Start(command, [] { ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr); });
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSTOPPED(status)) << "stops at its exec";
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    std::string arguments;
    long passOn = 0;
    while (::ptrace(PTRACE_SYSCALL, pid, nullptr, passOn) == 0 && ::waitpid(pid, &status, 0) == pid &&
           WIFSTOPPED(status)) {
        passOn = 0;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            passOn = WSTOPSIG(status);  // a signal for the tool itself
            continue;
        }
        user_regs_struct registers{};
        if (::ptrace(PTRACE_GETREGS, pid, nullptr, &registers) != 0) break;
        if (registers.orig_rax != SYS_mkdir && registers.orig_rax != SYS_mkdirat) continue;
        std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
        std::ostringstream cmdline;
        cmdline << in.rdbuf();
        arguments = cmdline.str();
        break;
    }
    ::ptrace(PTRACE_DETACH, pid, nullptr, nullptr);
    EXPECT_EQ(WaitFor(pid), 0);
    ASSERT_FALSE(arguments.empty()) << "the run made no folder";
    EXPECT_FALSE(Contains(arguments, "1234")) << arguments;
    EXPECT_FALSE(Contains(arguments, "5678")) << arguments;
#endif
}

// A full disk: a private mount of a tmpfs filled to its last page.
TEST(RobustE2e, ReportFileThatCannotBeWrittenIsNamedOnceAndTheRunGoesOn) {
    WEXAL_REQUIRE_NATIVE();
    if (::geteuid() != 0) GTEST_SKIP() << "a full file system of its own needs root to mount";
    for (bool xml : {false, true}) {
        SCOPED_TRACE(xml ? "xml" : "text");
        ToolEnvironment env;
        fs::create_directories(env.Path("full"));
        std::vector<std::string> args = {"-conf", "-im", "-o:", "full/report"};
        if (xml) args.push_back("-xml");
        Command command(env, args);
        const std::string full = env.Path("full");
        const std::string out = env.Path(".out");
        const pid_t pid = Start(command, [&] {
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("tmpfs", full.c_str(), "tmpfs", 0, "size=64k") != 0) {
                _exit(125);
            }
            const int filler = ::open((full + "/filler").c_str(), O_WRONLY | O_CREAT, 0600);
            const std::string block(4096, 'f');
            while (::write(filler, block.data(), block.size()) > 0) {
            }
            ::close(filler);
            const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(fd, STDOUT_FILENO);
        });
        const int status = WaitFor(pid);
        if (status == 125) GTEST_SKIP() << "no private mount here";
        EXPECT_EQ(status, 0);
        const std::string console = env.ReadFile(".out");
        const std::string file = std::string("full/report") + (xml ? ".xml" : ".txt");
        const std::string line = "Unable to write " + file + "; the file is incomplete.\r\n\r\n";
        EXPECT_EQ(Count(console, line), 1u) << console;
        EXPECT_TRUE(Contains(console, "IMEI")) << "the run stopped:\n" << console;
        EXPECT_TRUE(EndsWith(console, "\r\n"));
        ExpectDisconnectedLast(env);
    }
}

// The report file has the crash dump files' rules: no link at its name is
// followed, a FIFO there neither holds the run nor takes the report, and in
// a folder others may write no file another user owns is replaced.
TEST(RobustE2e, TheReportFileFollowsNoLinkAndOpensNoFifo) {
    WEXAL_REQUIRE_NATIVE();
    struct Case {
        const char* name;
        const char* report;  // the -o: value
        std::function<void(const ToolEnvironment&)> plant;
        bool needsRoot;
    };
    const Case cases[] = {
        {"a link at the name", "linked",
         [](const ToolEnvironment& env) { fs::create_symlink(env.Path("victim"), env.Path("linked.txt")); }, false},
        {"a FIFO at the name", "fifo", [](const ToolEnvironment& env) { ::mkfifo(env.Path("fifo.txt").c_str(), 0600); },
         false},
        {"another user's file in a shared folder", "shared/theirs",
         [](const ToolEnvironment& env) {
             fs::create_directories(env.Path("shared"));
             ::chmod(env.Path("shared").c_str(), 01777);
             WriteBytes(env.Path("shared/theirs.txt"), "keep");
             if (::chown(env.Path("shared/theirs.txt").c_str(), 65534, 65534) != 0) std::abort();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0) continue;
        ToolEnvironment env;
        env.WriteFile("victim", "keep");
        c.plant(env);
        Command command(env, {"-ts", "-o:", c.report});
        const ToolRun run = RunIntoPipe(command);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(Contains(run.out, std::string("Unable to open ") + c.report + ".txt\r\n\r\n")) << run.out;
        EXPECT_EQ(env.ReadFile("victim"), "keep");
        if (c.needsRoot) {
            EXPECT_EQ(env.ReadFile("shared/theirs.txt"), "keep");
        }
    }
}

// A set-user-ID copy: the kernel flags the start as secure, so the caller's
// environment must not choose the library the privileged run loads.
TEST(RobustE2e, PrivilegedRunIgnoresTheEnvironmentsChoices) {
    WEXAL_REQUIRE_NATIVE();
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a set-user-ID copy";
    if (kSanitizedBuild) GTEST_SKIP() << "LeakSanitizer does not run in a set-user-ID process";
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "no user nobody";
    ToolEnvironment env;
    struct statvfs mount {};
    if (::statvfs(env.dir().c_str(), &mount) != 0 || (mount.f_flag & ST_NOSUID) != 0) {
        GTEST_SKIP() << "the temporary folder is mounted nosuid";
    }
    ::chmod(env.dir().c_str(), 0755);
    const std::string copy = env.Path("wexal-setuid");
    fs::copy_file(WEXAL_BINARY_PATH, copy);
    ASSERT_EQ(::chown(copy.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    Command command(env, {"-im"}, copy);

    // Without the set-user-ID bit the copy loads the simulator the environment names.
    ASSERT_EQ(::chmod(copy.c_str(), 0755), 0);
    const ToolRun plain = RunIntoPipe(command);
    ASSERT_TRUE(Contains(plain.out, "  Device interface ID: ")) << plain.out;

    ASSERT_EQ(::chmod(copy.c_str(), 04755), 0);
    const ToolRun privileged = RunIntoPipe(command);
    EXPECT_EQ(privileged.exitCode, 0);
    EXPECT_EQ(privileged.out, "  Searching for device...\r\n\r\n  Unable to enumerate devices. \r\n\r\n");
}

}  // namespace
}  // namespace wexal::e2e
