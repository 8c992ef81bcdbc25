// Runs the built tool against the simulated modem in a private folder: its
// own HOME, XDG folders, registry store, log folder, wine prefix, scenario
// and call journal.
#pragma once

#include <spawn.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fakes/scratch_folder.h"

namespace wexal::e2e {

// The tool starts with the signal dispositions of a terminal's foreground
// job, whatever this test was started as (a shell's background job ignores
// SIGINT and SIGQUIT, and a test that sends them relies on their default).
// For a child between fork and exec:
void ResetSignalsForTheTool();
// And for posix_spawn:
class DefaultSignalsSpawn {
public:
    DefaultSignalsSpawn();
    ~DefaultSignalsSpawn();
    DefaultSignalsSpawn(const DefaultSignalsSpawn&) = delete;
    DefaultSignalsSpawn& operator=(const DefaultSignalsSpawn&) = delete;
    const posix_spawnattr_t* get() const { return &attributes_; }

private:
    posix_spawnattr_t attributes_;
};

// A file's bytes as they are ("" when it cannot be read), for files outside
// an environment's folder as well as in it.
std::string ReadBytes(const std::filesystem::path& path);
// Replaces the file's bytes, making its folders first.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

struct ToolRun {
    std::string out;  // standard output, byte for byte
    std::string err;
    int exitCode = -1;
};

class ToolEnvironment {
public:
    ToolEnvironment();

    // The private folder (no trailing slash).
    const std::string& dir() const { return dir_; }
    std::string Path(const std::string& relative) const { return dir_ + "/" + relative; }

    // Scenario text for the simulated modem (see modemlib/simulated/README.md); none means
    // the simulator's healthy default modem.
    void SetScenario(const std::string& text);
    // Environment entries added to every later run ("NAME=value").
    void AddEnvironment(const std::string& entry) { extraEnvironment_.push_back(entry); }

    // Later runs start these copies of wexal and WEXAL.exe instead of the
    // built ones (an empty path keeps the built one), for tests of what the
    // tool does beside its own executable.
    void UseExecutables(const std::string& native, const std::string& windows);
    // The environment of Run, for tests that start wexal themselves.
    std::vector<std::string> NativeEnvironment() const;

    // The native wexal, working directory dir(), standard input /dev/null.
    ToolRun Run(const std::vector<std::string>& args) const;
    // WEXAL.exe under wine with the simulator's GobiApi.dll; paths in args
    // are passed as they are (use WinePath for files).
    ToolRun RunWindows(const std::vector<std::string>& args) const;
    // The command line (wine, WEXAL.exe, the arguments) and the environment
    // RunWindows starts, for a test that starts the run itself.
    std::vector<std::string> WindowsCommandLine(const std::vector<std::string>& args) const;
    std::vector<std::string> WindowsEnvironment() const;

    // The journal of modem calls of all runs so far, one call a line.
    std::string Journal() const;
    std::vector<std::string> JournalLines() const;
    std::string ReadFile(const std::string& relative) const;
    void WriteFile(const std::string& relative, const std::string& bytes) const;
    bool Exists(const std::string& relative) const;

    // The Windows path wine shows for a Linux path.
    static std::string WinePath(const std::string& linuxPath);
    // The wine prefix that RunWindows uses, private to this test binary,
    // and its common application data folder (ProgramData), as Linux paths.
    static std::string WinePrefix();
    static std::string WindowsCommonAppData();

    // True when xmllint (libxml2) parses the file as well-formed XML; false
    // also without xmllint (see WEXAL_EXPECT_WELL_FORMED_XML).
    static bool XmllintAccepts(const std::string& path);
    static bool HaveXmllint();

    static bool NativeAvailable();   // wexal and the simulator were built
    static bool WindowsAvailable();  // WEXAL.exe, GobiApi.dll and wine are there

private:
    ToolRun Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment) const;
    std::vector<std::string> BaseEnvironment() const;

    fakes::ScratchFolder folder_{"e2e"};
    std::string dir_ = folder_.string();
    std::vector<std::string> extraEnvironment_;
    std::string nativeExe_;
    std::string windowsExe_;
};

}  // namespace wexal::e2e

// Skips the test when the binaries it runs were not built.
#define WEXAL_REQUIRE_NATIVE()                                                        \
    do {                                                                              \
        if (!::wexal::e2e::ToolEnvironment::NativeAvailable())                        \
            GTEST_SKIP() << "wexal or the simulated modem library was not built";    \
    } while (0)
// Checks that xmllint parses the file. Without xmllint the test ends here as
// skipped (after the checks before it, whose failures still count), so put
// it last.
#define WEXAL_EXPECT_WELL_FORMED_XML(path)                                                  \
    do {                                                                                   \
        if (!::wexal::e2e::ToolEnvironment::HaveXmllint())                                 \
            GTEST_SKIP() << "xmllint is not installed: the XML was not parsed";            \
        EXPECT_TRUE(::wexal::e2e::ToolEnvironment::XmllintAccepts(path)) << (path);        \
    } while (0)
#define WEXAL_REQUIRE_WINDOWS()                                                           \
    do {                                                                                  \
        if (!::wexal::e2e::ToolEnvironment::WindowsAvailable())                           \
            GTEST_SKIP() << "WEXAL.exe, the simulator DLL or wine is not available";    \
    } while (0)
