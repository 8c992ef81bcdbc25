// The tool started as a process of its own, for tests that meet it while it
// runs: they read its console as it comes, send it signals or keys, and
// wait for its end.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "e2e_harness.h"

namespace wexal::e2e {

// The argument and environment arrays of one start, made before fork so the
// child only calls what is safe there.
class Command {
public:
    Command(const ToolEnvironment& env, const std::vector<std::string>& args,
            const std::string& program = WEXAL_BINARY_PATH)
        : Command(WithProgram(program, args), env.NativeEnvironment(), env.dir()) {}
    // A command line of its own, program first (the Windows build under wine).
    Command(std::vector<std::string> argv, std::vector<std::string> env, std::string dir)
        : argv_(std::move(argv)), env_(std::move(env)), dir_(std::move(dir)) {
        for (auto& a : argv_) argvPointers_.push_back(a.data());
        argvPointers_.push_back(nullptr);
        for (auto& e : env_) envPointers_.push_back(e.data());
        envPointers_.push_back(nullptr);
    }
    // In the child: enters the tool's folder and becomes the tool.
    [[noreturn]] void Exec() {
        ResetSignalsForTheTool();
        if (::chdir(dir_.c_str()) == 0) ::execve(argvPointers_[0], argvPointers_.data(), envPointers_.data());
        _exit(127);
    }

private:
    static std::vector<std::string> WithProgram(const std::string& program, const std::vector<std::string>& args) {
        std::vector<std::string> argv = {program};
        argv.insert(argv.end(), args.begin(), args.end());
        return argv;
    }

    std::vector<std::string> argv_;
    std::vector<std::string> env_;
    std::string dir_;
    std::vector<char*> argvPointers_;
    std::vector<char*> envPointers_;
};

// Forks; `prepare` runs in the child (descriptors, limits) before the exec.
inline pid_t Start(Command& command, const std::function<void()>& prepare) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        prepare();
        command.Exec();
    }
    return pid;
}

// Exit code, or 128 + the signal that ended the process.
inline int WaitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Everything a descriptor gives until its end (EOF, or EIO once a terminal's
// last user is gone), or until `until` appears. Bounded by a generous
// deadline so that a broken tool fails the test instead of hanging it.
inline std::string ReadFrom(int fd, const std::string& until = "") {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 200) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
        if (!until.empty() && text.find(until) != std::string::npos) break;
    }
    return text;
}

// The tool with its standard output into a pipe (standard input /dev/null,
// standard error the test's own or into `errorFile`); the caller reads the
// other end.
struct PipedRun {
    pid_t pid = -1;
    int reader = -1;
};

inline PipedRun StartIntoPipe(Command& command, const std::string& errorFile = "") {
    int ends[2];
    if (::pipe(ends) != 0) return {};
    PipedRun run;
    run.pid = Start(command, [&] {
        ::dup2(ends[1], STDOUT_FILENO);
        ::close(ends[0]);
        ::close(ends[1]);
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, STDIN_FILENO);
        if (!errorFile.empty()) {
            const int error = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(error, STDERR_FILENO);
        }
    });
    ::close(ends[1]);
    run.reader = ends[0];
    return run;
}

}  // namespace wexal::e2e
