// The settings store's cost to whole runs of the tool. Run:
//   build/bench/bench/registry/bench_registry
// Prints the median time of "wexal ?" with an empty store and with a 2 MB
// HKEY_LOCAL_MACHINE.reg written a while before (target: within 1.2x), the
// same within moments of the file's writing, the opens and stats of each
// .reg file in one run (counted with strace when it is installed), and
// "-usbcomp: 8" with 1,000 matching usbflags subkeys (target: under a
// second).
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
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "load.h"
#include "turns.h"

namespace {

namespace fs = std::filesystem;

struct Store {
    fs::path folder;
    std::vector<std::string> environment() const {
        std::vector<std::string> env = {
            "HOME=" + folder.string(),
            "WEXAL_REGISTRY_DIR=" + folder.string(),
            "WEXAL_COMMON_APPDATA=" + (folder / "logs").string(),
            std::string("WEXAL_MODEM_LIBRARY=") + WEXAL_SIM_LIBRARY_PATH,
            "LC_ALL=C.UTF-8",
        };
        if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
        return env;
    }
};

int Run(const std::vector<std::string>& argv, const Store& store) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> cargv;
    for (const auto& arg : argv) cargv.push_back(const_cast<char*>(arg.c_str()));
    cargv.push_back(nullptr);
    const std::vector<std::string> env = store.environment();
    std::vector<char*> cenv;
    for (const auto& entry : env) cenv.push_back(const_cast<char*>(entry.c_str()));
    cenv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double Milliseconds(const std::vector<std::string>& argv, const Store& store) {
    const auto start = std::chrono::steady_clock::now();
    Run(argv, store);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

Store MakeStore(const char* name) {
    Store store{fs::temp_directory_path() / ("wexal-registry-bench-" + std::to_string(::getpid()) + "-" + name)};
    fs::remove_all(store.folder);
    fs::create_directories(store.folder / "logs");
    return store;
}

// A 2 MB machine file of 13,000 vendor keys. How it is written matters to
// every later read of it: the kernel keeps a file written in small pieces
// (as this loop, or an editor, writes it) in small page-cache pieces, and
// copies those out markedly slower than the large ones of a file written
// at once (as the store itself writes it, or cp).
void WriteLargeMachineFile(const Store& store, bool atOnce) {
    std::ofstream out(store.folder / "HKEY_LOCAL_MACHINE.reg", std::ios::binary);
    std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
    if (!atOnce) out << text;
    for (int key = 0; text.size() < 2 * 1024 * 1024; ++key) {
        std::ostringstream section;
        section << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Vendor" << key / 50 << "\\Product" << key << "]\r\n"
                << "\"Name\"=\"Some product name " << key << "\"\r\n"
                << "\"Version\"=dword:0000" << std::hex << (key & 0xFFFF) << std::dec << "\r\n"
                << "\"Path\"=\"C:\\\\Program Files\\\\Vendor\\\\" << key << "\"\r\n\r\n";
        if (!atOnce) out << section.str();
        text += section.str();
    }
    if (atOnce) out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void WriteUsbflags(const Store& store, int subkeys) {
    std::ofstream out(store.folder / "HKEY_LOCAL_MACHINE.reg", std::ios::binary);
    out << "Windows Registry Editor Version 5.00\r\n\r\n";
    // The simulated modem's device ID gives the pattern 11999091.
    for (int key = 0; key < subkeys; ++key) {
        char name[32];
        std::snprintf(name, sizeof name, "11999091%04d", key);
        out << "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\usbflags\\" << name
            << "]\r\n\"osvc\"=hex:00,00\r\n\r\n";
    }
}

// Calls on each .reg file in one run, from strace's record of the run.
void PrintFileCalls(const Store& store, const char* label) {
    if (std::system("command -v strace >/dev/null 2>&1") != 0) {
        std::printf("  opens and stats per run (%s): strace is not installed\n", label);
        return;
    }
    const fs::path trace = store.folder / "strace.txt";
    Run({"strace", "-f", "-qq", "-e", "trace=open,openat,openat2,%stat,%lstat,%fstat", "-o", trace.string(),
         WEXAL_BINARY_PATH, "?"},
        store);
    struct Count {
        const char* file;
        int opens = 0;
        int stats = 0;
    } counts[] = {{"HKEY_LOCAL_MACHINE.reg\""}, {"HKEY_CURRENT_USER.reg\""}};
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const bool open = line.find(" open") != std::string::npos;
        for (Count& count : counts) {
            if (line.find(count.file) == std::string::npos) continue;
            ++(open ? count.opens : count.stats);
        }
    }
    std::printf("  opens per run (%s): HKEY_LOCAL_MACHINE.reg %d, HKEY_CURRENT_USER.reg %d\n", label, counts[0].opens,
                counts[1].opens);
    std::printf("  stats per run (%s): HKEY_LOCAL_MACHINE.reg %d, HKEY_CURRENT_USER.reg %d\n", label, counts[0].stats,
                counts[1].stats);
}

}  // namespace

int main() {
    constexpr int kRuns = 31;
    bench::PrintLoad("before");
    Store empty = MakeStore("empty");
    Store large = MakeStore("large");
    Store largeAtOnce = MakeStore("large-at-once");
    WriteLargeMachineFile(large, false);
    WriteLargeMachineFile(largeAtOnce, true);

    // In turns, so that a change of the machine's load weighs on both alike.
    // First within a moment of the files' writing, when no run may keep a
    // scan of them yet (each run reads the file through) ...
    const auto usage = [](const Store& store) -> bench::Measure {
        return [&store]() -> std::optional<double> { return Milliseconds({WEXAL_BINARY_PATH, "?"}, store); };
    };
    constexpr int kFreshTurns = 9;
    const bench::Comparison fresh = bench::TakeTurns(usage(large), usage(empty), kFreshTurns);
    const bench::Comparison atOnce = bench::TakeTurns(usage(largeAtOnce), usage(empty), kFreshTurns);
    // ... then as on a station, where the file was written long before the
    // run: the first run keeps its scan, and the later ones read that.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    Milliseconds({WEXAL_BINARY_PATH, "?"}, large);
    bench::PrintComparison({"wexal ?, 2 MB HKEY_LOCAL_MACHINE.reg vs an empty store", "2 MB HKEY_LOCAL_MACHINE.reg",
                            "empty store", "ms/run", 1.2},
                           bench::TakeTurns(usage(large), usage(empty), kRuns), kRuns);
    // Not targets: what a run pays before the store keeps its scan.
    bench::PrintComparison({"the same within 2 s of the file's writing (no scan kept yet)", "2 MB, written in pieces",
                            "empty store", "ms/run", 0},
                           fresh, kFreshTurns);
    bench::PrintComparison({"the same, the file written at once", "2 MB, written at once", "empty store", "ms/run", 0},
                           atOnce, kFreshTurns);
    PrintFileCalls(empty, "empty store");
    PrintFileCalls(large, "2 MB store");

    Store usbflags = MakeStore("usbflags");
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        WriteUsbflags(usbflags, 1000);
        times.push_back(Milliseconds({WEXAL_BINARY_PATH, "-usbcomp:", "8"}, usbflags));
    }
    const bench::Summary usbcomp = bench::Summarize(times);
    std::printf("\nwexal -usbcomp: 8 with 1000 matching usbflags subkeys, whole run (5 runs)\n"
                "  min %.1f  median %.1f  max %.1f ms (target: under 1000 ms)%s\n",
                usbcomp.min, usbcomp.median, usbcomp.max, usbcomp.median < 1000 ? "" : " MISS");
    bench::PrintLoad("after");

    for (const Store* store : {&empty, &large, &largeAtOnce, &usbflags}) fs::remove_all(store->folder);
    return 0;
}
