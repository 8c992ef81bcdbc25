// The diagnostic log loses nothing and trusts nothing, seen from outside:
// the real tool beside files that are not logs, with a tiny size limit,
// with a flood of alter-event posts, killed by signals, started twice at
// once, in folders other users could tamper with; and tbdunscramble given
// its own input as output.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <semaphore.h>
#include <signal.h>
#include <spawn.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "e2e_harness.h"

namespace wexal::e2e {
namespace {

namespace fs = std::filesystem;

// The tests start the real programs in a fresh ToolEnvironment, then judge them by exit status and
// by what lies on disk afterwards. env.Run serves runs that only have to finish, while RunningTool
// starts a process the test can inspect, signal or crowd while it lives. SetLogSettings has to
// come before the run that is to see the settings. LogFolder, ArchiveFolder and LogFiles locate
// the logs, and TracedLines with InWrittenOrder turns them into sequences that two runs can be
// compared by.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // With the error argument a folder that does not exist gives an empty range instead of an
    // exception. Directory order is unspecified, hence the sort, which lets callers compare the
    // result with a sorted list.
    for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The settings of the per-logger key, for the native run's registry store.
void SetLogSettings(const ToolEnvironment& env, const std::string& values) {
    // The values are pasted as they are under the key's header, so callers pass complete .reg
    // lines with their own quotes and CRLF.
    env.WriteFile("registry/HKEY_CURRENT_USER.reg",
                  "Windows Registry Editor Version 5.00\r\n\r\n"
                  "[HKEY_CURRENT_USER\\Software\\ToolBoxDebug\\WEXAL]\r\n" +
                      values);
}

fs::path LogFolder(const ToolEnvironment& env) { return fs::path(env.Path("appdata")) / "Velmaro" / "Logs"; }
fs::path ArchiveFolder(const ToolEnvironment& env) { return LogFolder(env) / "WEXAL Archived Logs"; }

// A process of the tool running beside the test, for what happens while it runs.
class RunningTool {
public:
    // The program list supplies argv[0] and any leading arguments, and args follow it. No PATH
    // search takes place, so program[0] must be a path, which is why the Wine test goes through
    // /usr/bin/env. The char* arrays point into argv and environment_, so those vectors must not
    // change between filling the arrays and starting the process.
    RunningTool(const ToolEnvironment& env, const std::vector<std::string>& args,
                const std::vector<std::string>& program = {WEXAL_BINARY_PATH}, bool onTerminal = false) {
        std::vector<std::string> argv = program;
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv;
        for (auto& a : argv) cargv.push_back(a.data());
        cargv.push_back(nullptr);
        environment_ = env.NativeEnvironment();
        std::vector<char*> cenv;
        for (auto& e : environment_) cenv.push_back(e.data());
        cenv.push_back(nullptr);
        if (onTerminal) {
            // A terminal of its own, so the tool's key handling takes the signals over.
            pid_ = ::forkpty(&terminal_, nullptr, nullptr, nullptr);
            if (pid_ == 0) {
                ResetSignalsForTheTool();
                // _exit rather than exit: the forked child holds copies of the test's stdio
                // buffers and exit handlers, which must not run a second time.
                if (::chdir(env.dir().c_str()) != 0) ::_exit(127);
                ::execve(cargv[0], cargv.data(), cenv.data());
                ::_exit(127);
            }
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        // Standard output goes to a file in the environment's folder, where Unscramble reads it
        // back. O_TRUNC drops an earlier run's text, so read it before starting another
        // RunningTool in the same environment.
        posix_spawn_file_actions_addopen(&actions, 1, env.Path(".running-out").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        // The spawned process inherits the current folder, so the test's own is switched for the
        // call and put back afterwards. This holds for the whole test process: no other thread may
        // rely on relative paths meanwhile.
        const fs::path previous = fs::current_path();
        fs::current_path(env.dir());
        // Ignored and blocked signals are inherited across exec. A tool started with SIGINT
        // ignored, say, would not end as the signal tests expect.
        const DefaultSignalsSpawn signals;
        // After a failed spawn the content of pid_ is not specified. The value -1 fails the "pid_
        // > 0" tests in Wait and in the destructor, which matters because kill with -1 would
        // signal every process the user may signal.
        if (posix_spawn(&pid_, cargv[0], &actions, signals.get(), cargv.data(), cenv.data()) != 0) pid_ = -1;
        fs::current_path(previous);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~RunningTool() {
        // A test that leaves early through an ASSERT still gets here, so its process is ended and
        // reaped. A run already waited for is not signalled, since its process ID may belong to
        // another process by then.
        if (pid_ > 0 && !waited_) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        if (terminal_ >= 0) ::close(terminal_);
    }
    pid_t pid() const { return pid_; }
    // The wait status.
    int Wait() {
        int status = 0;
        if (pid_ > 0 && !waited_) ::waitpid(pid_, &status, 0);
        waited_ = true;
        status_ = status;
        return status_;
    }
    // The alter event's name ("/ToolBoxDebug_..."), found by the inode of
    // the semaphore the process has mapped (glibc maps it under a temporary
    // name), waiting up to thirty seconds for the logger's start (a loaded
    // machine may be slow to schedule it).
    std::string AlterEventName() const {
        for (int attempt = 0; attempt < 3000; ++attempt) {
            std::ifstream maps("/proc/" + std::to_string(pid_) + "/maps");
            std::string line;
            while (std::getline(maps, line)) {
                if (line.find("/dev/shm/sem.") == std::string::npos) continue;
                // A maps line holds range, access, offset, device, inode and path, so "7f10-7f11
                // rw-s 00000000 00:1a 42 /dev/shm/sem.x" gives inode 42.
                std::istringstream fields(line);
                std::string range, access, offset, device;
                unsigned long long inode = 0;
                fields >> range >> access >> offset >> device >> inode;
                std::error_code error;
                for (const auto& entry : fs::directory_iterator("/dev/shm", error)) {
                    const std::string name = entry.path().filename().string();
                    // Matching by inode picks this process's event even when other runs on the
                    // machine have events with the same prefix.
                    struct stat info {};
                    if (name.rfind("sem.ToolBoxDebug_AlterEvent_", 0) == 0 &&
                        ::stat(entry.path().c_str(), &info) == 0 && info.st_ino == inode) {
                        // The file "sem.ToolBoxDebug_AlterEvent_5_WEXAL" becomes
                        // "/ToolBoxDebug_AlterEvent_5_WEXAL": the four characters of "sem." go,
                        // and the leading slash that sem_open expects is added.
                        return "/" + name.substr(4);
                    }
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Empty means no event was found in time, also when the process ended early. Callers must
        // check for it before SemaphoreExists, whose substr(1) throws on an empty string.
        return "";
    }

private:
    pid_t pid_ = -1;
    int terminal_ = -1;
    bool waited_ = false;
    int status_ = 0;
    std::vector<std::string> environment_;
};

bool SemaphoreExists(const std::string& name) { return fs::exists("/dev/shm/sem." + name.substr(1)); }

// A log line without its time, counter seconds and thread columns, and with
// the numbers that differ between runs (durations, the process ID) masked.
std::string Comparable(const std::string& line) {
    static const std::regex columns(R"(^[A-Z][a-z]{2}-\d\d \d\d:\d\d:\d\d\.\d{3} \d+\.\d{6} [0-9a-f]{8})");
    // The columns must go before the digits are masked, or the pattern would no longer match.
    // "Jun-01 10:00:00.123 12.345678 0000abcd i :   rCode 12" becomes " i :   rCode #". A line
    // without the columns keeps its text and only has its numbers masked.
    return std::regex_replace(std::regex_replace(line, columns, ""), std::regex(R"(\d+)"), "#");
}

std::vector<std::string> TracedLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::istringstream in(bytes);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Header, footer and blank lines frame a log rather than trace anything. Left in, they
        // would make one whole log differ from the same lines spread over several files.
        if (line.empty() || line[0] == '=' || line.rfind("Log Ended", 0) == 0) continue;
        lines.push_back(Comparable(line));
    }
    return lines;
}

// The files of one run in the order they were written: by name, with the
// counter suffix read as a number.
std::vector<fs::path> InWrittenOrder(std::vector<fs::path> files) {
    auto key = [](const fs::path& file) {
        const std::string stem = file.stem().string();
        const size_t mark = stem.rfind('_');
        const std::string suffix = stem.substr(mark + 1);
        const bool counted = !suffix.empty() && std::all_of(suffix.begin(), suffix.end(), ::isdigit);
        return std::make_pair(counted ? stem.substr(0, mark) : stem, counted ? std::stoi(suffix) : 1);
    };
    std::sort(files.begin(), files.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    return files;
}

// Sub-folders are not entered, so archived logs do not count as logs of the folder above. A
// missing folder gives an empty list, the order is the directory's own, and any .txt file counts,
// a readme included.
std::vector<fs::path> LogFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.is_regular_file() && entry.path().extension() == ".txt") files.push_back(entry.path());
    }
    return files;
}

// These names share the log's "WEXAL" start, and the readme its .txt ending too, so a sweep that
// matched names loosely would catch them.
const char* const kNotLogs[] = {"WEXAL.exe", "WEXAL Readme.txt", "WEXAL.cfg"};

TEST(LogSafetyE2e, ARelativeLogNameSparesTheExecutableAndItsFiles) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    const fs::path bin = fs::path(env.dir()) / "bin";
    fs::create_directories(bin);
    fs::copy_file(WEXAL_BINARY_PATH, bin / "wexal");
    for (const char* name : kNotLogs) WriteBytes(bin / name, std::string("not a log: ") + name);
    env.UseExecutables((bin / "wexal").string(), "");
    // A name without a folder puts the log beside the executable, so the log, its archive and the
    // files to be spared all meet in bin.
    SetLogSettings(env, "\"OutputFileName\"=\"WEXAL.txt\"\r\n");
    // Two runs are needed: only the second finds an earlier log to archive.
    for (int run = 0; run < 2; ++run) EXPECT_EQ(env.Run({"?"}).exitCode, 0);
    for (const char* name : kNotLogs) EXPECT_EQ(ReadBytes(bin / name), std::string("not a log: ") + name);
    // The first run's log went into the archive beside the executable.
    EXPECT_EQ(LogFiles(bin / "WEXAL Archived Logs").size(), 1u);
    EXPECT_EQ(LogFiles(bin).size(), 2u) << "the readme and the second run's log";
}

TEST(LogSafetyE2e, UnderWineTheExecutableStillStartsAfterARunBesideItsLog) {
    WEXAL_REQUIRE_WINDOWS();
    ToolEnvironment env;
    const fs::path bin = fs::path(env.dir()) / "bin";
    fs::create_directories(bin);
    fs::copy_file(std::string(WEXAL_WINDOWS_BUILD) + "/WEXAL.exe", bin / "WEXAL.exe");
    for (const char* name : {"WEXAL Readme.txt", "WEXAL.cfg"}) WriteBytes(bin / name, "kept");
    env.UseExecutables("", (bin / "WEXAL.exe").string());
    // A prefix of this test's own: the setting must not reach other tests' runs.
    env.AddEnvironment("WINEPREFIX=" + env.Path("wine"));
    RunningTool reg(env,
                    {"reg", "add", "HKCU\\Software\\ToolBoxDebug\\WEXAL", "/v", "OutputFileName", "/d", "WEXAL.txt",
                     "/f"},
                    {"/usr/bin/env", "WINEPREFIX=" + env.Path("wine"), "WINEDEBUG=-all",
                     "WINEDLLOVERRIDES=mscoree,mshtml=", "wine"});
    // The setting has to be stored before the first run of the tool, so the registry command is
    // waited for here.
    ASSERT_EQ(reg.Wait(), 0);
    const std::string before = ReadBytes(bin / "WEXAL.exe");
    for (int run = 0; run < 2; ++run) {
        // The second run matters most: it could not start if the first had moved or overwritten
        // its own executable.
        const ToolRun result = env.RunWindows({"?"});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_NE(result.out.find("-smbios"), std::string::npos) << "run " << run << " started and showed the usage";
    }
    EXPECT_EQ(ReadBytes(bin / "WEXAL.exe"), before);
    for (const char* name : {"WEXAL Readme.txt", "WEXAL.cfg"}) EXPECT_EQ(ReadBytes(bin / name), "kept");
    EXPECT_EQ(LogFiles(bin / "WEXAL Archived Logs").size(), 1u);
}

TEST(LogSafetyE2e, ATinySizeLimitKeepsEveryTracedLineInOrder) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment whole;
    ASSERT_EQ(whole.Run({"-conf", "-im", "-ic"}).exitCode, 0);
    const std::vector<fs::path> single = LogFiles(LogFolder(whole));
    ASSERT_EQ(single.size(), 1u);
    const std::vector<std::string> expected = TracedLines(ReadBytes(single[0]));
    // A reference of only a few lines would make the comparison at the end mean little.
    ASSERT_GT(expected.size(), 30u);

    ToolEnvironment split;
    // Both values are hexadecimal, 1000 in decimal. The small size makes the log split, and the
    // high archive count keeps the pieces from being pruned: the default keeps twenty, as the next
    // test shows.
    SetLogSettings(split, "\"MaxLogSize\"=dword:000003e8\r\n\"ArchivedLogs\"=dword:000003e8\r\n");
    ASSERT_EQ(split.Run({"-conf", "-im", "-ic"}).exitCode, 0);
    std::vector<fs::path> files = LogFiles(ArchiveFolder(split));
    const std::vector<fs::path> current = LogFiles(LogFolder(split));
    ASSERT_EQ(current.size(), 1u);
    // The piece still in the log folder belongs to the same run as the archived ones, so it joins
    // them before sorting.
    files.push_back(current[0]);
    std::vector<std::string> lines;
    for (const auto& file : InWrittenOrder(files)) {
        const auto more = TracedLines(ReadBytes(file));
        lines.insert(lines.end(), more.begin(), more.end());
    }
    // More than two files shows that the limit did split the log; with a single file the equality
    // below would prove nothing about splitting.
    EXPECT_GT(files.size(), 2u);
    // Comparing whole sequences catches lost, doubled and reordered lines alike.
    EXPECT_EQ(lines, expected);
}

TEST(LogSafetyE2e, TheArchiveKeepsTheNewestEarlierLogsByTheirOwnTimes) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    std::vector<std::string> newest;
    for (int day = 1; day <= 30; ++day) {
        // Names sort against the days, so only the times can order them.
        char name[64];
        // Day 1 is named 2025-06-30 and day 30 is named 2025-06-01, so pruning by name would keep
        // the wrong files.
        std::snprintf(name, sizeof name, "WEXAL 2025-06-%02d_10.00.00.000.txt", 31 - day);
        const fs::path file = LogFolder(env) / name;
        WriteBytes(file, "run of day " + std::to_string(day));
        struct tm june {};
        // tm_year counts from 1900 and tm_mon from 0, so 125 and 5 mean June 2025.
        june.tm_year = 125;
        june.tm_mon = 5;
        june.tm_mday = day;
        june.tm_hour = 10;
        const timespec times[2] = {{mktime(&june), 0}, {mktime(&june), 0}};
        // The times are set after the content is written, because writing would move the
        // modification time to now.
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
        // Days 11 to 30 are the twenty logs expected to stay, named from 2025-06-20 back to
        // 2025-06-01.
        if (day >= 11) newest.push_back(name);
    }
    std::sort(newest.begin(), newest.end());
    ASSERT_EQ(env.Run({"?"}).exitCode, 0);
    EXPECT_EQ(Names(ArchiveFolder(env)), newest);
    for (const auto& name : newest) {
        EXPECT_EQ(ReadBytes(ArchiveFolder(env) / name).rfind("run of day ", 0), 0u);
    }
}

TEST(LogSafetyE2e, AFloodOfAlterEventPostsCostsAFewReloadsAndNoCrash) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    RunningTool tool(env, {"-rs", "3"});
    const std::string name = tool.AlterEventName();
    ASSERT_FALSE(name.empty());
    // Without O_CREAT this opens the tool's own event or fails; it cannot make a second one that
    // nobody listens to.
    sem_t* event = ::sem_open(name.c_str(), 0);
    ASSERT_NE(event, SEM_FAILED);
    for (int i = 0; i < 200000; ++i) ::sem_post(event);
    ::sem_close(event);
    const int status = tool.Wait();
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::vector<fs::path> logs = LogFiles(LogFolder(env));
    ASSERT_EQ(logs.size(), 1u);
    const std::string bytes = ReadBytes(logs[0]);
    size_t reloads = 0;
    const std::string reload = "Apply TBD logging registry over-rides";
    for (size_t at = bytes.find(reload); at != std::string::npos; at = bytes.find(reload, at + 1)) ++reloads;
    // Two at start, then one per poll that found posts waiting.
    EXPECT_LE(reloads, 12u);
    EXPECT_NE(bytes.find("Log Ended"), std::string::npos);
    EXPECT_FALSE(SemaphoreExists(name));
}

TEST(LogSafetyE2e, TheAlterEventIsRemovedWhenASignalEndsTheRun) {
    WEXAL_REQUIRE_NATIVE();
    for (const bool onTerminal : {false, true}) {
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
            SCOPED_TRACE(std::string(strsignal(signal)) + (onTerminal ? " on a terminal" : " without a terminal"));
            ToolEnvironment env;
            RunningTool tool(env, {"-rs", "30"}, {WEXAL_BINARY_PATH}, onTerminal);
            ASSERT_GT(tool.pid(), 0) << "could not start the tool" << (onTerminal ? " on a terminal" : "");
            const std::string name = tool.AlterEventName();
            // An empty name must not reach SemaphoreExists. FAIL returns from the whole test, so
            // the remaining signals are not tried.
            if (name.empty()) {
                const int status = tool.Wait();
                FAIL() << "no alter event appeared; wait status " << status;
            }
            ASSERT_TRUE(SemaphoreExists(name));
            // On a terminal the key test has switched the terminal over by now.
            std::this_thread::sleep_for(std::chrono::milliseconds(onTerminal ? 1500 : 0));
            ::kill(tool.pid(), signal);
            const int status = tool.Wait();
            // The event's removal must not swallow the signal: the parent has to see a death by
            // that signal, not an ordinary exit code.
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "the signal still ends the run";
            EXPECT_FALSE(SemaphoreExists(name));
        }
    }
}

// A run killed with SIGKILL runs no handler and leaves its event's name; the
// next run removes it, and leaves a running one's name alone.
TEST(LogSafetyE2e, AKilledRunsEventNameIsRemovedByTheNextRun) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    RunningTool killed(env, {"-rs", "30"});
    const std::string killedName = killed.AlterEventName();
    ASSERT_FALSE(killedName.empty());
    ::kill(killed.pid(), SIGKILL);
    // Until it is reaped, a killed process stays a zombie and its process ID still exists. Waiting
    // makes it really gone before the next run looks.
    killed.Wait();
    ASSERT_TRUE(SemaphoreExists(killedName)) << "nothing ran to remove it";
    RunningTool running(env, {"-rs", "30"});
    const std::string runningName = running.AlterEventName();
    ASSERT_FALSE(runningName.empty());
    // A name made within the last minute is spared (its run may be just
    // starting); both are made older than that.
    const timespec longAgo[2] = {{::time(nullptr) - 120, 0}, {::time(nullptr) - 120, 0}};
    // Both names get the same age of two minutes, so age cannot tell them apart; what differs is
    // that one's process still runs.
    for (const std::string& name : {killedName, runningName}) {
        ASSERT_EQ(::utimensat(AT_FDCWD, ("/dev/shm/sem." + name.substr(1)).c_str(), longAgo, 0), 0);
    }

    EXPECT_EQ(env.Run({"-conf"}).exitCode, 0);
    EXPECT_FALSE(SemaphoreExists(killedName));
    EXPECT_TRUE(SemaphoreExists(runningName));
    ::kill(running.pid(), SIGTERM);
    running.Wait();
    EXPECT_FALSE(SemaphoreExists(runningName));
}

// Another user's names in /dev/shm, every one the run could choose in the
// next seconds. They are made in a /dev/shm of this test's own (a private
// mount), so no other run on the machine, a test or a real one, meets them.
TEST(LogSafetyE2e, AnEventNameTakenByAnotherUserDoesNotStopTheLog) {
    WEXAL_REQUIRE_NATIVE();
    if (::geteuid() != 0) GTEST_SKIP() << "another user's event name, and a /dev/shm of its own, need root";
    ToolEnvironment env;
    // Test assertions made in a forked child do not reach the parent, so the child reports by exit
    // code. The unnumbered outcomes count up from kPassed, giving the 1 to 4 of the message at the
    // end.
    enum Outcome { kPassed = 0, kRunFailed, kNotOneLog, kNoFooter, kNamesTouched, kNoPrivateShm = 77 };
    const pid_t child = ::fork();
    if (child == 0) {
        // The mounts are made private first, since on a system that shares them the new /dev/shm
        // would spread to the rest of the machine. Afterwards only this child and the processes it
        // starts see the tmpfs.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", "/dev/shm", "tmpfs", 0, "mode=1777") != 0) {
            _exit(kNoPrivateShm);
        }
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // The names carry milliseconds of the monotonic clock: 12 s and 345678901 ns give 12345.
        // The loop takes 3000 ticks from there, so the run below has to choose its name within
        // three seconds of this reading.
        const unsigned long long ticks = static_cast<unsigned long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
        std::vector<std::string> taken;
        for (unsigned long long tick = ticks; tick < ticks + 3000; ++tick) {
            const std::string name = "/ToolBoxDebug_AlterEvent_" + std::to_string(tick) + "_WEXAL";
            sem_t* event = ::sem_open(name.c_str(), O_CREAT | O_EXCL, 0666, 0);
            if (event == SEM_FAILED) continue;
            ::sem_close(event);
            // Only names whose owner really changed are recorded, so the check after the run
            // covers just those.
            if (::chown(("/dev/shm/sem." + name.substr(1)).c_str(), 65534, 65534) == 0) taken.push_back(name);
        }
        if (env.Run({"-conf"}).exitCode != 0) _exit(kRunFailed);
        const std::vector<fs::path> logs = LogFiles(LogFolder(env));
        if (logs.size() != 1) _exit(kNotOneLog);
        if (ReadBytes(logs[0]).find("Log Ended") == std::string::npos) _exit(kNoFooter);
        for (const auto& name : taken) {
            struct stat info {};
            // A missing name means the run removed it, and another owner means it was replaced;
            // both count as touched.
            if (::stat(("/dev/shm/sem." + name.substr(1)).c_str(), &info) != 0 || info.st_uid != 65534) {
                _exit(kNamesTouched);
            }
        }
        _exit(kPassed);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kNoPrivateShm) GTEST_SKIP() << "no private mount here";
    EXPECT_EQ(WEXITSTATUS(status), kPassed) << "1: the run failed, 2: not one log, 3: no footer, "
                                               "4: another user's names were touched";
}

TEST(LogSafetyE2e, FoldersOthersCouldTamperWithGetNoLog) {
    WEXAL_REQUIRE_NATIVE();
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; they get the
        // environment as their argument.
        void (*arrange)(const ToolEnvironment& env);
        bool needsRoot;
    };
    const Case cases[] = {
        {"Velmaro is a link to a folder elsewhere",
         [](const ToolEnvironment& env) {
             fs::create_directories(env.Path("elsewhere/Logs"));
             fs::create_directory_symlink(env.Path("elsewhere"), env.Path("appdata/Velmaro"));
         },
         false},
        {"Logs belongs to another user",
         [](const ToolEnvironment& env) {
             fs::create_directories(LogFolder(env));
             // Inside the lambda a failed ASSERT only leaves the lambda, so the loop below still
             // runs the tool for this case.
             ASSERT_EQ(::chown(LogFolder(env).c_str(), 65534, 65534), 0);
         },
         true},
        {"Logs is writable by every user, sticky or not",
         [](const ToolEnvironment& env) {
             fs::create_directories(LogFolder(env));
             ::chmod(LogFolder(env).c_str(), 01777);
         },
         false},
        {"an earlier log is a link to another file",
         [](const ToolEnvironment& env) {
             WriteBytes(env.Path("victim"), "precious");
             fs::create_directories(LogFolder(env));
             fs::create_symlink(env.Path("victim"), LogFolder(env) / "WEXAL 2025-06-01_10.00.00.000.txt");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsRoot && ::geteuid() != 0) continue;
        ToolEnvironment env;
        c.arrange(env);
        const ToolRun run = env.Run({"-conf"});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_NE(run.out.find("Device interface ID"), std::string::npos) << "the run itself goes on";
        // Only the case of the linked log creates "victim", so its presence selects these checks.
        // The folder check further down must be skipped here: is_regular_file follows links, so
        // LogFiles would count the planted link as a log.
        if (fs::exists(env.Path("victim"))) {
            EXPECT_EQ(ReadBytes(env.Path("victim")), "precious");
            EXPECT_TRUE(fs::is_symlink(LogFolder(env) / "WEXAL 2025-06-01_10.00.00.000.txt"));
            continue;
        }
        // Both the usual folder and the link's target are searched, since a log written through
        // the link would land in the target. Folders a case did not create count as empty.
        for (const auto& folder : {LogFolder(env), fs::path(env.Path("elsewhere/Logs"))}) {
            EXPECT_TRUE(LogFiles(folder).empty()) << folder;
        }
    }
}

TEST(LogSafetyE2e, LogsAreReadableByOwnerAndGroupOnly) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    ASSERT_EQ(env.Run({"?"}).exitCode, 0);
    // The second run moves the first one's log away, which brings the archive folder into being
    // for the permission checks and leaves one log here.
    ASSERT_EQ(env.Run({"?"}).exitCode, 0);
    const std::vector<fs::path> logs = LogFiles(LogFolder(env));
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(fs::status(logs[0]).permissions() & fs::perms::all, fs::perms(0640));
    for (const auto& folder : {LogFolder(env).parent_path(), LogFolder(env), ArchiveFolder(env)}) {
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms(0750)) << folder;
    }
    // Without a common folder the user's state folder, made owner-only.
    ToolEnvironment user;
    user.AddEnvironment("WEXAL_COMMON_APPDATA=");
    // "fresh/state" does not exist beforehand, so the permissions checked below are the ones the
    // tool gave it.
    user.AddEnvironment("XDG_STATE_HOME=" + user.Path("fresh/state"));
    ASSERT_EQ(user.Run({"?"}).exitCode, 0);
    EXPECT_EQ(fs::status(user.Path("fresh/state")).permissions() & fs::perms::all, fs::perms(0700));
    EXPECT_EQ(LogFiles(fs::path(user.Path("fresh/state")) / "Velmaro" / "Logs").size(), 1u);
}

TEST(LogSafetyE2e, ASecondInstanceLeavesTheRunningOnesLogAlone) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    RunningTool first(env, {"-rs", "5"});
    ASSERT_FALSE(first.AlterEventName().empty()) << "the first run has started its log";
    std::vector<fs::path> logs;
    // The event may appear before the log file does, so the folder is polled up to 500 times with
    // 10 ms between, about five seconds.
    for (int attempt = 0; attempt < 500 && logs.empty(); ++attempt) {
        logs = LogFiles(LogFolder(env));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(logs.size(), 1u);
    const fs::path running = logs[0];
    // The second run starts (and sweeps) while the first is sampling.
    ASSERT_EQ(env.Run({"?"}).exitCode, 0);
    EXPECT_TRUE(fs::exists(running)) << "the running log stays in place";
    EXPECT_TRUE(LogFiles(ArchiveFolder(env)).empty());
    ASSERT_EQ(first.Wait(), 0);
    const std::string bytes = ReadBytes(running);
    // The header at the start and the footer further on show that the first run kept writing to
    // this same file until its end.
    EXPECT_EQ(bytes.rfind("\r\n======= WEXAL", 0), 0u);
    EXPECT_NE(bytes.find("Log Ended"), std::string::npos);
    EXPECT_EQ(LogFiles(LogFolder(env)).size(), 2u);
}

std::string Unscramble(const ToolEnvironment& env, const std::vector<std::string>& args, int* status) {
    RunningTool tool(env, args, {WEXAL_TBDUNSCRAMBLE_PATH});
    *status = tool.Wait();
    // Read only after Wait, when the process has ended and its output is complete.
    return env.ReadFile(".running-out");
}

TEST(LogSafetyE2e, TbdunscrambleNeverDestroysItsInput) {
    ToolEnvironment env;
    if (!fs::exists(WEXAL_TBDUNSCRAMBLE_PATH)) GTEST_SKIP() << "tbdunscramble was not built";
    const std::string plain = "\r\n======= WEXAL - =======\r\nIMEI 490154203237518\r\n";
    std::string scrambled = plain;
    // XOR with the same byte undoes itself, so unscrambling this must give back exactly the plain
    // text.
    for (char& c : scrambled) c = static_cast<char>(c ^ 0xA5);
    env.WriteFile("x", scrambled);
    fs::create_hard_link(env.Path("x"), env.Path("hardlink"));
    fs::create_symlink(env.Path("x"), env.Path("symlink"));
    // Four ways to reach one file. Comparing the two arguments as text would catch only "x"; the
    // others need the files themselves compared.
    for (const char* output : {"./x", "x", "hardlink", "symlink"}) {
        SCOPED_TRACE(output);
        int status = 0;
        Unscramble(env, {"x", output}, &status);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
        EXPECT_EQ(env.ReadFile("x"), scrambled);
    }
    int status = 0;
    Unscramble(env, {"x", "plain.txt"}, &status);
    // This is the raw wait status: 0 means a normal exit with code 0.
    EXPECT_EQ(status, 0);
    EXPECT_EQ(env.ReadFile("plain.txt"), plain);
    // The output was written beside its name and moved into place: nothing else is left.
    for (const auto& name : Names(env.dir())) EXPECT_EQ(name.rfind("plain.txt.", 0), std::string::npos) << name;
}

}  // namespace
}  // namespace wexal::e2e
