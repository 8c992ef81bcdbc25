// The emulated modem (wexal-qmi-emulator) as a second process for the
// tool's runs through the Linux modem library: a QMI or an MBIM port on a
// pseudo-terminal in the environment's folder, named to the library by
// WEXAL_QMI_DEVICE or WEXAL_MBIM_DEVICE, until the test ends (or its
// scenario hangs up).
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_harness.h"

extern char** environ;

namespace wexal::e2e {

#if defined(WEXAL_QMI_LIBRARY_PATH) && defined(WEXAL_QMI_EMULATOR_PATH)
inline constexpr const char* kQmiLibrary = WEXAL_QMI_LIBRARY_PATH;
inline constexpr const char* kEmulator = WEXAL_QMI_EMULATOR_PATH;
#else
inline constexpr const char* kQmiLibrary = "";
inline constexpr const char* kEmulator = "";
#endif

#define WEXAL_REQUIRE_QMI()                                                                  \
    do {                                                                                     \
        WEXAL_REQUIRE_NATIVE();                                                              \
        if (*kQmiLibrary == '\0' || access(kQmiLibrary, R_OK) != 0 || access(kEmulator, X_OK) != 0) \
            GTEST_SKIP() << "libwexal-qmi.so or the QMI emulator was not built";             \
    } while (0)

// The emulator as a second process, serving a pseudo-terminal in the
// environment's folder until the test ends (or its scenario hangs up).
class EmulatedModem {
public:
    enum class Protocol { kQmi, kMbim };

    // `link`: a symbolic link to the port, named to the library instead of
    // the port itself; a modem started again on the same link (a device
    // that comes back) is then the same port to the library.
    EmulatedModem(ToolEnvironment& env, const std::string& scenario, Protocol protocol = Protocol::kQmi,
                  const std::string& link = "")
        : env_(env) {
        std::vector<std::string> args = {kEmulator, "--path-file", env.Path("qmi.path"), "--journal",
                                          env.Path("qmi-journal.txt"), "--protocol",
                                          protocol == Protocol::kMbim ? "mbim" : "qmi"};
        if (!link.empty()) args.insert(args.end(), {"--link", link});
        if (!scenario.empty()) {
            env.WriteFile("qmi.scenario", scenario);
            args.insert(args.end(), {"--scenario", env.Path("qmi.scenario")});
        }
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, env.Path("emulator.out").c_str(), O_WRONLY | O_CREAT, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, env.Path("emulator.err").c_str(), O_WRONLY | O_CREAT, 0644);
        const int spawned = posix_spawn(&pid_, kEmulator, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(spawned, 0);
        // The path file appears once the port is ready.
        for (int i = 0; i < 200 && !env.Exists("qmi.path"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        port_ = env.Exists("qmi.path") ? env.ReadFile("qmi.path") : "";
        while (!port_.empty() && (port_.back() == '\n' || port_.back() == '\r')) port_.pop_back();
        EXPECT_FALSE(port_.empty()) << env.ReadFile("emulator.err");
        env.AddEnvironment("WEXAL_MODEM_LIBRARY=" + std::string(kQmiLibrary));
        env.AddEnvironment((protocol == Protocol::kMbim ? "WEXAL_MBIM_DEVICE=" : "WEXAL_QMI_DEVICE=") +
                           (link.empty() ? port_ : link));
        env.AddEnvironment("WEXAL_QMI_TIMEOUT_MS=400");
    }
    ~EmulatedModem() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

    // The emulator's request journal, one request a line.
    std::vector<std::string> Requests() const {
        std::vector<std::string> lines;
        std::stringstream in(env_.Exists("qmi-journal.txt") ? env_.ReadFile("qmi-journal.txt") : "");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // The first console lines of a run bound to this port: the interface ID
    // is the port's name (the pseudo-terminal's number).
    std::string BoundLines() const {
        return "  Searching for device...\r\n\r\n  Device interface ID: " + port_.substr(port_.rfind('/') + 1) +
               " \r\n\r\n";
    }
    // The operating modes the modem was set to, in order ("mode=2").
    std::vector<std::string> ModeChanges() const {
        std::vector<std::string> modes;
        for (const std::string& line : Requests()) {
            if (line.rfind("DmsSetOperatingMode", 0) != 0) continue;
            const size_t at = line.find("mode=");
            modes.push_back(line.substr(at, line.find(' ', at) - at));
        }
        return modes;
    }
    const std::string& Port() const { return port_; }
    size_t CountRequests(const std::string& prefix) const {
        size_t n = 0;
        for (const std::string& line : Requests()) n += line.rfind(prefix, 0) == 0;
        return n;
    }

private:
    ToolEnvironment& env_;
    pid_t pid_ = -1;
    std::string port_;
};

}  // namespace wexal::e2e
