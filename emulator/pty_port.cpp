/*
 * Creates the pseudo-terminal and publishes text and links in the file system. Open makes both
 * descriptors ready before a PtyPort takes them over, and until then each failure path closes what
 * it had opened. After that the object owns them, moving hands them on, and Close or the
 * destructor releases them.
 */
#include "pty_port.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace wexal::qmiemu {
namespace {

std::string SystemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

std::optional<PtyPort> PtyPort::Open(std::string* error) {
    // O_NOCTTY keeps the terminal from becoming the emulator's controlling terminal, and O_CLOEXEC
    // keeps the descriptor out of programs it executes.
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) {
        *error = SystemError("posix_openpt");
        return std::nullopt;
    }
    char name[128];
    // The slave must be granted and unlocked before it can be opened by name below.
    if (grantpt(master) != 0 || unlockpt(master) != 0 || ptsname_r(master, name, sizeof name) != 0) {
        *error = SystemError("pseudo-terminal set-up");
        close(master);
        return std::nullopt;
    }
    const int slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios raw{};
    if (slave < 0 || tcgetattr(slave, &raw) != 0) {
        *error = SystemError("pseudo-terminal slave");
        if (slave >= 0) close(slave);
        close(master);
        return std::nullopt;
    }
    // QMUX is binary: no echo, no line editing, no character translation.
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    // The current flags are read first so that only O_NONBLOCK is added; a read with no input then
    // returns at once instead of stalling the emulator.
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    return PtyPort(master, slave, name);
}

PtyPort::PtyPort(PtyPort&& other) noexcept
    : master_(other.master_), slave_(other.slave_), slavePath_(std::move(other.slavePath_)) {
    // Without this the moved-from object's destructor would close descriptors that the new one now
    // owns.
    other.master_ = other.slave_ = -1;
}

PtyPort::~PtyPort() { Close(); }

void PtyPort::Close() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
    // Makes a second Close harmless: the destructor runs it again, when the old numbers may
    // already belong to other files.
    slave_ = master_ = -1;
}

bool PublishText(const std::string& file, const std::string& text, std::string* error) {
    // The temporary file sits beside the target because rename cannot cross file systems.
    const std::string temporary = file + ".tmp." + std::to_string(getpid());
    FILE* out = std::fopen(temporary.c_str(), "w");
    if (!out) {
        *error = SystemError(temporary.c_str());
        return false;
    }
    const bool written = std::fputs((text + "\n").c_str(), out) >= 0;
    // fclose comes first so that the file is closed even after a failed write. It also flushes the
    // buffer, so a full disk may show only here.
    if (std::fclose(out) != 0 || !written || std::rename(temporary.c_str(), file.c_str()) != 0) {
        *error = SystemError(file.c_str());
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool PublishLink(const std::string& link, const std::string& target, std::string* error) {
    struct stat existing {};
    // lstat looks at the link itself, so one whose target is gone is found and replaced as well.
    if (lstat(link.c_str(), &existing) == 0) {
        if (!S_ISLNK(existing.st_mode)) {
            *error = link + ": exists and is no symbolic link";
            return false;
        }
        unlink(link.c_str());
    }
    if (symlink(target.c_str(), link.c_str()) != 0) {
        *error = SystemError(link.c_str());
        return false;
    }
    return true;
}

}  // namespace wexal::qmiemu
