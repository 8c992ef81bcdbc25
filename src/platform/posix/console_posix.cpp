#include "platform/system_ports.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cwchar>
#include <string>

namespace wexal::platform {

SystemConsole::SystemConsole() {
    // The console gets the locale's encoding (UTF-8 in practice).
    std::setlocale(LC_CTYPE, "");
}

void SystemConsole::Write(std::wstring_view text) {
    // Convert with the locale; a character it cannot encode becomes '?'.
    std::string bytes;
    bytes.reserve(text.size());
    std::mbstate_t state{};
    char buffer[MB_LEN_MAX];
    for (wchar_t c : text) {
        size_t n = std::wcrtomb(buffer, c, &state);
        if (n == static_cast<size_t>(-1)) {
            bytes.push_back('?');
            state = std::mbstate_t{};
        } else {
            bytes.append(buffer, n);
        }
    }
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fflush(stdout);
}

namespace {
termios g_savedTerminal{};
volatile sig_atomic_t g_terminalChanged = 0;

void RestoreTerminal() {
    if (g_terminalChanged) {
        // The run may have been moved to the background since; a stop signal
        // must not keep it from handing the terminal back and ending.
        void (*previous)(int) = std::signal(SIGTTOU, SIG_IGN);
        tcsetattr(STDIN_FILENO, TCSANOW, &g_savedTerminal);
        std::signal(SIGTTOU, previous);
        g_terminalChanged = 0;
    }
}

void RestoreTerminalAndReraise(int signal) {
    RestoreTerminal();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
}  // namespace

bool SystemConsole::KeyPending() {
    if (!isatty(STDIN_FILENO)) return false;
    // A run in the background gets no keys, and changing the terminal's mode
    // from there would stop the whole process until it is brought back.
    if (tcgetpgrp(STDIN_FILENO) != getpgrp()) return false;
    if (!g_terminalChanged) {
        // A terminal in canonical mode holds typed keys until Enter. For the
        // rest of the run the terminal hands over each key at once, without
        // echo; the old mode comes back at exit or on a terminating signal.
        if (tcgetattr(STDIN_FILENO, &g_savedTerminal) != 0) return false;
        termios raw = g_savedTerminal;
        raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) return false;
        g_terminalChanged = 1;
        std::atexit(RestoreTerminal);
        std::signal(SIGINT, RestoreTerminalAndReraise);
        std::signal(SIGTERM, RestoreTerminalAndReraise);
        std::signal(SIGHUP, RestoreTerminalAndReraise);
    }
    // Look without reading: the key stays pending for later tests.
    int pending = 0;
    if (ioctl(STDIN_FILENO, FIONREAD, &pending) != 0) return false;
    return pending > 0;
}

}  // namespace wexal::platform
