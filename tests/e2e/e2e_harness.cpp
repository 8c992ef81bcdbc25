#include "e2e_harness.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace wexal::e2e {

namespace {
constexpr int kSignalsTheToolHandles[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
}  // namespace

void ResetSignalsForTheTool() {
    for (int signal : kSignalsTheToolHandles) ::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

DefaultSignalsSpawn::DefaultSignalsSpawn() {
    posix_spawnattr_init(&attributes_);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : kSignalsTheToolHandles) sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes_, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
}

DefaultSignalsSpawn::~DefaultSignalsSpawn() { posix_spawnattr_destroy(&attributes_); }
namespace {

namespace fs = std::filesystem;

std::string WindowsBuildDir() { return WEXAL_WINDOWS_BUILD; }
std::string WindowsExe() { return WindowsBuildDir() + "/WEXAL.exe"; }
// WEXAL_E2E_WINDOWS_SIM names another build of the simulator's DLL (the
// __stdcall one in modemlib/simulated/stdcall/), so the same scenarios prove both.
std::string WindowsSimDll() {
    const char* other = std::getenv("WEXAL_E2E_WINDOWS_SIM");
    return other && *other ? other : WindowsBuildDir() + "/modemlib/simulated/GobiApi.dll";
}

bool FileExists(const std::string& path) { return !path.empty() && fs::exists(path); }

std::string FindOnPath(const char* name) {
    const char* path = std::getenv("PATH");
    if (!path) return "";
    std::stringstream dirs(path);
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        std::string candidate = dir + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

// Lays a copy of a ready wine prefix at `to`. Wine rewrites its registry
// files (*.reg) and the user folders in place, so those are copied; the
// Windows folder, most of the prefix's bytes and only read, is hard-linked.
void CopyPrefix(const fs::path& from, const fs::path& to) {
    const auto copy = fs::copy_options::recursive | fs::copy_options::copy_symlinks;
    for (const fs::directory_entry& entry : fs::directory_iterator(from)) {
        if (entry.path().filename() != "drive_c") {
            fs::copy(entry.path(), to / entry.path().filename(), copy);
            continue;
        }
        fs::create_directory(to / "drive_c");
        for (const fs::directory_entry& inner : fs::directory_iterator(entry.path())) {
            const bool shared = inner.path().filename() == "windows";
            fs::copy(inner.path(), to / "drive_c" / inner.path().filename(),
                     shared ? copy | fs::copy_options::create_hard_links : copy);
        }
    }
}

// One wine prefix for the whole test binary, so its runs' logs land in its
// own ProgramData. Making one takes seconds: when ctest has made one ahead
// (in the build folder, or WEXAL_E2E_WINE_TEMPLATE names one), each binary
// starts from a copy of it. The prefix goes when the binary exits; the
// object that knows its path removes it, so the path is never read after it
// is gone.
struct SharedPrefix {
    SharedPrefix() {
        const char* named = std::getenv("WEXAL_E2E_WINE_TEMPLATE");
        const std::string model = named && *named ? named : WEXAL_E2E_WINE_TEMPLATE_DIR;
        if (fs::is_regular_file(model + "/system.reg")) CopyPrefix(model, path);
    }
    ~SharedPrefix() {
        if (!used) return;
        // The prefix's wineserver and its helper processes outlive the last
        // run by seconds and write into the prefix as they go (the registry
        // is saved at the server's exit): they are ended, and waited for,
        // before the folder is removed, or they would leave files in it.
        const std::string prefix = "WINEPREFIX=" + path;
        const std::string server = FindOnPath("wineserver");
        for (const char* how : {"-k", "-w"}) {
            if (server.empty()) break;
            char* argv[] = {const_cast<char*>(server.c_str()), const_cast<char*>(how), nullptr};
            char* envp[] = {const_cast<char*>(prefix.c_str()), nullptr};
            pid_t pid = 0;
            if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv, envp) == 0) waitpid(pid, nullptr, 0);
        }
    }
    fakes::ScratchFolder folder{"e2e-wine"};
    std::string path = folder.string();
    bool used = false;
};

SharedPrefix& Prefix() {
    static SharedPrefix prefix;
    return prefix;
}

const std::string& SharedWinePrefix() { return Prefix().path; }

// Adds each "NAME=value" entry, replacing an earlier entry of that name.
void Merge(std::vector<std::string>& env, const std::vector<std::string>& extra) {
    for (const std::string& entry : extra) {
        const std::string prefix = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (std::string& existing : env) {
            if (existing.compare(0, prefix.size(), prefix) == 0) {
                existing = entry;
                replaced = true;
            }
        }
        if (!replaced) env.push_back(entry);
    }
}

}  // namespace

std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

ToolEnvironment::ToolEnvironment() {
    for (const char* sub : {"home", "config", "state", "cache", "data", "registry", "appdata"}) {
        fs::create_directories(dir_ + "/" + sub);
    }
}

void ToolEnvironment::SetScenario(const std::string& text) { WriteFile("scenario.txt", text); }

std::vector<std::string> ToolEnvironment::BaseEnvironment() const {
    std::vector<std::string> env = {
        "HOME=" + dir_ + "/home",
        "XDG_CONFIG_HOME=" + dir_ + "/config",
        "XDG_STATE_HOME=" + dir_ + "/state",
        "XDG_CACHE_HOME=" + dir_ + "/cache",
        "XDG_DATA_HOME=" + dir_ + "/data",
        "WEXAL_REGISTRY_DIR=" + dir_ + "/registry",
        "WEXAL_COMMON_APPDATA=" + dir_ + "/appdata",
        "WEXAL_SIM_JOURNAL=" + dir_ + "/journal.txt",
        "LANG=C.UTF-8",
        "LC_ALL=C.UTF-8",
    };
    if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
    // A sanitized build's checkers take their options from the environment;
    // the tool under test gets the same ones as the test itself.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    }
    if (Exists("scenario.txt")) env.push_back("WEXAL_SIM_SCENARIO=" + Path("scenario.txt"));
    return env;
}

void ToolEnvironment::UseExecutables(const std::string& native, const std::string& windows) {
    nativeExe_ = native;
    windowsExe_ = windows;
}

std::vector<std::string> ToolEnvironment::NativeEnvironment() const {
    std::vector<std::string> env = BaseEnvironment();
    env.push_back(std::string("WEXAL_MODEM_LIBRARY=") + WEXAL_SIM_LIBRARY_PATH);
    Merge(env, extraEnvironment_);
    return env;
}

ToolRun ToolEnvironment::Run(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {nativeExe_.empty() ? std::string(WEXAL_BINARY_PATH) : nativeExe_};
    argv.insert(argv.end(), args.begin(), args.end());
    return Spawn(argv, NativeEnvironment());
}

ToolRun ToolEnvironment::RunWindows(const std::vector<std::string>& args) const {
    return Spawn(WindowsCommandLine(args), WindowsEnvironment());
}

std::vector<std::string> ToolEnvironment::WindowsCommandLine(const std::vector<std::string>& args) const {
    Prefix().used = true;
    std::vector<std::string> argv = {FindOnPath("wine"), windowsExe_.empty() ? WindowsExe() : windowsExe_};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

std::vector<std::string> ToolEnvironment::WindowsEnvironment() const {
    std::vector<std::string> env;
    for (const std::string& entry : BaseEnvironment()) {
        // Paths the Windows side opens itself must be Windows paths.
        const size_t eq = entry.find('=');
        const std::string name = entry.substr(0, eq);
        if (name == "WEXAL_SIM_JOURNAL" || name == "WEXAL_SIM_SCENARIO" || name == "WEXAL_COMMON_APPDATA") {
            env.push_back(name + "=" + WinePath(entry.substr(eq + 1)));
        } else {
            env.push_back(entry);
        }
    }
    env.push_back("WEXAL_MODEM_LIBRARY=" + WinePath(WindowsSimDll()));
    env.push_back("WINEPREFIX=" + SharedWinePrefix());
    env.push_back("WINEDEBUG=-all");
    env.push_back("WINEDLLOVERRIDES=mscoree,mshtml=");
    Merge(env, extraEnvironment_);
    return env;
}

ToolRun ToolEnvironment::Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env) const {
    const std::string outPath = dir_ + "/.stdout";
    const std::string errPath = dir_ + "/.stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> cargv;
    for (const auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);
    std::vector<char*> cenv;
    for (const auto& e : env) cenv.push_back(const_cast<char*>(e.c_str()));
    cenv.push_back(nullptr);

    // The tool runs in the private folder, so relative output names land there.
    const std::string previous = fs::current_path().string();
    fs::current_path(dir_);
    pid_t pid = 0;
    const DefaultSignalsSpawn signals;
    const int spawned = posix_spawn(&pid, cargv[0], &actions, signals.get(), cargv.data(), cenv.data());
    fs::current_path(previous);
    posix_spawn_file_actions_destroy(&actions);

    ToolRun run;
    if (spawned != 0) {
        run.err = "spawn failed";
        return run;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = ReadBytes(outPath);
    run.err = ReadBytes(errPath);
    return run;
}

std::string ToolEnvironment::Journal() const { return Exists("journal.txt") ? ReadFile("journal.txt") : ""; }

std::vector<std::string> ToolEnvironment::JournalLines() const {
    std::vector<std::string> lines;
    std::stringstream in(Journal());
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

std::string ToolEnvironment::ReadFile(const std::string& relative) const { return ReadBytes(Path(relative)); }

void ToolEnvironment::WriteFile(const std::string& relative, const std::string& bytes) const {
    WriteBytes(Path(relative), bytes);
}

bool ToolEnvironment::Exists(const std::string& relative) const { return fs::exists(Path(relative)); }

std::string ToolEnvironment::WinePath(const std::string& linuxPath) {
    std::string path = "Z:" + linuxPath;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

bool ToolEnvironment::HaveXmllint() {
    static const bool present = std::system("command -v xmllint >/dev/null 2>&1") == 0;
    return present;
}

bool ToolEnvironment::XmllintAccepts(const std::string& path) {
    return HaveXmllint() && std::system(("xmllint --noout '" + path + "'").c_str()) == 0;
}

std::string ToolEnvironment::WinePrefix() {
    Prefix().used = true;
    return SharedWinePrefix();
}

std::string ToolEnvironment::WindowsCommonAppData() { return SharedWinePrefix() + "/drive_c/ProgramData"; }

bool ToolEnvironment::NativeAvailable() {
    return FileExists(WEXAL_BINARY_PATH) && FileExists(WEXAL_SIM_LIBRARY_PATH);
}

bool ToolEnvironment::WindowsAvailable() {
    return !WindowsBuildDir().empty() && FileExists(WindowsExe()) && FileExists(WindowsSimDll()) &&
           !FindOnPath("wine").empty();
}

}  // namespace wexal::e2e
