/*
 * Runs a child process to its end and turns the run into figures or text. RunOnce and
 * CaptureOutput both go through SpawnAndWait, which builds the argument and environment arrays,
 * redirects the standard descriptors, spawns and reaps. RunInSequence combines RunOnce results and
 * gives up at the first failure.
 */
#include "child_runs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace bench {
namespace {

// The monotonic clock does not jump when the wall clock is set, so two readings give a true
// duration. A reading of 2 s and 500000000 ns becomes 2500.0.
double NowMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The pointers lead into the strings themselves, so the strings must stay alive and unchanged
// while these are used. The closing null marks the end of argv and envp for posix_spawn.
std::vector<char*> PointersOf(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& text : strings) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

struct Exit {
    int status = -1;  // the exit status, -1 when not started or not exited normally
    rusage usage{};
};

// Starts the child with stdin from /dev/null, stdout to `outputFd` (or
// /dev/null), stderr to /dev/null, and reaps it.
Exit SpawnAndWait(const Command& command, const std::vector<std::string>& environment, int outputFd) {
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
    Exit exit;
    pid_t child = 0;
    const int started =
        posix_spawn(&child, command.program.c_str(), &actions, nullptr, argvPointers.data(), envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number. There is no child to reap then, and the status stays
    // -1.
    if (started != 0) return exit;
    int status = 0;
    // A signal can interrupt the wait, so EINTR tries again. wait4 reports this child's usage,
    // where getrusage would merge the children reaped so far.
    while (::wait4(child, &status, 0, &exit.usage) < 0) {
        if (errno != EINTR) return exit;
    }
    exit.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exit;
}

}  // namespace

std::optional<RunFigures> RunOnce(const Command& command, const std::vector<std::string>& environment) {
    const double start = NowMilliseconds();
    const Exit exit = SpawnAndWait(command, environment, -1);
    const double elapsed = NowMilliseconds() - start;
    if (exit.status != 0) return std::nullopt;
    return RunFigures{elapsed, static_cast<double>(exit.usage.ru_maxrss)};
}

std::optional<RunFigures> RunInSequence(const std::vector<Command>& commands,
                                        const std::vector<std::string>& environment) {
    RunFigures total;
    for (const Command& command : commands) {
        const std::optional<RunFigures> one = RunOnce(command, environment);
        if (!one) return std::nullopt;
        total.milliseconds += one->milliseconds;
        // The programs do not overlap, so peaks are not added: 5 ms at 8000 and 7 ms at 6000 give
        // 12 ms at 8000.
        total.peakKilobytes = std::max(total.peakKilobytes, one->peakKilobytes);
    }
    return total;
}

std::string CaptureOutput(const Command& command, const std::vector<std::string>& environment) {
    FILE* file = std::tmpfile();
    if (file == nullptr) return std::string();
    SpawnAndWait(command, environment, fileno(file));
    std::string output;
    // The child wrote through a duplicate of this descriptor, which shares its offset, so reading
    // must go back to the start.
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
