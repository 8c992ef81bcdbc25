// Latency of one synchronous call of the QMI library: GetSerialNumbers
// (DMS Get IDs) against the emulated modem on a pseudo-terminal. The anchor,
// timed in the same run against the same emulator, is libqmi's own client:
// one `qmicli --device-open-qmi --dms-get-ids` run, which also opens the
// port, allocates a client and releases it.
//
// The two never overlap: a pseudo-terminal has one reader, so the library
// disconnects before qmicli runs.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>

extern char** environ;

namespace {

// The emulator for the whole run, its port path once ready.
class Emulator {
public:
    Emulator() {
        char folder[] = "/tmp/wexal-qmi-bench-XXXXXX";
        if (!mkdtemp(folder)) return;
        pathFile_ = std::string(folder) + "/port";
        std::string program = WEXAL_QMI_EMULATOR_PATH;
        std::string option = "--path-file";
        char* argv[] = {program.data(), option.data(), pathFile_.data(), nullptr};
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

Emulator& SharedEmulator() {
    static Emulator emulator;
    return emulator;
}

using Connect = uint32_t (*)(const char*, const char*);
using ConnectClients = uint32_t (*)(uint32_t, uint32_t*);
using Disconnect = uint32_t (*)();
using SerialNumbers = uint32_t (*)(uint32_t, char*, uint32_t, char*, uint32_t, char*);

template <class F>
F Symbol(void* library, const char* name) {
    return reinterpret_cast<F>(dlsym(library, name));
}

void BM_LibraryGetSerialNumbers(benchmark::State& state) {
    const std::string& port = SharedEmulator().port();
    void* library = dlopen(WEXAL_QMI_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (port.empty() || !library) {
        state.SkipWithError("the emulator or libwexal-qmi.so is not available");
        return;
    }
    auto connect = Symbol<Connect>(library, "QCWWAN2kConnect");
    auto clients = Symbol<ConnectClients>(library, "VelWWANConnect");
    auto disconnect = Symbol<Disconnect>(library, "QCWWANDisconnect");
    auto serials = Symbol<SerialNumbers>(library, "GetSerialNumbers");
    uint32_t mask = 0;
    if (connect(port.c_str(), "") != 0 || clients(0xFFFFFFFF, &mask) != 0) {
        state.SkipWithError("the library cannot connect to the emulator");
        return;
    }
    char serial[255], imei[255], meid[255];
    for (auto _ : state) {
        if (serials(sizeof serial, serial, sizeof imei, imei, sizeof meid, meid) != 0) {
            state.SkipWithError("GetSerialNumbers failed");
            break;
        }
        benchmark::DoNotOptimize(imei[0]);
    }
    disconnect();
}
BENCHMARK(BM_LibraryGetSerialNumbers)->Unit(benchmark::kMicrosecond);

void BM_QmicliDmsGetIds(benchmark::State& state) {
    const std::string& port = SharedEmulator().port();
    if (port.empty()) {
        state.SkipWithError("the emulator is not available");
        return;
    }
    std::string program = "qmicli";
    std::string open = "--device-open-qmi";
    std::string device = "--device=" + port;
    std::string request = "--dms-get-ids";
    char* argv[] = {program.data(), open.data(), device.data(), request.data(), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = -1;
        int status = 0;
        if (posix_spawnp(&pid, "qmicli", &quiet, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) != pid ||
            !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("qmicli --dms-get-ids failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&quiet);
}
BENCHMARK(BM_QmicliDmsGetIds)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
