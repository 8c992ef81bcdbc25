// The settings store's cost to whole runs of the tool. Run:
//   build/bench/bench/registry/bench_registry
// Prints the median time of "wexal ?" with an empty store and with a 2 MB
// HKEY_LOCAL_MACHINE.reg (target: within 2x; no station has such a file,
// so a run may read it through), the opens and stats of each
// .reg file in one run (counted with strace when it is installed), a
// 960 KB value in regedit's wrapped form against a 240 KB one (target:
// within 5x, as a linear parse gives 4x), and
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

// One binary value of `kilobytes` in the settings key the logger reads, in
// regedit's wrapped form: 25 bytes a line, each line but the last ending
// in a backslash.
void WriteWrappedValueFile(const Store& store, int kilobytes) {
    std::string text = "Windows Registry Editor Version 5.00\r\n\r\n"
                       "[HKEY_CURRENT_USER\\Software\\ToolBoxDebug\\WEXAL]\r\n\"Blob\"=hex:";
    const int bytes = kilobytes * 1024;
    for (int i = 0; i < bytes; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x", i & 0xFF);
        text += hex;
        if (i + 1 < bytes) text += i % 25 == 24 ? ",\\\r\n  " : ",";
    }
    text += "\r\n";
    std::ofstream(store.folder / "HKEY_CURRENT_USER.reg", std::ios::binary) << text;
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
    const auto usage = [](const Store& store) -> bench::Measure {
        return [&store]() -> std::optional<double> { return Milliseconds({WEXAL_BINARY_PATH, "?"}, store); };
    };
    bench::PrintComparison({"wexal ?, 2 MB HKEY_LOCAL_MACHINE.reg vs an empty store", "2 MB HKEY_LOCAL_MACHINE.reg",
                            "empty store", "ms/run", 2.0},
                           bench::TakeTurns(usage(large), usage(empty), kRuns), kRuns);
    // Not a target: a file written at once is copied out of the page cache faster.
    constexpr int kAtOnceTurns = 9;
    bench::PrintComparison({"the same, the file written at once", "2 MB, written at once", "empty store", "ms/run", 0},
                           bench::TakeTurns(usage(largeAtOnce), usage(empty), kAtOnceTurns), kAtOnceTurns);
    // Linear in the file's size: four times the wrapped value costs about
    // four times as much, where re-reading each line so far cost sixteen.
    Store wrapped = MakeStore("wrapped");
    Store wrappedQuarter = MakeStore("wrapped-quarter");
    WriteWrappedValueFile(wrapped, 960);
    WriteWrappedValueFile(wrappedQuarter, 240);
    constexpr int kWrappedTurns = 5;
    bench::PrintComparison({"wexal ?, a 960 KB value wrapped over 39,322 lines vs a 240 KB one, in the logger's key",
                            "960 KB wrapped value", "240 KB wrapped value", "ms/run", 5.0},
                           bench::TakeTurns(usage(wrapped), usage(wrappedQuarter), kWrappedTurns), kWrappedTurns);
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

    for (const Store* store : {&empty, &large, &largeAtOnce, &wrapped, &wrappedQuarter, &usbflags}) fs::remove_all(store->folder);
    return 0;
}
