#include "child_runs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace bench {
namespace {

double NowMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

std::vector<char*> PointersOf(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& text : strings) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Starts the child with stdin from /dev/null, stdout to `outputFd`, stderr to
// /dev/null; returns its exit status or -1.
int SpawnAndWait(const Command& command, const std::vector<std::string>& environment, int outputFd) {
    std::vector<std::string> argv{command.program};
    argv.insert(argv.end(), command.arguments.begin(), command.arguments.end());
    std::vector<std::string> envp = environment;
    std::vector<char*> argvPointers = PointersOf(argv);
    std::vector<char*> envPointers = PointersOf(envp);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outputFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int started =
        posix_spawn(&child, command.program.c_str(), &actions, nullptr, argvPointers.data(), envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

double TimeOneRun(const Command& command, const std::vector<std::string>& environment) {
    const double start = NowMilliseconds();
    const int status = SpawnAndWait(command, environment, -1);
    const double elapsed = NowMilliseconds() - start;
    return status < 0 ? -1 : elapsed;
}

std::string CaptureOutput(const Command& command, const std::vector<std::string>& environment) {
    FILE* file = std::tmpfile();
    if (file == nullptr) return std::string();
    SpawnAndWait(command, environment, fileno(file));
    std::string output;
    std::rewind(file);
    char chunk[4096];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) output.append(chunk, n);
    std::fclose(file);
    return output;
}

std::string FindProgram(const std::string& name, const std::vector<std::string>& folders) {
    for (const auto& folder : folders) {
        const std::string path = folder + "/" + name;
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    return std::string();
}

}  // namespace bench
