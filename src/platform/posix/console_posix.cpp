#include "platform/system_ports.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <string>

#include "platform/posix/posix_text.h"
#include "platform/posix/termination_posix.h"

namespace wexal::platform {
namespace {

// Whether standard output is a terminal, fixed when the console is made.
bool g_outputIsTerminal = false;

constexpr wchar_t kReplacementCharacter = 0xFFFD;

// Control characters other than the report's own tab, CR and LF would be
// commands to a terminal (an ESC sequence in a modem string could clear the
// screen); a terminal shows U+FFFD instead. Redirected output keeps them.
bool IsTerminalCommand(wchar_t c) { return c < 0x20 && c != L'\t' && c != L'\r' && c != L'\n'; }

std::wstring ShownOnTerminal(std::wstring_view text) {
    std::wstring shown(text);
    for (wchar_t& c : shown) {
        if (IsTerminalCommand(c)) c = kReplacementCharacter;
    }
    return shown;
}

bool HoldsTerminalCommand(std::wstring_view text) {
    for (wchar_t c : text) {
        if (IsTerminalCommand(c)) return true;
    }
    return false;
}

// Writes everything, or drops the rest quietly when the reader has gone
// (EPIPE: SIGPIPE is ignored) or the descriptor fails: the run goes on.
void WriteAll(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n > 0) {
            p += n;
            left -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A non-blocking descriptor inherited from the caller: wait for room.
            pollfd ready{fd, POLLOUT, 0};
            if (::poll(&ready, 1, -1) >= 0) continue;
        }
        return;
    }
}

}  // namespace

SystemConsole::SystemConsole() {
    // The console gets the locale's encoding (UTF-8 in practice).
    std::setlocale(LC_CTYPE, "");
    g_outputIsTerminal = ::isatty(STDOUT_FILENO) == 1;
}

void SystemConsole::Write(std::wstring_view text) {
    // A character the locale cannot encode becomes '?'. Nothing is buffered:
    // each write reaches standard output at once.
    std::string bytes;
    if (g_outputIsTerminal && HoldsTerminalCommand(text)) {
        AppendNativeText(ShownOnTerminal(text), Unencodable::kQuestionMark, &bytes);
    } else {
        AppendNativeText(text, Unencodable::kQuestionMark, &bytes);
    }
    WriteAll(STDOUT_FILENO, bytes);
}

namespace {
termios g_savedTerminal{};
volatile sig_atomic_t g_terminalChanged = 0;

// Async-signal-safe: it runs from the terminating signals' handler too.
void RestoreTerminal() noexcept {
    if (g_terminalChanged) {
        // The run may have been moved to the background since; a stop signal
        // must not keep it from handing the terminal back and ending.
        struct sigaction ignore {};
        struct sigaction previous {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGTTOU, &ignore, &previous);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &g_savedTerminal);
        ::sigaction(SIGTTOU, &previous, nullptr);
        g_terminalChanged = 0;
    }
}

void RestoreTerminalOnTermination() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    std::atexit(RestoreTerminal);
    AddTerminationCleanUp(RestoreTerminal);
}

// A run in the background gets no keys, and changing the terminal's mode
// from there would stop the whole process until it is brought back.
bool InputIsForegroundTerminal() {
    return ::isatty(STDIN_FILENO) == 1 && ::tcgetpgrp(STDIN_FILENO) == ::getpgrp();
}
}  // namespace

void SystemConsole::PrepareKeyTests() {
    if (g_terminalChanged || !InputIsForegroundTerminal()) return;
    // A terminal in canonical mode holds typed keys until Enter and shows
    // them. For the rest of the run it hands over each key at once, without
    // echo; the old mode comes back at exit or on a terminating signal.
    if (::tcgetattr(STDIN_FILENO, &g_savedTerminal) != 0) return;
    termios raw = g_savedTerminal;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // Marked first: a signal between the change and the mark must restore too.
    g_terminalChanged = 1;
    RestoreTerminalOnTermination();
    if (::tcsetattr(STDIN_FILENO, TCSANOW, &raw) != 0) g_terminalChanged = 0;
}

bool SystemConsole::KeyPending() {
    if (!InputIsForegroundTerminal()) return false;
    PrepareKeyTests();
    if (!g_terminalChanged) return false;
    // Look without reading: the key stays pending for later tests.
    int pending = 0;
    if (::ioctl(STDIN_FILENO, FIONREAD, &pending) != 0) return false;
    return pending > 0;
}

}  // namespace wexal::platform
