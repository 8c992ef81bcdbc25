// Runs the emulator program as the host would meet it: a separate process
// with its own scenario, journal and pseudo-terminal, stopped with SIGTERM.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fakes/scratch_folder.h"

extern char** environ;

namespace wexal::qmiemu::testing {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A running emulator with its own scenario, journal and path file; stopped
// with SIGTERM when the test ends.
class Emulator {
public:
    explicit Emulator(const std::string& scenario, const std::string& protocol = "qmi") {
        std::ofstream(folder_ / "modem.scenario") << scenario;
        const std::vector<std::string> args = {WEXAL_QMI_EMULATOR_FILE,
                                               "--scenario", (folder_ / "modem.scenario").string(),
                                               "--journal", (folder_ / "journal.txt").string(),
                                               "--path-file", (folder_ / "port.path").string(),
                                               "--protocol", protocol};
        std::vector<char*> argv;
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        EXPECT_EQ(posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        for (int i = 0; i < 500 && !fs::exists(folder_ / "port.path"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::string path = ReadFile(folder_ / "port.path");
        if (!path.empty() && path.back() == '\n') path.pop_back();
        port_ = path;
        EXPECT_FALSE(port_.empty()) << "the emulator published no port";
    }
    ~Emulator() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

    const std::string& Port() const { return port_; }
    std::string Journal() const { return ReadFile(folder_ / "journal.txt"); }

    // True once the emulator has exited by itself, within a few seconds.
    bool ExitsByItself() {
        for (int i = 0; i < 300; ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) && WEXITSTATUS(status) == 0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

private:
    fakes::ScratchFolder folder_{"qmiemu"};
    std::string port_;
    pid_t pid_ = -1;
};

}  // namespace wexal::qmiemu::testing
