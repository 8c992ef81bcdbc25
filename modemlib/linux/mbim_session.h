// One open MBIM control port, driven through libmbim on the library's
// private GLib main context. Not thread-safe: the exported operations
// serialise every use (see exports.cpp).
#pragma once

#include <libmbim-glib.h>

#include <cstdint>
#include <string>

#include "deadline.h"
#include "port_lock.h"
#include "resend.h"

namespace wexal::qmi {

class MbimSession {
public:
    explicit MbimSession(GMainContext* context) : context_(context) {}
    ~MbimSession();
    MbimSession(const MbimSession&) = delete;
    MbimSession& operator=(const MbimSession&) = delete;

    // Opens the port through mbim-proxy when that works (so ModemManager
    // keeps its use of the modem), else directly. A pseudo-terminal (an
    // emulated modem) is always opened directly, as a QMI one is.
    uint32_t Open(const std::string& path, const Deadline& deadline);
    bool IsOpen() const;
    // Closes the port within the deadline; past it, without waiting.
    void Close(const Deadline& deadline);
    // The last Open waited for another run's lock on the port until the
    // deadline.
    bool Busy() const { return busy_; }

    // Takes the port for the current operation: the advisory lock of a
    // direct open (port_lock.h), so that another run of the tool on the
    // port waits for its turn. False when the port stayed busy until the
    // deadline.
    bool Claim(const Deadline& deadline);
    // The end of one exported operation: the lock goes back, and the next
    // operation may reopen a failed port once more.
    void EndOperation();

    // Sends one command and, on success, hands its answer to *response (the
    // caller releases it with mbim_message_unref). A failed command's
    // answer is handed over too when it carries an information buffer, for
    // the PIN answer's attempts left. A port that fails under the command
    // (another program closed the function, or it hung up) is opened again
    // once per operation, with a new MBIM OPEN; a question is then asked
    // again, a change is not.
    uint32_t Command(MbimMessage* request, const Deadline& deadline, MbimMessage** response,
                     Resend resend = Resend::kAllowed);

private:
    uint32_t OpenWith(GFile* file, MbimDeviceOpenFlags flags, const Deadline& deadline);
    uint32_t OpenDirect(GFile* file, const Deadline& deadline);
    uint32_t Send(MbimMessage* request, const Deadline& deadline, MbimMessage** response);
    bool Recover(const Deadline& deadline);
    void Drop();

    GMainContext* context_;
    MbimDevice* device_ = nullptr;
    std::string path_;        // the port while it is open, or failed and not open again
    bool viaProxy_ = false;   // mbim-proxy multiplexes: no lock is needed
    bool failed_ = false;     // the port failed and is not open again
    bool recovered_ = false;  // this operation reopened the port already
    bool busy_ = false;
    PortLock lock_;
};

// Owns one MbimMessage.
struct MbimMessageRef {
    MbimMessage* message = nullptr;
    MbimMessageRef() = default;
    explicit MbimMessageRef(MbimMessage* owned) : message(owned) {}
    MbimMessageRef(const MbimMessageRef&) = delete;
    MbimMessageRef& operator=(const MbimMessageRef&) = delete;
    ~MbimMessageRef() {
        if (message) mbim_message_unref(message);
    }
};

}  // namespace wexal::qmi
