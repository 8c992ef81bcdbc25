// A stand-in for the tool in the Linux modem library's end-to-end tests: it
// loads the library as the tool does, connects to the port named by
// WEXAL_QMI_DEVICE or WEXAL_MBIM_DEVICE, allocates the clients and then
// ends the way the test asks, so that what the modem saw (the emulator's
// journal, a mock ModemManager's) shows what the library released.
//
//   modem_library_driver LIBRARY MODE READY_FILE
//
//   disconnect-during-run  reads the signal until SIGTERM; another thread
//                          then disconnects while the reads go on
//   unload                 reads the signal until SIGTERM, then unloads
//                          the library and ends without any exit handler
//   exit                   reads the signal until SIGTERM, then exits
//                          without disconnecting or unloading
//   change-then-wait       sets the power mode online, then waits to be
//                          killed
//   reload                 loads, reads, unloads, loads and reads again
//   samples                reads the signal 8 times, 50 ms apart, and
//                          prints each result code
//   samples-until-stopped  reads the signal until SIGTERM, printing each
//                          result code, then disconnects
//   read-after-signal      reads the signal once, waits for SIGTERM, reads
//                          it again ("before N", "after N"), disconnects
//
// READY_FILE is written once the clients are allocated.
#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

using Connect = uint32_t (*)(const char*, const char*);
using NoArguments = uint32_t (*)();
using ConnectClients = uint32_t (*)(uint32_t, uint32_t*);
using SetPower = uint32_t (*)(uint32_t);
using Text = uint32_t (*)(uint32_t, char*);
using Signal = uint32_t (*)(int8_t*, int32_t*, int8_t*, int32_t*, int32_t*, int32_t*, int8_t*, int8_t*, int32_t*,
                            int8_t*, int8_t*, int32_t*, int32_t*);

struct Library {
    void* handle = nullptr;
    template <class F>
    F Get(const char* name) const {
        void* found = dlsym(handle, name);
        if (found == nullptr) {
            std::fprintf(stderr, "driver: no %s\n", name);
            std::_Exit(3);
        }
        return reinterpret_cast<F>(found);
    }
};

Library Load(const char* file) {
    Library library{dlopen(file, RTLD_NOW | RTLD_LOCAL)};
    if (library.handle == nullptr) {
        std::fprintf(stderr, "driver: %s\n", dlerror());
        std::_Exit(3);
    }
    return library;
}

// Connects as the tool's binder does: the port, then every client.
bool Bind(const Library& library) {
    const char* port = std::getenv("WEXAL_QMI_DEVICE");
    if (port == nullptr || *port == '\0') port = std::getenv("WEXAL_MBIM_DEVICE");
    uint32_t mask = 0;
    const uint32_t connected = library.Get<Connect>("QCWWAN2kConnect")(port ? port : "", "");
    const uint32_t clients = library.Get<ConnectClients>("VelWWANConnect")(0xFFFFFFFFu, &mask);
    std::printf("connect %u clients %u mask %u\n", connected, clients, mask);
    return connected == 0 && clients == 0;
}

uint32_t ReadSignal(const Library& library) {
    int8_t b[6] = {};
    int32_t w[7] = {};
    return library.Get<Signal>("VelGetSignalStrengthInfo")(&b[0], &w[0], &b[1], &w[1], &w[2], &w[3], &b[2], &b[3],
                                                           &w[4], &b[4], &b[5], &w[5], &w[6]);
}

void Ready(const char* file) {
    if (FILE* out = std::fopen(file, "w")) std::fclose(out);
}

volatile sig_atomic_t gStop = 0;
void OnStop(int) { gStop = 1; }

void ReadUntilStopped(const Library& library) {
    while (!gStop) {
        ReadSignal(library);
        usleep(20 * 1000);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: modem_library_driver LIBRARY MODE READY_FILE\n");
        return 2;
    }
    const std::string mode = argv[2];
    std::setvbuf(stdout, nullptr, _IONBF, 0);

    if (mode == "reload") {
        for (int round = 0; round < 2; ++round) {
            Library library = Load(argv[1]);
            char model[64] = {};
            const bool bound = Bind(library);
            std::printf("round %d model %u %s\n", round, library.Get<Text>("GetModelID")(sizeof model, model), model);
            library.Get<NoArguments>("QCWWANDisconnect")();
            dlclose(library.handle);
            if (!bound) return 1;
        }
        return 0;
    }

    if (mode == "disconnect-during-run") {
        // SIGTERM is taken by a thread of its own, as a tool that stops
        // cleanly would take it, and not by whichever thread it hits.
        sigset_t stop;
        sigemptyset(&stop);
        sigaddset(&stop, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &stop, nullptr);
        Library library = Load(argv[1]);
        if (!Bind(library)) return 1;
        std::thread stopper([&] {
            int signal = 0;
            sigwait(&stop, &signal);
            std::printf("disconnect %u\n", library.Get<NoArguments>("QCWWANDisconnect")());
            gStop = 1;
        });
        Ready(argv[3]);
        uint32_t code = 0;
        while (!gStop || code == 0) {
            code = ReadSignal(library);
            usleep(20 * 1000);
        }
        stopper.join();
        // A read after the disconnect finds no port; nothing reopened it.
        std::printf("after %u\n", ReadSignal(library));
        std::_Exit(0);
    }

    signal(SIGTERM, OnStop);
    Library library = Load(argv[1]);
    if (!Bind(library)) return 1;
    if (mode == "samples") {
        Ready(argv[3]);
        for (int i = 0; i < 8; ++i) {
            std::printf("sample %u\n", ReadSignal(library));
            usleep(50 * 1000);
        }
        library.Get<NoArguments>("QCWWANDisconnect")();
        return 0;
    }
    if (mode == "samples-until-stopped") {
        Ready(argv[3]);
        while (!gStop) {
            std::printf("sample %u\n", ReadSignal(library));
            usleep(20 * 1000);
        }
        library.Get<NoArguments>("QCWWANDisconnect")();
        return 0;
    }
    if (mode == "read-after-signal") {
        std::printf("before %u\n", ReadSignal(library));
        Ready(argv[3]);
        while (!gStop) usleep(10 * 1000);
        std::printf("after %u\n", ReadSignal(library));
        library.Get<NoArguments>("QCWWANDisconnect")();
        return 0;
    }
    if (mode == "change-then-wait") {
        std::printf("power %u\n", library.Get<SetPower>("SetPower")(0));
        Ready(argv[3]);
        for (;;) pause();
    }
    Ready(argv[3]);
    ReadUntilStopped(library);
    if (mode == "unload") {
        dlclose(library.handle);
        std::_Exit(0);
    }
    if (mode == "exit") std::exit(0);
    std::fprintf(stderr, "driver: unknown mode %s\n", mode.c_str());
    return 2;
}
