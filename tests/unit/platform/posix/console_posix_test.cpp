// The Linux console's key test on a real pseudo-terminal: a run started in
// the background must not be stopped by it, and a key stays pending.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>

#include "platform/system_ports.h"

namespace wexal::platform {
namespace {

enum ChildOutcome { kNoKey = 10, kKeyPending = 11, kStopped = 12, kSetupFailed = 13 };

// Runs `body` in a new session whose controlling terminal is a fresh
// pseudo-terminal (standard input is its slave side) and returns the exit
// code the session leader reports. `background` runs the body in a process
// group of its own, which is not the terminal's foreground group.
template <class Body>
int RunOnTerminal(bool background, Body body) {
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return -1;
    const pid_t leader = fork();
    if (leader == 0) {
        if (setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) != 0 || dup2(slave, STDIN_FILENO) < 0) _exit(kSetupFailed);
        if (!background) _exit(body(master));
        const pid_t member = fork();
        if (member == 0) {
            setpgid(0, 0);
            _exit(body(master));
        }
        setpgid(member, member);
        int status = 0;
        waitpid(member, &status, WUNTRACED);
        if (WIFSTOPPED(status)) {
            kill(member, SIGKILL);
            waitpid(member, &status, 0);
            _exit(kStopped);
        }
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : kSetupFailed);
    }
    close(slave);
    int status = 0;
    waitpid(leader, &status, 0);
    close(master);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int TestOnce(int) {
    SystemConsole console;
    return console.KeyPending() ? kKeyPending : kNoKey;
}

// Tests, types a key, then tests twice: the key is seen and not taken.
int TypeAKeyBetweenTests(int master) {
    SystemConsole console;
    if (console.KeyPending()) return kSetupFailed;
    if (write(master, "k", 1) != 1) return kSetupFailed;
    bool seen = false;
    for (int i = 0; i < 500 && !seen; ++i) {
        seen = console.KeyPending();
        if (!seen) usleep(2000);  // the terminal hands the byte over asynchronously
    }
    if (!seen) return kNoKey;
    return console.KeyPending() ? kKeyPending : kNoKey;
}

TEST(PosixConsole, KeyTestOnATerminal) {
    struct Case {
        const char* name;
        bool background;
        int (*body)(int);
        int expected;
    };
    const Case cases[] = {
        {"foreground, nothing typed", false, TestOnce, kNoKey},
        {"foreground, a key typed stays pending", false, TypeAKeyBetweenTests, kKeyPending},
        {"background run is not stopped", true, TestOnce, kNoKey},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunOnTerminal(c.background, c.body), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace wexal::platform

#endif  // _WIN32
