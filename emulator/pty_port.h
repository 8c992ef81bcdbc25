// The emulated modem's control port: a pseudo-terminal whose slave side the
// host opens as a QMI device. The emulator keeps the slave open itself, so
// the line stays raw and survives one client closing and the next opening.
#pragma once

#include <optional>
#include <string>

namespace wexal::qmiemu {

class PtyPort {
public:
    // A raw pseudo-terminal; empty with *error set when the system has none.
    static std::optional<PtyPort> Open(std::string* error);

    PtyPort(PtyPort&& other) noexcept;
    PtyPort& operator=(PtyPort&&) = delete;
    ~PtyPort();

    int MasterFd() const { return master_; }
    int SlaveFd() const { return slave_; }
    const std::string& SlavePath() const { return slavePath_; }

    // Hangs the line up, as a modem that drops off the bus: the host's reads
    // and writes fail from then on.
    void Close();

private:
    PtyPort(int master, int slave, std::string slavePath) : master_(master), slave_(slave), slavePath_(std::move(slavePath)) {}

    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

// Writes `text` and a line break to `file` through a temporary file and a
// rename, so a reader never sees half of it.
bool PublishText(const std::string& file, const std::string& text, std::string* error);

// Points the symbolic link `link` at `target`, replacing an earlier symbolic
// link but never a regular file.
bool PublishLink(const std::string& link, const std::string& target, std::string* error);

}  // namespace wexal::qmiemu
