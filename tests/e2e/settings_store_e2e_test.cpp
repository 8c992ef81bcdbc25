// The Linux settings store and the crash dump files under what happens on
// stations: runs that share a process ID, another process holding the lock,
// many runs at once, files an administrator locked, links someone planted.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e_harness.h"
#include "log_lines.h"

namespace wexal::e2e {
namespace {

namespace fs = std::filesystem;

// Runs the built tool as a separate process against a settings folder prepared in advance, then
// compares its console text and the files it left behind. The tests own a fresh ToolEnvironment,
// plant `.reg` files, locks, FIFOs or links under it, and only then start the tool. Most use the
// environment's blocking Run; those that need overlapping runs, a time limit or a wrapper command
// pair Start with Wait or WaitAtMost, so that each child is reaped. Where a store must survive a
// refused write, the whole file is compared with the text planted before the run.
const std::string kBound = "  Searching for device...\r\n\r\n  Device interface ID: QCQMI0008 \r\n\r\n";
const std::string kQdlKey = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmaro Inc\\QDL]";
// Left without its closing bracket, so that a subkey name can be appended before the bracket is
// added.
const std::string kUsbflagsKey = "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\usbflags";

// Starts argv with env, standard output to outPath; the caller waits.
pid_t Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& outPath) {
    // The actions run in the child before the program starts, so the test's own descriptors 0, 1
    // and 2 stay as they are. Input comes from /dev/null and error text is discarded; only
    // standard output reaches a file, truncated first.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The pointers refer into the caller's strings, which outlive the spawn call. Both arrays need
    // a closing null pointer, because that is how their end is found.
    std::vector<char*> cargv;
    for (const auto& arg : argv) cargv.push_back(const_cast<char*>(arg.c_str()));
    cargv.push_back(nullptr);
    std::vector<char*> cenv;
    for (const auto& entry : env) cenv.push_back(const_cast<char*>(entry.c_str()));
    cenv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp looks the name up in PATH, which lets a test pass plain "unshare" as well as a
    // full path. The process ID is unspecified after a failed spawn, so it is set back to -1 for
    // callers to check.
    if (posix_spawnp(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Blocks without a limit until the child ends. Death by a signal is mapped as a shell does it:
// SIGKILL, signal 9, gives 137, so it cannot pass for exit code 0.
int Wait(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Builds one complete section in the store's text form, with CRLF line ends and a blank line after
// it, so sections can be joined directly. A name containing a backslash yields a nested key.
std::string UsbflagsSection(const std::string& name) {
    return kUsbflagsKey + "\\" + name + "]\r\n\"osvc\"=hex:00,00\r\n\r\n";
}

// Returns the paths rather than a count, so that a failed comparison with "" prints which
// temporary files remain.
std::string Temporaries(const ToolEnvironment& env) {
    std::string names;
    for (const auto& entry : fs::directory_iterator(env.Path("registry"))) {
        if (entry.path().filename().string().find(".tmp.") != std::string::npos) names += entry.path().string() + " ";
    }
    return names;
}

TEST(SettingsStoreE2e, RunsWithTheSameProcessIdAsADeadWriterStillStore) {
    WEXAL_REQUIRE_NATIVE();
    // Being root is not enough, since a container may still refuse new namespaces; the harmless
    // trial command finds that out before the test depends on it.
    if (::geteuid() != 0 || ::system("unshare -p -f true >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "a PID namespace needs a run as root with unshare";
    }
    ToolEnvironment env;
    // In a fresh PID namespace every run gets the same small process ID; a
    // writer killed there left its temporaries under those numbers.
    for (int pid = 1; pid <= 4; ++pid) {
        env.WriteFile("registry/HKEY_LOCAL_MACHINE.reg.tmp." + std::to_string(pid) + ".0", "Windows Registry");
    }
    // With -f, unshare forks after creating the namespace, so the tool is the child that gets the
    // low process ID; unshare itself stays outside. The value is kept last so that the loop can
    // replace it.
    std::vector<std::string> argv = {"unshare", "-p", "-f", WEXAL_BINARY_PATH, "-usbcomp:", "8"};
    for (int run = 0; run < 2; ++run) {
        const std::string out = env.Path("out" + std::to_string(run) + ".txt");
        ASSERT_EQ(Wait(Start(argv, env.NativeEnvironment(), out)), 0);
        EXPECT_EQ(ReadBytes(out), kBound + "  USB composition set to " + argv.back() + ". Reseting device ...\r\n");
        // Changed only after the output check, which reads the value just used. The first run
        // stores 8 and the second 9, so finding 9 below proves that the later run stored its value
        // too.
        argv.back() = "9";
    }
    EXPECT_NE(env.ReadFile("registry/HKEY_LOCAL_MACHINE.reg").find("\"USBCOMP_OVERRIDE\"=dword:00000009"),
              std::string::npos);
    // Covers the four planted files as well as whatever the two runs created.
    EXPECT_EQ(Temporaries(env), "");
}

// The run's exit code; -1, after killing it, when it has not ended in time.
int WaitAtMost(pid_t pid, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // With WNOHANG a result of 0 means the child is still running; any other result ends the loop.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            // The killed child has been waited for by now, so no zombie is left and nothing still
            // writes into the folder.
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Only plain files hold settings: a FIFO or a device where a settings file
// or its lock should be neither holds the run nor feeds it without end, and
// the log says which file was not read.
TEST(SettingsStoreE2e, SettingsFilesThatAreNoPlainFilesNeitherHoldNorFeedTheRun) {
    // One obstacle and one command line for each case: the user's file is exercised with "-conf",
    // the machine file and its lock with "-usbcomp:".
    struct Case {
        const char* name;
        const char* file;  // in the store's folder
        bool fifo;         // else a link to /dev/zero
        std::vector<std::string> args;
        const char* notice;
    };
    const Case cases[] = {
        {"the user's file a FIFO", "HKEY_CURRENT_USER.reg", true, {"-conf"},
         "HKEY_CURRENT_USER.reg is not a plain file; it is not read"},
        {"the user's file a link to /dev/zero", "HKEY_CURRENT_USER.reg", false, {"-conf"},
         "HKEY_CURRENT_USER.reg is not a plain file; it is not read"},
        {"the machine file a FIFO", "HKEY_LOCAL_MACHINE.reg", true, {"-usbcomp:", "6"},
         "HKEY_LOCAL_MACHINE.reg is not a plain file; it is not read"},
        {"the machine file's lock a FIFO", "HKEY_LOCAL_MACHINE.reg.lock", true, {"-usbcomp:", "6"},
         "HKEY_LOCAL_MACHINE.reg.lock is not a plain file; the settings are not written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolEnvironment env;
        const std::string file = env.Path("registry/") + c.file;
        fs::create_directories(env.Path("registry"));
        if (c.fifo) {
            // Nobody opens the other end, so a plain blocking open for reading would wait here
            // forever.
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        } else {
            // Reading /dev/zero never reaches an end of file, so a reader that follows the link
            // and reads to the end would not finish.
            fs::create_symlink("/dev/zero", file);
        }
        std::vector<std::string> argv = {WEXAL_BINARY_PATH};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        // Started directly so that WaitAtMost can put a limit on it; a run that hangs then fails
        // its case instead of stalling the whole test program.
        const pid_t pid = Start(argv, env.NativeEnvironment(), env.Path(".out"));
        ASSERT_GT(pid, 0);
        EXPECT_EQ(WaitAtMost(pid, std::chrono::seconds(30)), 0) << "-1: the run was held";
        // rfind with position 0 tests for a prefix. What follows the device lines differs between
        // the two commands, so only the common start is checked.
        EXPECT_EQ(env.ReadFile(".out").rfind(kBound, 0), 0u) << env.ReadFile(".out");
        EXPECT_NE(AllLogs(env).find(c.notice), std::string::npos) << AllLogs(env);
    }
}

// A key 8,000 levels deep in a 16 KB file: it is not read, the file is
// never rewritten from what was read, and the rest of it still serves.
TEST(SettingsStoreE2e, AKeyNestedTooDeepIsLeftOutAndTheRestOfTheFileServes) {
    ToolEnvironment env;
    std::string deep = "SOFTWARE";
    // The loop starts at 1 because "SOFTWARE" is already the first level: 7,999 additions make
    // 8,000 levels.
    for (int level = 1; level < 8000; ++level) deep += "\\k";
    // The second key comes after the deep one and names a log file of its own. That log can appear
    // only if reading went on past the key that was left out.
    const std::string machine = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\" + deep +
                                "]\r\n\"a\"=dword:00000001\r\n\r\n"
                                "[HKEY_LOCAL_MACHINE\\Software\\ToolBoxDebug\\WEXAL]\r\n"
                                "\"OutputFileName\"=\"" + env.Path("appdata/Velmaro/Logs/Deep.txt") + "\"\r\n";
    WriteBytes(env.Path("registry/HKEY_LOCAL_MACHINE.reg"), machine);
    const ToolRun run = env.Run({"-usbcomp:", "6"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.rfind(kBound, 0), 0u) << run.out;
    // The command would normally store a value. Byte equality shows that the file was left alone,
    // since writing it back from memory would lose the deep key.
    EXPECT_EQ(env.ReadFile("registry/HKEY_LOCAL_MACHINE.reg"), machine);
    bool deepLog = false;
    for (const auto& entry : fs::recursive_directory_iterator(env.Path("appdata"))) {
        // Only the start of the name is compared, because more text follows "Deep" and a space in
        // the log's file name.
        if (entry.path().filename().string().rfind("Deep ", 0) == 0) deepLog = true;
    }
    EXPECT_TRUE(deepLog) << "the per-logger key beside the deep one is read";
    EXPECT_NE(AllLogs(env).find("holds keys nested deeper than 512 levels"), std::string::npos) << AllLogs(env);
}

TEST(SettingsStoreE2e, ALockHeldElsewhereEndsTheRunWithTheRegistryFailure) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    const std::string store = "Windows Registry Editor Version 5.00\r\n\r\n" + kQdlKey + "\r\n\"USBCOMP\"=dword:00000009\r\n";
    env.WriteFile("registry/HKEY_LOCAL_MACHINE.reg", store);
    // An flock lock belongs to the open file, not to the path, so the tool's own open of this file
    // conflicts with it for as long as this descriptor stays open.
    const int lock = ::open(env.Path("registry/HKEY_LOCAL_MACHINE.reg.lock").c_str(), O_RDONLY | O_CREAT, 0644);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    ToolRun run = env.Run({"-usbcomp:", "8"});
    ::close(lock);
    // The exit code stays 0 although nothing was stored; the failure shows only in the console
    // text.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, kBound +
                           "  The device took USB composition 8, but the registry could not store it (error code: "
                           "1460).\r\n  Reseting device ...\r\n");
    EXPECT_EQ(env.ReadFile("registry/HKEY_LOCAL_MACHINE.reg"), store);
}

TEST(SettingsStoreE2e, AReadOnlyStoreIsReportedNotSet) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    // The two values differ on purpose: the override is 0x0a, which is 10, and the other is 9.
    // With the argument 0 the tool must send 9, which shows that it passed over the override even
    // though it could not remove it.
    const std::string store = "Windows Registry Editor Version 5.00\r\n\r\n" + kQdlKey +
                              "\r\n\"USBCOMP_OVERRIDE\"=dword:0000000a\r\n\"USBCOMP\"=dword:00000009\r\n";
    env.WriteFile("registry/HKEY_LOCAL_MACHINE.reg", store);
    ASSERT_EQ(::chmod(env.Path("registry/HKEY_LOCAL_MACHINE.reg").c_str(), 0444), 0);
    // Explicit: the override cannot be written; 0: the old override cannot be removed.
    for (const auto& [value, sent] : {std::pair<const char*, const char*>{"8", "8"}, {"0", "9"}}) {
        ToolRun run = env.Run({"-usbcomp:", value});
        EXPECT_EQ(run.out, kBound + "  The device took USB composition " + sent +
                               ", but the registry could not store it (error code: 5).\r\n  Reseting device ...\r\n");
    }
    EXPECT_EQ(env.ReadFile("registry/HKEY_LOCAL_MACHINE.reg"), store);
}

TEST(SettingsStoreE2e, ParallelCleanUpsEachDeleteTheirOwnSubkeys) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    constexpr int kRuns = 40;
    // This first section belongs to none of the simulated devices and must survive all the
    // clean-ups.
    std::string store = "Windows Registry Editor Version 5.00\r\n\r\n" + UsbflagsSection("045E07A50100");
    for (int run = 0; run < kRuns; ++run) {
        char product[8];
        // Gives 9000 to 9039, four characters and the terminator. Run 7 owns the subkeys
        // 119990070006 and 119990070007, and its scenario reports the device USB_1199&PID_9007.
        std::snprintf(product, sizeof product, "90%02d", run);
        // Two subkeys each, side by side, so a walk that loses its place skips one.
        store += UsbflagsSection(std::string("1199") + product + "0006");
        store += UsbflagsSection(std::string("1199") + product + "0007");
        env.WriteFile("scenario" + std::to_string(run) + ".txt",
                      std::string("QCWWANGetConnectedDeviceID.id = \"USB_1199&PID_") + product + "&MI_08\"\n");
    }
    // Written once, before any run starts; from here on the file changes only through the tool.
    env.WriteFile("registry/HKEY_LOCAL_MACHINE.reg", store);

    std::vector<pid_t> runs;
    for (int run = 0; run < kRuns; ++run) {
        std::vector<std::string> environment = env.NativeEnvironment();
        // Scenario and journal are separate for each run, while the registry folder is the same
        // for all: the store is what they compete for.
        environment.push_back("WEXAL_SIM_SCENARIO=" + env.Path("scenario" + std::to_string(run) + ".txt"));
        environment.push_back("WEXAL_SIM_JOURNAL=" + env.Path("journal" + std::to_string(run) + ".txt"));
        // Even runs ask for 6 and odd runs for 8.
        runs.push_back(Start({WEXAL_BINARY_PATH, "-usbcomp:", std::to_string(6 + run % 2 * 2)}, environment,
                             env.Path("out" + std::to_string(run) + ".txt")));
        ASSERT_GT(runs.back(), 0);
    }
    // Waiting begins only after all 40 have been started; waiting inside the first loop would run
    // them one after another and test no competition.
    for (int run = 0; run < kRuns; ++run) {
        EXPECT_EQ(Wait(runs[run]), 0);
        EXPECT_NE(env.ReadFile("out" + std::to_string(run) + ".txt").find("  USB composition set to "),
                  std::string::npos)
            << run;
    }
    const std::string after = env.ReadFile("registry/HKEY_LOCAL_MACHINE.reg");
    // A run that wrote back a copy read before another run's deletion would bring that run's
    // subkeys back, and they would be found here.
    EXPECT_EQ(after.find("usbflags\\1199"), std::string::npos) << after;
    EXPECT_NE(after.find("usbflags\\045E07A50100"), std::string::npos);
    // The last digit is left open because the order of the runs is not fixed: the final value may
    // be 6 or 8.
    EXPECT_NE(after.find("\"USBCOMP_OVERRIDE\"=dword:0000000"), std::string::npos);
    EXPECT_EQ(Temporaries(env), "");
}

TEST(SettingsStoreE2e, AMatchingSubkeyWithSubkeysIsKeptWhole) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    env.WriteFile("registry/HKEY_LOCAL_MACHINE.reg", "Windows Registry Editor Version 5.00\r\n\r\n" +
                                                         UsbflagsSection("119990910006") +
                                                         UsbflagsSection("119990910006\\Device Parameters"));
    ToolRun run = env.Run({"-usbcomp:", "8"});
    EXPECT_EQ(run.out, kBound + "  USB composition set to 8. Reseting device ...\r\n");
    const std::string after = env.ReadFile("registry/HKEY_LOCAL_MACHINE.reg");
    // The closing bracket matters: without it the search would also match the nested key's heading
    // and pass even if the parent's own section were gone.
    EXPECT_NE(after.find("usbflags\\119990910006]"), std::string::npos);
    EXPECT_NE(after.find("usbflags\\119990910006\\Device Parameters]"), std::string::npos);
}

TEST(SettingsStoreE2e, CrashDumpsAreNeverWrittenThroughAPlantedLink) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    env.WriteFile("victim.txt", "someone else's file\n");
    fs::create_directories(env.Path("dumps"));
    // A relative target is resolved from the link's folder, so "../victim.txt" leads to the file
    // beside "dumps".
    fs::create_symlink("../victim.txt", env.Path("dumps/3.txt"));
    ToolRun run = env.Run({"-gcd:", "dumps"});
    EXPECT_EQ(run.out, kBound + "  Could not create file \"dumps/3.txt\".\r\n");
    EXPECT_EQ(env.ReadFile("victim.txt"), "someone else's file\n");
    // The link must also remain a link: it is neither followed nor replaced by a new file.
    EXPECT_TRUE(fs::is_symlink(env.Path("dumps/3.txt")));
    EXPECT_FALSE(env.Exists("dumps/17.txt"));  // the dumps after it are not written

    // An existing plain file is still replaced, as before.
    fs::remove(env.Path("dumps/3.txt"));
    // Longer than the new dump, so that overwriting without truncating would leave a tail that the
    // exact comparison below catches.
    env.WriteFile("dumps/3.txt", "an older dump, longer than the new one\n");
    run = env.Run({"-gcd:", "dumps"});
    EXPECT_EQ(run.out, kBound + "  Crash dump saved in \"dumps/3.txt\".\r\n  Crash dump saved in \"dumps/17.txt\".\r\n");
    EXPECT_EQ(env.ReadFile("dumps/3.txt"), "Crash dump 3\r\nassert at nas_main.c:412\r\n");
}

TEST(SettingsStoreE2e, ARootRunFollowsNoLinkAnotherUserPlantedOnTheWay) {
    WEXAL_REQUIRE_NATIVE();
    // Only root may give files to another user, and the case itself is about a privileged run.
    if (::geteuid() != 0) GTEST_SKIP() << "needs a run as root";
    ToolEnvironment env;
    // A folder everyone may write (as /tmp), where another user made
    // "dumps" lead into root's own folder.
    fs::create_directories(env.Path("shared"));
    fs::create_directories(env.Path("rootonly"));
    // 01777 is world-writable with the sticky bit, the usual mode of /tmp.
    ASSERT_EQ(::chmod(env.Path("shared").c_str(), 01777), 0);
    fs::create_symlink(env.Path("rootonly"), env.Path("shared/dumps"));
    // lchown changes the owner of the link itself; chown would follow it and hand over "rootonly"
    // instead.
    ASSERT_EQ(::lchown(env.Path("shared/dumps").c_str(), 65534, 65534), 0);
    ToolRun run = env.Run({"-gcd:", "shared/dumps"});
    EXPECT_EQ(run.out, kBound + "  Could not create file \"shared/dumps/3.txt\".\r\n");
    // Checked at the link's target, because the console message alone would not prove that nothing
    // was created there.
    EXPECT_FALSE(env.Exists("rootonly/3.txt"));

    // A file another user owns in that folder is not replaced either.
    env.WriteFile("shared/3.txt", "theirs\n");
    ASSERT_EQ(::chown(env.Path("shared/3.txt").c_str(), 65534, 65534), 0);
    run = env.Run({"-gcd:", "shared"});
    EXPECT_EQ(run.out, kBound + "  Could not create file \"shared/3.txt\".\r\n");
    EXPECT_EQ(env.ReadFile("shared/3.txt"), "theirs\n");
}

}  // namespace
}  // namespace wexal::e2e
